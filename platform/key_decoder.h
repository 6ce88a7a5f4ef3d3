// Terminal input bytes → DOS key codes.
//
// A pure component: bytes go in with Feed, keys come out of Next one at a
// time, and the caller says whether the Escape timeout has run out since
// the last bytes arrived. Nothing here reads a clock or a file descriptor,
// so a test drives it with byte chunks and timeouts alone.
//
// What comes out:
//   - printable ASCII as itself; a UTF-8 character code page 437 has as its
//     byte, but for the glyphs of its control range (☺ … ▼), whose bytes
//     are keys of their own; anything else (a character it lacks, invalid,
//     over-long or truncated UTF-8) is Refused, and the console answers
//     with its short tone;
//   - control bytes as the DOS keyboard gives them: Ctrl-A … Ctrl-Z as 1 … 26,
//     Enter (CR) as 13, Ctrl-J (LF) as 10 — raw input keeps the two apart, as
//     DOS did —, Backspace as 8 whether the terminal sends DEL or ^H, Ctrl-C
//     as the break, Ctrl-@ as the extended key 3;
//   - Escape as 27 once the timeout has run out with nothing after it;
//   - cursor, editing and function keys, and Alt+letter, as extended keys:
//     the DOS scan code, which the console hands out after a 0. Modifiers
//     are ignored: Ctrl+Right is Right.
// An escape sequence that is not understood is dropped whole.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KeyDecoder {

// How long the rest of an escape sequence may take to arrive after its
// last byte. A lone Escape is acted on this long after it was pressed; a
// key whose bytes a slow link splits a few milliseconds apart still reads
// as one key.
inline constexpr int EscapeTimeoutMs = 8;

// DOS scan codes of the extended keys.
namespace Scan {
inline constexpr int CtrlAt = 3, BackTab = 15;
inline constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
inline constexpr int Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PageDown = 81;
inline constexpr int Insert = 82, Delete = 83, F11 = 133, F12 = 134;
}  // namespace Scan

struct Key {
  enum class Kind {
    None,      // nothing buffered
    Pending,   // the start of a key; more may come within the timeout
    Char,      // code is a character code 0–255
    Extended,  // code is a scan code, read after a 0
    Break,     // Ctrl-C
    Refused,   // a character the console cannot take
  };
  Kind kind = Kind::None;
  int code = 0;
  bool operator==(const Key&) const = default;
};

class Decoder {
 public:
  // Adds a terminal's own string for a key (from its terminfo entry). It is
  // matched before the built-in forms; only strings starting with Escape
  // are taken, since the plain bytes keep their meaning above.
  void AddSequence(std::string_view bytes, Key key);

  void Feed(std::string_view bytes);

  // The next key. With escapeTimedOut, a key still incomplete at the end of
  // the input is taken as it stands (a lone Escape, Alt+O, a truncated
  // character refused, a truncated sequence dropped).
  Key Next(bool escapeTimedOut = false);

  // Forgets everything fed and not yet taken.
  void Clear();

 private:
  struct Result;
  Result DecodeEscape(std::string_view in, bool timedOut) const;
  static Result DecodeCsi(std::string_view in, bool timedOut);
  static Result DecodeSs3(std::string_view in, bool timedOut);
  static Result DecodeUtf8(std::string_view in, bool timedOut);

  std::string buffer_;
  std::vector<std::pair<std::string, Key>> sequences_;
  bool skippingSequence_ = false;  // inside an over-long sequence being dropped
};

}  // namespace KeyDecoder
