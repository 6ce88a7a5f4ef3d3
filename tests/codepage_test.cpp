// Code page 437 ↔ Unicode: the glyph of every byte and the way back.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A strict decoder of one UTF-8 character, to check the encoder against.
char32_t DecodeOne(std::string_view s) {
  // The cast matters where char is signed: a lone byte such as 0xE2 would turn negative there and
  // pass the test for less than 0x80.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    // The lead byte carries five bits and the second six: C3 A9 gives 3 << 6 | 0x29 = 0xE9, the é.
    // A result below 0x80 would have fitted one byte, so it is an overlong form and is refused.
    const char32_t c = ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return c >= 0x80 ? c : 0xFFFFFFFF;
  }
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    // Four bits, then six and six: E2 98 BA gives 0x2000 | 0x600 | 0x3A = 0x263A, the ☺.
    const char32_t c = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    return c >= 0x800 ? c : 0xFFFFFFFF;
  }
  // An empty string, a stray byte after the character and a four-byte form all end here. The value
  // lies above U+10FFFF, so it can equal no character.
  return 0xFFFFFFFF;
}

TEST(Codepage, EveryByteButNulComesBackFromItsCharacter) {
  // Byte 0 is left out because it shares its blank with 0x20, and the way back from a blank gives
  // 0x20.
  for (int byte = 1; byte < 256; ++byte) {
    const auto back = Codepage::FromUnicode(Codepage::ToUnicode(static_cast<unsigned char>(byte)));
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(*back, byte);
  }
}

TEST(Codepage, NulAndSpaceAreBothBlankAndABlankIsASpace) {
  EXPECT_EQ(Codepage::ToUtf8(0x00), " ");
  EXPECT_EQ(Codepage::ToUtf8(0x20), " ");
  EXPECT_EQ(Codepage::FromUnicode(U' '), 0x20);
}

TEST(Codepage, Utf8IsTheCharacterAndNeverAControl) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view utf8 = Codepage::ToUtf8(static_cast<unsigned char>(byte));
    const char32_t c = Codepage::ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(DecodeOne(utf8), c) << "byte " << byte;
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte << " shows as a control";
  }
}

// The DOS glyphs of the control range and a sample of the upper half, as the
// screen shows them.
TEST(Codepage, GlyphsOfTheControlRangeAndTheUpperHalf) {
  const std::string controls = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  std::string shown;
  for (int byte = 0; byte < 32; ++byte) shown += Codepage::ToUtf8(static_cast<unsigned char>(byte));
  EXPECT_EQ(shown, controls);
  EXPECT_EQ(Codepage::ToUtf8(0x7F), "⌂");

  struct Sample {
    unsigned char byte;
    const char* glyph;
  };
  // The first entry names its type, which lets the bare braces after it be read as Samples too.
  for (const Sample& s : {Sample{0x80, "Ç"}, {0x82, "é"}, {0x9C, "£"}, {0x9E, "₧"}, {0xA9, "⌐"}, {0xAE, "«"},
                          {0xAF, "»"}, {0xB0, "░"}, {0xB1, "▒"}, {0xB2, "▓"}, {0xB3, "│"}, {0xC4, "─"},
                          {0xC5, "┼"}, {0xCD, "═"}, {0xDA, "┌"}, {0xDB, "█"}, {0xDF, "▀"}, {0xE1, "ß"},
                          {0xE6, "µ"}, {0xF0, "≡"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"}}) {
    EXPECT_EQ(Codepage::ToUtf8(s.byte), s.glyph) << "byte " << int{s.byte};
  }
}

TEST(Codepage, LookAlikesMapAndForeignCharactersDoNot) {
  // The way back is many to one: β joins ß on 0xE1, and the Greek μ joins the micro sign on 0xE6.
  EXPECT_EQ(Codepage::FromUnicode(U'β'), 0xE1);
  EXPECT_EQ(Codepage::FromUnicode(U'μ'), 0xE6);
  EXPECT_EQ(Codepage::FromUnicode(U'\u2126'), 0xEA);
  // U+0080 and U+009B are refused although bytes with those numbers exist: a character's number is
  // not its byte. Zero has no byte either.
  for (char32_t foreign : {U'€', U'日', U'\u00A4', U'\u0080', U'\u009B', U'\U0001F600', char32_t{0}}) {
    EXPECT_FALSE(Codepage::FromUnicode(foreign).has_value()) << static_cast<unsigned>(foreign);
  }
}

}  // namespace
