// Code page 437 and Unicode: how each screen byte looks on a modern
// terminal, and which byte a typed or pasted character stands for.
//
// The table shows every byte as a glyph, the control range included: on the
// DOS screen bytes 1–31 and 127 are the smileys, card suits, arrows and the
// house, never controls. Byte 0 shows as a blank, like byte 32.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Codepage {

// The Unicode character byte shows as.
char32_t ToUnicode(unsigned char byte);

// The same character as UTF-8, one to three bytes, never a control byte.
std::string_view ToUtf8(unsigned char byte);

// Any character as UTF-8, for showing it in a message or on a terminal.
std::string EncodeUtf8(char32_t character);

// The byte a character stands for, if code page 437 has it. Besides the
// table's own characters a few look-alikes map too (Greek small beta for ß,
// micro sign's Greek twin, the ohm sign, n-ary sum …), as keyboards and
// pasted text produce either. Blank (U+0020) is byte 32, not byte 0.
std::optional<unsigned char> FromUnicode(char32_t character);

// What a character of text (typed, pasted or given as UTF-8) is written as.
// A control character (C0, DEL, C1) is no text; nor is a glyph that code
// page 437 keeps on a control byte (☺ … ▼), since that byte would act as a
// key or on the caller's terminal. The house (⌂) is text: byte 0x7F is the
// one glyph above the control range that DOS shows as it is, and a typed
// line, a batch line and a name all take it, as the keyboard gives it.
struct TextByte {
  enum class Kind { Byte, Control, Missing, ControlGlyph };
  Kind kind;
  unsigned char byte = 0;  // for Byte and ControlGlyph
};
TextByte ToTextByte(char32_t character);

// Why a character given as UTF-8 (a name, a batch line) cannot be written,
// or nothing when ToTextByte gives it a byte: the one wording of these
// refusals. The character stands quoted as ShownText quotes outside text,
// with its number.
std::string RefusalOf(char32_t character);

// The nearest code page 437 text for a character it lacks, as iconv's
// //TRANSLIT gives it: dashes as "-", curly quotes as straight ones, the
// ellipsis as "...", a letter with an accent code page 437 lacks as the
// letter, a few signs spelt out ("(C)", "EUR"); the no-break space, which
// code page 437 keeps on byte 0xFF that boards and terminals treat as
// anything but a blank, as a blank. Empty when there is none.
std::string_view Transliterated(char32_t character);

// Numbers for messages, which name a character or a byte rather than show
// it where it might upset the terminal: "U+00E9" and "0x1A".
std::string CodePointName(char32_t character);
std::string ByteName(unsigned char byte);

// The well-formed UTF-8 character that text starts with: its length in
// bytes (0 when the first byte starts none: a broken, overlong or surrogate
// sequence, or one cut short) and the character.
struct Utf8Character {
  std::size_t length = 0;
  char32_t code = 0;
};
Utf8Character FirstUtf8Character(std::string_view text);

// The characters of well-formed UTF-8; nothing for a broken, overlong or
// surrogate sequence. For text given on the command line or in a file,
// which must say one thing or be refused.
std::optional<std::u32string> DecodeUtf8(std::string_view utf8);

}  // namespace Codepage
