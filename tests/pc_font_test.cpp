#include "platform/pc_font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FontCase {
  const char* name;
  PcFont::Font (*font)();
  int height;
};

const FontCase Fonts[] = {{"VGA", PcFont::Vga, 16}, {"EGA", PcFont::Ega, 14}, {"CGA", PcFont::Cga, 8}};

int LitPixels(const PcFont::Font& font, unsigned char byte, int fromRow, int toRow) {
  int lit = 0;
  for (int y = fromRow; y < toRow; ++y)
    for (int x = 0; x < font.width; ++x) lit += font.Lit(byte, x, y) ? 1 : 0;
  return lit;
}

// The cell is placed by the full block at build time; the half blocks and
// the blank then show whether every glyph stands in its cell as the ROM has
// it, neither shifted nor scaled.
TEST(PcFont, EachCellHoldsTheRomGlyphsInPlace) {
  for (const FontCase& c : Fonts) {
    SCOPED_TRACE(c.name);
    const PcFont::Font font = c.font();
    ASSERT_EQ(font.height, c.height);
    ASSERT_EQ(font.width, 8);
    EXPECT_EQ(LitPixels(font, 0xDB, 0, c.height), 8 * c.height) << "█ fills the cell";
    EXPECT_EQ(LitPixels(font, ' ', 0, c.height), 0);
    EXPECT_EQ(LitPixels(font, 0x00, 0, c.height), 0) << "byte 0 shows as a blank";
    // The ROM splits the cell between ▀ and ▄ where it likes (the VGA at
    // row 7 of 16), but the two together fill it without overlapping.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_NE(font.Lit(0xDF, x, y), font.Lit(0xDC, x, y)) << "row " << y;
    EXPECT_TRUE(font.Lit(0xDF, 0, 0));
    EXPECT_EQ(LitPixels(font, 0xDD, 0, c.height), 4 * c.height) << "▌ the left half";
    EXPECT_GT(LitPixels(font, 0x01, 0, c.height), 0) << "the control range has its glyphs (☺)";
  }
}

}  // namespace
