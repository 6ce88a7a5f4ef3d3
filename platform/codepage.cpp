#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/shown_text.h"

namespace Codepage {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> Unicode = {
  // 0x00: blank, then the glyphs DOS shows for the control bytes
  0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // ☺ ☻ ♥ ♦ ♣ ♠ •
  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ► ◄ ↕ ‼ ¶ § ▬ ↨
  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑ ↓ → ← ∟ ↔ ▲ ▼
  // 0x20–0x7E: ASCII
  0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
  0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
  0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
  0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
  0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
  0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
  0x2302,                                                          // ⌂
  // 0x80: accented letters and currency
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Ç ü é â ä à å ç
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // ê ë è ï î ì Ä Å
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // É æ Æ ô ö ò û ù
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // á í ó ú ñ Ñ ª º
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿ ⌐ ¬ ½ ¼ ¡ « »
  // 0xB0: shades and box drawing
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └ ┴ ┬ ├ ─ ┼ ╞ ╟
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
  // 0xE0: Greek and mathematics
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // α ß Γ π Σ σ µ τ
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // Φ Θ Ω δ ∞ φ ε ∩
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // ° ∙ · √ ⁿ ² ■ no-break space
};

// Characters that are not in the table but that people type or paste for
// one of its glyphs.
constexpr std::array<std::pair<char32_t, unsigned char>, 8> LookAlikes = {{
  {0x03B2, 0xE1},  // β for ß
  {0x03BC, 0xE6},  // μ for µ
  {0x2126, 0xEA},  // Ω ohm sign for Ω
  {0x2211, 0xE4},  // ∑ n-ary sum for Σ
  {0x2205, 0xED},  // ∅ empty set for φ
  {0x03D5, 0xED},  // ϕ phi symbol for φ
  {0x2208, 0xEE},  // ∈ element of for ε
  {0x03F5, 0xEE},  // ϵ lunate epsilon for ε
}};
// clang-format on

struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};

constexpr Utf8Glyph Encode(char32_t c) {
  Utf8Glyph g;
  if (c < 0x80) {
    g.bytes[0] = static_cast<char>(c);
    g.length = 1;
  } else if (c < 0x800) {
    g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 2;
  } else if (c < 0x10000) {
    g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 3;
  } else {
    g.bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    g.bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    g.bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    g.bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    g.length = 4;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> Utf8 = [] {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = Encode(Unicode[i]);
  return table;
}();

using Entry = std::pair<char32_t, unsigned char>;

// Character → byte, sorted by character for a binary search. Byte 0 stays
// out: its blank belongs to byte 32.
constexpr auto Reverse = [] {
  std::array<Entry, 255 + LookAlikes.size()> table{};
  std::size_t n = 0;
  for (std::size_t i = 1; i < Unicode.size(); ++i) table[n++] = {Unicode[i], static_cast<unsigned char>(i)};
  for (const Entry& e : LookAlikes) table[n++] = e;
  std::sort(table.begin(), table.end());
  return table;
}();

}  // namespace

char32_t ToUnicode(unsigned char byte) { return Unicode[byte]; }

std::string_view ToUtf8(unsigned char byte) { return {Utf8[byte].bytes.data(), Utf8[byte].length}; }

std::string EncodeUtf8(char32_t character) {
  const Utf8Glyph g = Encode(character);
  return std::string(g.bytes.data(), g.length);
}

std::optional<unsigned char> FromUnicode(char32_t character) {
  const auto it = std::lower_bound(Reverse.begin(), Reverse.end(), character,
                                   [](const Entry& e, char32_t c) { return e.first < c; });
  if (it == Reverse.end() || it->first != character) return std::nullopt;
  return it->second;
}

TextByte ToTextByte(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) return {TextByte::Kind::Control};
  const auto byte = FromUnicode(character);
  if (!byte) return {TextByte::Kind::Missing};
  if (*byte < 0x20) return {TextByte::Kind::ControlGlyph, *byte};
  return {TextByte::Kind::Byte, *byte};
}

namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

std::string CodePointName(char32_t character) { return "U+" + Hex(character, 4); }

std::string ByteName(unsigned char byte) { return "0x" + Hex(byte, 2); }

std::string RefusalOf(char32_t character) {
  const TextByte text = ToTextByte(character);
  switch (text.kind) {
    case TextByte::Kind::Control:
      return "a control character (" + CodePointName(character) + ")";
    case TextByte::Kind::Missing:
      return "code page 437 has no " + ShownText::Quoted(EncodeUtf8(character)) + " (" + CodePointName(character) + ")";
    case TextByte::Kind::ControlGlyph:
      return ShownText::Quoted(ToUtf8(text.byte)) + " (" + CodePointName(character) +
             ") would be written as the control byte " + ByteName(text.byte) +
             ", which the board and the caller's terminal act on";
    case TextByte::Kind::Byte:
      break;
  }
  return {};
}

namespace {

struct Nearest {
  char32_t character;
  std::string_view text;
};

// Each entry's text is code page 437 bytes that ToTextByte takes as they are.
constexpr Nearest NearestTable[] = {
    {0x00A0, " "},   {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x00AD, "-"},   {0x00B4, "'"},   {0x00B8, ","},
    {0x00B9, "1"},   {0x00B3, "3"},   {0x00BE, "3/4"}, {0x00D7, "x"},   {0x00C0, "A"},   {0x00C1, "A"},
    {0x00C2, "A"},   {0x00C3, "A"},   {0x00C8, "E"},   {0x00CA, "E"},   {0x00CB, "E"},   {0x00CC, "I"},
    {0x00CD, "I"},   {0x00CE, "I"},   {0x00CF, "I"},   {0x00D0, "D"},   {0x00D2, "O"},   {0x00D3, "O"},
    {0x00D4, "O"},   {0x00D5, "O"},   {0x00D8, "O"},   {0x00D9, "U"},   {0x00DA, "U"},   {0x00DB, "U"},
    {0x00DD, "Y"},   {0x00DE, "TH"},  {0x00E3, "a"},   {0x00F0, "d"},   {0x00F5, "o"},   {0x00F8, "o"},
    {0x00FD, "y"},   {0x00FE, "th"},  {0x0152, "OE"},  {0x0153, "oe"},  {0x0160, "S"},   {0x0161, "s"},
    {0x017D, "Z"},   {0x017E, "z"},   {0x0178, "Y"},   {0x02C6, "^"},   {0x02DC, "~"},   {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},   {0x2018, "'"},
    {0x2019, "'"},   {0x201A, ","},   {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},
    {0x201F, "\""},  {0x2026, "..."}, {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},
    {0x2044, "/"},   {0x20AC, "EUR"}, {0x2122, "(TM)"}, {0x2212, "-"},  {0x2022, "o"},   {0x2009, " "},
    {0x2002, " "},   {0x2003, " "},   {0x202F, " "},
};

}  // namespace

std::string_view Transliterated(char32_t character) {
  for (const Nearest& entry : NearestTable)
    if (entry.character == character) return entry.text;
  return {};
}

Utf8Character FirstUtf8Character(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                            : 0;
  if (length == 0 || length > text.size()) return {};
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {length, c};
}

std::optional<std::u32string> DecodeUtf8(std::string_view utf8) {
  std::u32string text;
  while (!utf8.empty()) {
    const Utf8Character c = FirstUtf8Character(utf8);
    if (c.length == 0) return std::nullopt;
    text += c.code;
    utf8.remove_prefix(c.length);
  }
  return text;
}

}  // namespace Codepage
