// RIPscrip commands drawn one at a time, checked at the pixels that show
// whether they were drawn right: end points and corners, a fill inside and
// outside its border, a pattern's repeat, a thick line's width, a text's
// place, a button's bevel; then the state commands (viewport, write mode,
// palette) and what is named on standard error.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/pc_font.h"
#include "rip/rip_picture.h"
#include "tests/support/rip_checks.h"

namespace {

using RipChecks::Box;
using RipChecks::Count;
using RipChecks::ExpectText;
using RipChecks::LitBox;

struct Pixel {
  int x, y;
  int colour;
};

struct CommandCase {
  const char* what;
  std::string rip;
  std::vector<Pixel> pixels;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.what; }

class OneCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(OneCommand, LightsThePixelsThatMatter) {
  const Rip::Picture picture = Rip::Draw(GetParam().rip);
  for (const Pixel& p : GetParam().pixels)
    EXPECT_EQ(picture.At(p.x, p.y), p.colour) << "at (" << p.x << "," << p.y << ")";
  EXPECT_TRUE(picture.problems.empty()) << picture.problems.front();
  EXPECT_TRUE(picture.unsupported.empty()) << picture.unsupported.front();
}

// Coordinates in the cases are MegaNums: 0A = 10, 0K = 20, 14 = 40, 1E = 50,
// 1Y = 70, 2S = 100, 3C = 120.
INSTANTIATE_TEST_SUITE_P(
    RipPicture, OneCommand,
    testing::Values(
        CommandCase{"line end points", "!|c0E|L0A0A1E0A\r\n", {{10, 10, 14}, {50, 10, 14}, {9, 10, 0}, {51, 10, 0}}},
        // Bresenham's walk takes its minor step on a tie (halfway along
        // 4 across and 1 down): a flat line from its first point, a steep
        // one from its top.
        CommandCase{"a flat line steps on the tie, from its first point",
                    "!|c0F|L0A0A0E0B\r\n",
                    {{10, 10, 15}, {11, 10, 15}, {12, 11, 15}, {12, 10, 0}, {14, 11, 15}}},
        CommandCase{"the same line the other way round",
                    "!|c0F|L0E0B0A0A\r\n",
                    {{14, 11, 15}, {13, 11, 15}, {12, 10, 15}, {12, 11, 0}, {10, 10, 15}}},
        CommandCase{"a steep line is walked from its top either way",
                    "!|c0F|L0B0E0A0A\r\n",
                    {{10, 10, 15}, {10, 11, 15}, {11, 11, 0}, {11, 12, 15}, {11, 14, 15}}},
        CommandCase{"diagonal line", "!|c0E|L0A0A0K0K\r\n", {{10, 10, 14}, {15, 15, 14}, {20, 20, 14}, {15, 16, 0}}},
        CommandCase{"thick line is three pixels across",
                    "!|=00000003|c0F|L0A141E14\r\n",
                    {{30, 39, 15}, {30, 40, 15}, {30, 41, 15}, {30, 38, 0}, {30, 42, 0}}},
        CommandCase{"dotted line",
                    "!|=01000001|c0F|L0A0A1E0A\r\n",
                    {{10, 10, 0}, {11, 10, 0}, {12, 10, 15}, {13, 10, 15}, {14, 10, 0}, {16, 10, 15}}},
        CommandCase{"user line pattern, the high bit first",
                    "!|=040XPM01|c0F|L0A0A1E0A\r\n",
                    {{10, 10, 15}, {11, 10, 0}, {12, 10, 15}, {13, 10, 0}}},
        CommandCase{"rectangle corners, hollow",
                    "!|c0C|R0A0A1E0K\r\n",
                    {{10, 10, 12}, {50, 10, 12}, {10, 20, 12}, {50, 20, 12}, {30, 15, 0}, {51, 20, 0}}},
        CommandCase{"bar fills with no border",
                    "!|c0F|S010C|B0A0A1E0K\r\n",
                    {{10, 10, 12}, {50, 20, 12}, {30, 15, 12}, {51, 20, 0}, {10, 21, 0}}},
        CommandCase{"fill pattern repeats every 8 pixels",
                    "!|S030E|B00001Z1Z\r\n",
                    {{7, 0, 14}, {15, 0, 14}, {6, 0, 0}, {6, 1, 14}, {7, 8, 14}, {0, 7, 14}}},
        CommandCase{"background fill pattern clears",
                    "!|S010E|B00000K0K|S000E|B00000A0A\r\n",
                    {{5, 5, 0}, {10, 10, 0}, {15, 15, 14}}},
        CommandCase{"user fill pattern",
                    "!|s6O000000000000000E|B00000F0F\r\n",
                    {{0, 0, 14}, {3, 0, 14}, {4, 0, 0}, {8, 0, 14}, {0, 1, 0}, {0, 8, 14}}},
        // A circle's y radius is its radius × 7750 / 10000, cut to a pixel:
        // 40 → 31, 100 → 77.
        CommandCase{"circle is round on the screen",
                    "!|c0F|C2S2S14\r\n",
                    {{140, 100, 15}, {60, 100, 15}, {100, 69, 15}, {100, 131, 15}, {100, 68, 0}, {100, 100, 0},
                     {141, 100, 0}}},
        CommandCase{"circle of radius 100 is 155 pixels tall",
                    "!|c0F|C8W4V2S\r\n",
                    {{320, 98, 15}, {320, 252, 15}, {320, 97, 0}, {320, 253, 0}, {220, 175, 15}, {420, 175, 15}}},
        CommandCase{"pie slice at the circle's aspect",
                    "!|c0F|S010C|I8W4V002I2S\r\n",
                    {{320, 98, 15}, {420, 175, 15}, {320, 97, 0}, {360, 140, 12}, {280, 140, 0}}},
        CommandCase{"oval", "!|c0F|O2S2S00A00U0K\r\n", {{130, 100, 15}, {70, 100, 15}, {100, 80, 15}, {100, 120, 15}}},
        CommandCase{"arc runs counter-clockwise from 0 to 90",
                    "!|c0F|A2S2S002I14\r\n",
                    {{140, 100, 15}, {100, 69, 15}, {60, 100, 0}, {100, 131, 0}}},
        CommandCase{"oval arc from 90 to 180",
                    "!|c0F|V2S2S2I500U0K\r\n",
                    {{100, 80, 15}, {70, 100, 15}, {130, 100, 0}, {100, 120, 0}}},
        CommandCase{"filled oval: fill inside, outline in the colour",
                    "!|c0F|S010C|o2S2S0A0A\r\n",
                    {{100, 100, 12}, {110, 100, 15}, {90, 100, 15}, {111, 100, 0}, {100, 89, 0}}},
        CommandCase{"pie slice",
                    "!|c0F|S010C|I2S2S002I14\r\n",
                    {{110, 90, 12}, {90, 110, 0}, {120, 100, 15}, {100, 85, 15}, {140, 100, 15}}},
        CommandCase{"oval pie slice",
                    "!|c0F|S010C|i2S2S2I500U0K\r\n",
                    {{90, 95, 12}, {110, 95, 0}, {85, 100, 15}, {100, 90, 15}}},
        // The curve's points are cut to whole pixels: its middle, at
        // (55, 32.5), is (55, 32).
        CommandCase{"Bezier curve",
                    "!|c0F|Z0A2S0A0A2S0A2S2S0K\r\n",
                    {{10, 100, 15}, {100, 100, 15}, {55, 32, 15}, {55, 100, 0}}},
        CommandCase{"Bezier curve of one segment is its chord",
                    "!|c0F|Z0A2S0A0A2S0A2S2S01\r\n",
                    {{10, 100, 15}, {55, 100, 15}, {100, 100, 15}, {55, 33, 0}}},
        CommandCase{"Bezier curve of two segments bends at its middle point",
                    "!|c0F|Z0A2S0A0A2S0A2S2S02\r\n",
                    {{10, 100, 15}, {55, 32, 15}, {100, 100, 15}, {55, 33, 0}, {54, 33, 15}, {55, 100, 0}}},
        CommandCase{"a fill bounded by a circle stays inside it",
                    "!|c0F|C2S2S14|S010C|F2S2S0F\r\n",
                    {{100, 100, 12}, {61, 100, 12}, {100, 70, 12}, {100, 68, 0}, {59, 100, 0}, {100, 132, 0}}},
        CommandCase{"a fill bounded by an arc and its chord stays inside them",
                    "!|c0F|A2S2S002I14|L2S2S3W2S|L2S2S2S1X|S010C|F2W2G0F\r\n",
                    {{104, 88, 12}, {130, 95, 12}, {96, 88, 0}, {104, 102, 0}, {150, 100, 0}}},
        CommandCase{"a fill bounded by a Bezier curve and its chord stays inside them",
                    "!|c0F|Z0A2S0A0A2S0A2S2S0K|L0A2S2S2S|S010C|F1J280F\r\n",
                    {{55, 80, 12}, {20, 95, 12}, {55, 20, 0}, {5, 100, 0}, {55, 101, 0}}},
        CommandCase{"polygon closes itself",
                    "!|c0F|P030A0A1E0A1E14\r\n",
                    {{10, 10, 15}, {50, 10, 15}, {50, 40, 15}, {30, 25, 15}, {40, 20, 0}}},
        CommandCase{"poly-line stays open",
                    "!|c0F|l030A0A1E0A1E14\r\n",
                    {{10, 10, 15}, {50, 10, 15}, {50, 40, 15}, {30, 25, 0}}},
        CommandCase{"filled polygon",
                    // The outline goes over the fill drawn first: its
                    // corners and edges in its own colour.
                    "!|c0F|S010C|p030A0A1E0A1E14\r\n",
                    {{40, 20, 12}, {10, 10, 15}, {30, 25, 15}, {50, 40, 15}, {50, 20, 15}, {20, 30, 0}}},
        CommandCase{"a filled polygon's edges walked from their top, cut toward it",
                    // A narrow triangle from (20,10) down to (17,40) and
                    // (23,40), no outline: its edges stay a whole pixel
                    // nearer the top vertex than the exact crossings,
                    // 19.1 and 20.9 on row 19, 17.1 and 22.9 on row 39.
                    "!|c00|S010C|p030K0A0H140N14\r\n",
                    {{19, 19, 0}, {20, 19, 12}, {21, 19, 0}, {17, 39, 0}, {18, 39, 12}, {22, 39, 12}, {23, 39, 0}}},
        CommandCase{"a filled polygon's outline in colour 0 is left out",
                    // On a yellow bar: the fill reaches its corners, and
                    // the bottom corner, whose row is the outline's
                    // alone, stays yellow.
                    "!|S010E|B00002S2S|c00|S010C|p030A0A1E0A1E14\r\n",
                    {{40, 20, 12}, {10, 10, 12}, {50, 40, 14}, {20, 30, 14}}},
        CommandCase{"flood fill stops at its border",
                    "!|c0F|R0A0A2S1Y|S0104|F1E1E0F\r\n",
                    {{50, 40, 4}, {11, 11, 4}, {99, 69, 4}, {10, 10, 15}, {100, 40, 15}, {5, 5, 0}, {101, 40, 0}}},
        CommandCase{"flood fill on its border colour does nothing",
                    "!|c0F|R0A0A2S1Y|S0104|F0A0A0F\r\n",
                    {{50, 40, 0}, {5, 5, 0}, {10, 10, 15}}},
        CommandCase{"flood fill with a pattern that paints the border colour",
                    "!|c0F|R0A0A2S1Y|S080F|F1E1E0F\r\n",
                    {{17, 16, 0}, {19, 19, 15}, {20, 19, 15}, {98, 69, 15}, {99, 69, 0}, {101, 40, 0}}},
        // A bar of the fill's colour across the box: the solid fill stays
        // on its side of it, the patterned fill goes past it.
        CommandCase{"a solid fill stops at pixels already in its colour",
                    "!|c0F|R0A0A2S1Y|S0104|B1E0B1E1X|F0K1E0F\r\n",
                    {{20, 30, 4}, {49, 30, 4}, {50, 30, 4}, {51, 30, 0}, {80, 30, 0}, {99, 69, 0}}},
        CommandCase{"a solid fill seeded on its own colour does nothing",
                    "!|c0F|R0A0A2S1Y|S0104|B1E0B1E1X|F1E1E0F\r\n",
                    {{20, 30, 0}, {80, 30, 0}, {50, 30, 4}}},
        CommandCase{"a patterned fill goes past pixels of its colour",
                    "!|c0F|R0A0A2S1Y|S0104|B1E0B1E1X|S0904|F0K1E0F\r\n",
                    {{80, 30, 4}, {82, 30, 0}, {99, 69, 4}, {101, 30, 0}}},
        CommandCase{"viewport moves and clips",
                    "!|v0A0A1E1E|c0F|L0000HR00|X0505\r\n",
                    {{10, 10, 15}, {50, 10, 15}, {51, 10, 0}, {9, 10, 0}, {15, 15, 15}}},
        CommandCase{"a fill oozes to the viewport's edges",
                    "!|v0A0A1E1E|S0102|F05050F\r\n",
                    {{10, 10, 2}, {50, 50, 2}, {9, 10, 0}, {51, 50, 0}}},
        CommandCase{"exclusive-or drawn twice is gone",
                    "!|W01|c0F|L0A0A1E0A|L0A0A1E0A\r\n",
                    {{10, 10, 0}, {30, 10, 0}}},
        CommandCase{"exclusive-or over a colour",
                    "!|S0101|B00001E1E|W01|c0F|L0A0A1E0A\r\n",
                    {{20, 10, 14}, {20, 11, 1}}},
        CommandCase{"a pixel ignores the write mode", "!|c0F|X0A0A|W01|X0A0A\r\n", {{10, 10, 15}}},
        CommandCase{"erase view clears the viewport only",
                    "!|S010E|B00001E1E|v0A0A0K0K|E\r\n",
                    {{15, 15, 0}, {9, 9, 14}, {21, 21, 14}}},
        CommandCase{"reset windows clears the screen",
                    "!|S010E|B00001E1E|v0A0A0K0K|*|X0000\r\n",
                    {{5, 5, 0}, {0, 0, 15}}},
        CommandCase{"the last number may be short", "!|cE|X0A0A\r\n", {{10, 10, 14}}},
        CommandCase{"copy region moves whole bytes of rows",
                    "!|c0F|X0A00|1G08000900000K\r\n",
                    {{10, 0, 15}, {10, 20, 15}, {10, 21, 0}}},
        CommandCase{"get and put image",
                    "!|c0F|X0000|X0101|1C000001010|1P0A0A000\r\n",
                    {{10, 10, 15}, {11, 11, 15}, {11, 10, 0}}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return "Case" + std::to_string(info.index); });

// ---- text ----

TEST(RipText, BitmapFontAtItsPlaceAndSize) {
  ExpectText(Rip::Draw("!|c0F|@0A0AAB\r\n"), "A", 10, 10, 15);
  ExpectText(Rip::Draw("!|c0F|@0A0AAB\r\n"), "B", 18, 10, 15);
  ExpectText(Rip::Draw("!|Y00000300|c0E|@0A0AA\r\n"), "A", 10, 10, 14, 0, 3);
}

TEST(RipText, TextFollowsOnFromTheLastText) {
  ExpectText(Rip::Draw("!|c0F|@0A0AA|c0E|TB\r\n"), "B", 18, 10, 14);
  ExpectText(Rip::Draw("!|m0A0A|c0C|TC\r\n"), "C", 10, 10, 12);
}

TEST(RipText, BitmapFontUpwards) {
  // Turned a quarter left: the glyph's top row runs up the column x.
  const Rip::Picture picture = Rip::Draw("!|Y00010100|c0F|@2S2SA\r\n");
  const PcFont::Font cga = PcFont::Cga();
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 8; ++gx)
      ASSERT_EQ(picture.At(100 + gy, 100 - gx), cga.Lit('A', gx, gy) ? 15 : 0) << gx << "," << gy;
}

// A stroked capital stands between the font's capital top and baseline.
struct StrokeCase {
  int font, size;
  int top, base;  // from the font's cell figures
};

class StrokedFont : public testing::TestWithParam<StrokeCase> {};

TEST_P(StrokedFont, CapitalsFillTheCellFromTopToBaseline) {
  const StrokeCase& c = GetParam();
  const std::string rip = "!|Y" + std::string(1, '0') + "0123456789A"[c.font] + "00" + "0" +
                          "0123456789A"[c.size] + "00|c0F|@2S2SHH\r\n";
  const Rip::Picture picture = Rip::Draw(rip);
  const Box box = LitBox(picture, 15, 0, 0, 639, 349);
  ASSERT_FALSE(box.Empty());
  EXPECT_NEAR(box.y0, 100 + c.top, 1);
  EXPECT_NEAR(box.y1, 100 + c.base, 1);
  EXPECT_GE(box.x0, 100);
  EXPECT_TRUE(picture.problems.empty());
}

INSTANTIATE_TEST_SUITE_P(RipText, StrokedFont,
                         testing::Values(StrokeCase{1, 1, 6, 18}, StrokeCase{2, 5, 4, 12}, StrokeCase{3, 1, 7, 19},
                                         StrokeCase{8, 2, 8, 22}, StrokeCase{10, 4, 19, 59}, StrokeCase{4, 3, 9, 24},
                                         StrokeCase{6, 10, 56, 140}));

// Labels of real RIP art as the terminal draws them: from the first lit
// column to the last, within 3%.
struct WidthCase {
  int font, size;
  const char* text;
  int width;
};

class StrokedWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(StrokedWidth, AsWideAsTheTerminalDrawsIt) {
  const WidthCase& c = GetParam();
  const std::string rip = "!|Y0" + std::string(1, "0123456789A"[c.font]) + "000" + "0123456789A"[c.size] +
                          "00|c0F|@0A2S" + c.text + "\r\n";
  const Rip::Picture picture = Rip::Draw(rip);
  const Box box = LitBox(picture, 15, 0, 0, 639, 349);
  ASSERT_FALSE(box.Empty());
  EXPECT_NEAR(box.x1 - box.x0 + 1, c.width, c.width * 0.03) << c.text;
}

INSTANTIATE_TEST_SUITE_P(RipText, StrokedWidth,
                         testing::Values(WidthCase{1, 5, "Terminal", 177},
                                         WidthCase{2, 4, "SysOps: Stone Vyper, Black Sabeth,", 197},
                                         WidthCase{8, 5, "Pulp Fiction", 282}));

// Where the terminal put a glyph's strokes, measured on real RIP art: the
// box round one glyph's pixels in an area that holds only it. A glyph's
// leftmost stroke stands at the pen, each advance is cut to whole pixels,
// and the triplex script stands a pixel below its metrics' baseline.
struct GlyphPlaceCase {
  const char* what;
  std::string rip;
  int ax0, ax1;  // the columns that hold the glyph alone
  Box box;
};

void PrintTo(const GlyphPlaceCase& c, std::ostream* out) { *out << c.what; }

class StrokedGlyphPlace : public testing::TestWithParam<GlyphPlaceCase> {};

TEST_P(StrokedGlyphPlace, WhereTheTerminalDrawsIt) {
  const GlyphPlaceCase& c = GetParam();
  const Box box = LitBox(Rip::Draw(c.rip), 3, c.ax0, 0, c.ax1, 349);
  EXPECT_EQ(box.x0, c.box.x0);
  EXPECT_EQ(box.y0, c.box.y0);
  EXPECT_EQ(box.x1, c.box.x1);
  EXPECT_EQ(box.y1, c.box.y1);
}

// " 007" in the triplex script at size 6 from (492, 251); "Terminal" in
// triplex at size 5 from (45, 16).
const std::string ScriptDigits = "!|c03|Y07000600|@DO6Z 007\r\n";
const std::string TriplexWord = "!|c03|Y01000500|@190GTerminal\r\n";

INSTANTIATE_TEST_SUITE_P(RipText, StrokedGlyphPlace,
                         testing::Values(GlyphPlaceCase{"the first 0, after the blank", ScriptDigits, 500, 546,
                                                        {518, 267, 543, 302}},
                                         GlyphPlaceCase{"the second 0", ScriptDigits, 547, 577, {549, 267, 574, 302}},
                                         GlyphPlaceCase{"the 7", ScriptDigits, 578, 639, {580, 267, 605, 302}},
                                         GlyphPlaceCase{"a triplex word from its first stroke to its last",
                                                        TriplexWord, 0, 639, {45, 29, 225, 57}}));

// The art fills each stroke of the triplex script's digits by a seed inside
// it: in the strokes' places the fill stays in its stroke and the screen
// keeps its black.
TEST(RipText, AFillSeededInAStrokeStaysInIt) {
  const Rip::Picture picture = Rip::Draw(ScriptDigits + "!|S0103|FEH8C03|FEZ7X03|FF07S03\r\n");
  EXPECT_LT(Count(picture, 3, 0, 0, 639, 349), 1000);
  EXPECT_EQ(picture.At(521, 300), 3);
  EXPECT_EQ(picture.At(0, 0), 0);
}

TEST(RipText, StrokedFontUpwardsRunsUpFromItsPlace) {
  const Rip::Picture picture = Rip::Draw("!|Y03010100|c0F|@2S9OHELLO\r\n");
  const Box box = LitBox(picture, 15, 0, 0, 639, 349);
  ASSERT_FALSE(box.Empty());
  // The capitals' top (7 down the cell) faces left: it is 7 right of x.
  EXPECT_NEAR(box.x0, 100 + 7, 1);
  EXPECT_NEAR(box.x1, 100 + 19, 1);
  EXPECT_LE(box.y1, 348);
  EXPECT_LT(box.y0, 348 - 40);  // five letters run well up the screen
}

// A text of a million letters keeps them all, but works out the glyphs of
// only those that start on the screen, across or upwards: the rest cannot
// show, and looking at each took a run seconds and half a gigabyte.
TEST(RipText, ALongTextLooksOnlyAtTheGlyphsOnTheScreen) {
  struct Case {
    const char* name;
    std::string style;
    std::string at;
    std::size_t mostGlyphs;  // a screen's width or height in the narrowest letters, and one
  };
  const std::vector<Case> cases = {
      {"bitmap across", "", "0A0A", 640 / 8 + 1},
      {"stroked across", "|Y01000100", "0A0A", 640 + 1},
      {"stroked upwards", "|Y01010100", "0A9O", 350 + 1},
  };
  const std::string letters(1000000, 'A');
  for (const Case& c : cases) {
    const Rip::Picture picture = Rip::Draw("!" + c.style + "|c0F|@" + c.at + letters + "\r\n");
    ASSERT_EQ(picture.texts.size(), 1u) << c.name;
    const Rip::Text& text = picture.texts[0];
    EXPECT_EQ(text.bytes.size(), letters.size()) << c.name;
    EXPECT_LE(text.drawn.size(), c.mostGlyphs) << c.name;
    EXPECT_EQ(text.along.size(), text.drawn.size() + 1) << c.name;
    ASSERT_FALSE(text.drawn.empty()) << c.name;
    EXPECT_GT(text.drawn[0], 0) << c.name << ": the first letter's pixels counted";
  }
}

// ---- the text window ----

TEST(RipTextWindow, TextInItsCellsAndColours) {
  const Rip::Picture picture = Rip::Draw("!|w0102271610\r\nA\x1B[1;32mB\r\n\x1B[0;31;44mC\r\n");
  ExpectText(picture, "A", 8, 16, 7);
  ExpectText(picture, "B", 16, 16, 10);
  ExpectText(picture, "C", 8, 24, 4, 1);
}

// The text window's colours follow the screen model's one rule: reverse
// swaps the colours before bold brightens the text, never the background.
TEST(RipTextWindow, ReverseAndBoldAsOnTheCallersScreen) {
  const Rip::Picture picture = Rip::Draw("!|w0102271610\r\n\x1B[1;7;33;44mA\r\n");
  ExpectText(picture, "A", 8, 16, 9, 6);
}

TEST(RipTextWindow, WrapsScrollsOrCutsAsItsFlagSays) {
  // A window of 4 × 2 cells at the top left.
  const Rip::Picture wrapping = Rip::Draw("!|w0000030110\r\nABCDE\r\nF");
  ExpectText(wrapping, "E", 0, 0, 7);  // the first row scrolled away
  ExpectText(wrapping, "F", 0, 8, 7);
  const Rip::Picture cutting = Rip::Draw("!|w0000030100\r\nABCDE\r\nF\r\nG\r\n");
  ExpectText(cutting, "D", 24, 0, 7);
  ExpectText(cutting, "G", 0, 8, 7);  // the bottom row written over, nothing scrolled
  EXPECT_EQ(cutting.At(32, 0), 0);         // nothing past the right margin
}

TEST(RipTextWindow, SizesOfCell) {
  const PcFont::Font ega = PcFont::Ega();
  const Rip::Picture picture = Rip::Draw("!|w0000270O02\r\nAB\r\n");
  for (int gy = 0; gy < 14; ++gy)
    for (int gx = 0; gx < 8; ++gx) ASSERT_EQ(picture.At(8 + gx, gy), ega.Lit('B', gx, gy) ? 7 : 0);
  const Rip::Picture wide = Rip::Draw("!|w0000130O04\r\nB\r\n");
  for (int gy = 0; gy < 14; ++gy)
    for (int gx = 0; gx < 16; ++gx) ASSERT_EQ(wide.At(gx, gy), ega.Lit('B', gx / 2, gy) ? 7 : 0);
}

TEST(RipTextWindow, LeadInAndClosingByteAreNotDrawnAndFormFeedClears) {
  const Rip::Picture picture = Rip::Draw("\x02\x03X\r\n\x0C\x02\x03" "A\x10\r\n");
  ExpectText(picture, "A", 0, 0, 7);  // X cleared by the form feed; A where the lead-in was
  EXPECT_EQ(LitBox(picture, 7, 8, 0, 639, 349).Empty(), true);
}

TEST(RipTextWindow, TheSauceRecordAndAllAfterItAreNotDrawn) {
  const std::string record = "\x1ASAUCE00" + std::string(120, 'S');
  const Rip::Picture picture = Rip::Draw("A\r\n" + record + "\r\nB\r\n" + record);
  ExpectText(picture, "A", 0, 0, 7);
  EXPECT_TRUE(LitBox(picture, 7, 8, 0, 639, 349).Empty());
  EXPECT_TRUE(LitBox(picture, 7, 0, 8, 639, 349).Empty());
}

TEST(RipTextWindow, CursorCommandsAndSequences) {
  ExpectText(Rip::Draw("!|w0000271610|g0302\r\nQ"), "Q", 24, 16, 7);
  ExpectText(Rip::Draw("\x1B[3;5HQ"), "Q", 32, 16, 7);
  ExpectText(Rip::Draw("AB\b\bQ"), "Q", 0, 0, 7);
  const Rip::Picture erased = Rip::Draw("ABCD\r\n!|g0100|>\r\n");
  ExpectText(erased, "A", 0, 0, 7);
  EXPECT_TRUE(LitBox(erased, 7, 8, 0, 639, 7).Empty());
  EXPECT_TRUE(LitBox(Rip::Draw("ABCD\r\n!|e\r\n"), 7, 0, 0, 639, 349).Empty());
  EXPECT_TRUE(LitBox(Rip::Draw("!|w00000000000\r\nABCD"), 7, 0, 0, 639, 349).Empty());
  // A sequence cut off by a control byte ends there; the byte still acts.
  ExpectText(Rip::Draw("AB\x1B[1\rQ"), "Q", 0, 0, 7);
  ExpectText(Rip::Draw("\x1B[!Q"), "Q", 0, 0, 7);
}

// ---- buttons ----

// A plain button with a 2-pixel bevel, sunken, recessed, a mouse button
// with a centred label: face 3, bright 11, dark 8, corners 7, label 15.
const std::string ButtonStyle = "!|1B0000020" "QOI" "020F00" "0B0803" "00000407000000\r\n";

TEST(RipButton, BevelSunkenRecessLabelAndMouseRegion) {
  // flags 0QOI = 34578: plain, bevel, recessed, sunken, mouse, invertable.
  ASSERT_EQ(26 * 36 * 36 + 24 * 36 + 18, 256 + 512 + 16 + 32768 + 1024 + 2);
  const Rip::Picture picture = Rip::Draw(ButtonStyle + "!|1U2S2S5K3C0000<>OK<>yes^M\r\n");
  const std::vector<Pixel> pixels = {
      {102, 102, 3},   // the face
      {100, 110, 3},   // its left edge
      {101, 110, 8},   // the sunken frame: dark on the left,
      {199, 110, 11},  // bright on the right
      {99, 110, 11},  {98, 110, 11},    // the bevel's left, bright, 2 wide
      {201, 110, 8},  {202, 110, 8},    // and right, dark
      {150, 98, 11},  {150, 202 - 80, 8},  // top and bottom
      {202, 98, 7},   {98, 122, 7},    // the corners where light meets shade
      {97, 110, 0},   {203, 110, 0},   // the recess's black outline
      {96, 110, 8},   {204, 110, 11},  // and its bevel, lit the other way
      {95, 110, 0},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(picture.At(p.x, p.y), p.colour) << "(" << p.x << "," << p.y << ")";
  // The label "OK" centred on the face: 16 × 8 around (150, 110).
  const Box label = LitBox(picture, 15, 100, 100, 200, 120);
  ASSERT_FALSE(label.Empty());
  EXPECT_NEAR((label.x0 + label.x1) / 2.0, 150, 2);
  EXPECT_NEAR((label.y0 + label.y1) / 2.0, 110, 2);
  ASSERT_EQ(picture.mouseRegions.size(), 1u);
  EXPECT_EQ(picture.mouseRegions[0], (Rip::MouseRegion{98, 98, 202, 122, "yes^M"}));
}

// A triplex label centred on a plain face (8 … 630 × 8 … 37, dropshadowed,
// centred with its descenders): the terminal centres it on the width it
// measures in font units, about the face's middle cut down, and its
// letters run from 99 to 526 and from 12 to 32.
TEST(RipButton, AStrokedLabelCentresAsTheTerminalCentresIt) {
  const Rip::Picture picture = Rip::Draw(
      "!|1B00000206JK030F000F080400000F07000000|Y01000300\r\n"
      "!|1U0808HI110000<>Searchlight BBS Demo Opening Menu<>\r\n");
  const Box label = LitBox(picture, 15, 0, 0, 639, 349);
  EXPECT_NEAR(label.x0, 99, 1);
  EXPECT_NEAR(label.x1, 526, 1);
  EXPECT_EQ(label.y0, 12);
  EXPECT_EQ(label.y1, 32);
}

TEST(RipButton, AnIconButtonWithoutItsIconDrawsOnlyItsLabel) {
  // Bevelled, recessed, label on the right in yellow; only the icon's
  // corner (33, 124) is given.
  const Rip::Picture picture = Rip::Draw(
      "!|1B0000030982040E000F080700040F07000000\r\n!|1U0X3G00001Y00FILECAB1<>Files Menu<>F\r\n");
  // Nothing well above the corner or left of it (the label stands centred
  // on it, to its right): no frame round a rectangle to the screen's corner.
  EXPECT_EQ(Count(picture, 0, 0, 0, 639, 99), 640 * 100);
  EXPECT_EQ(Count(picture, 0, 0, 0, 32, 349), 33 * 350);
  EXPECT_GT(Count(picture, 14, 33, 100, 639, 160), 50);
  ASSERT_FALSE(picture.unsupported.empty());
  EXPECT_NE(picture.unsupported.front().find("icon"), std::string::npos);
}

TEST(RipButton, ChiselAndLabelBelow) {
  // orient 04 (below), flags 007C = 264, plain and chisel; a 41 pixel high
  // button has its gutter 6 in and 5 down.
  const Rip::Picture picture =
      Rip::Draw("!|1B000004007C000F000B080300000407000000\r\n!|1U2S2S5K3W0000<>Hi\r\n");
  EXPECT_EQ(picture.At(150, 105), 8);  // the gutter's dark line, 5 down
  EXPECT_EQ(picture.At(150, 106), 11);  // its bright line below it
  EXPECT_EQ(picture.At(106, 120), 8);
  EXPECT_EQ(picture.At(107, 120), 11);
  EXPECT_EQ(picture.At(150, 102), 3);
  const Box label = LitBox(picture, 15, 100, 141, 200, 180);
  ASSERT_FALSE(label.Empty());
  EXPECT_GT(label.y0, 142);
  EXPECT_TRUE(picture.mouseRegions.empty());
}

TEST(RipButton, ClipboardButtonIsTheClipboardsImage) {
  // A 2 × 2 image with its top left lit, then a button of it (flags 00SH =
  // 1025: clipboard image, mouse button) at (100, 100).
  const Rip::Picture picture = Rip::Draw(
      "!|c0E|X0000|1C000001010\r\n"
      "!|1B000002" "00SH" "000F000F080700000407000000|1U2S2S00000000<><>go\r\n");
  EXPECT_EQ(picture.At(100, 100), 14);
  EXPECT_EQ(picture.At(101, 101), 0);
  EXPECT_EQ(picture.mouseRegions, (std::vector<Rip::MouseRegion>{{100, 100, 101, 101, "go"}}));
  // Without a clipboard there is no button.
  EXPECT_TRUE(Rip::Draw("!|1B00000200SH000F000F080700000407000000|1U2S2S00000000<><>go\r\n").mouseRegions.empty());
}

TEST(RipTextRegion, LinesLeftAlignedOrJustifiedAndCutAtTheBottom) {
  // A region from (10,10) to (200,50): 8 × 8 lines at y 10, 18, … 42; the
  // sixth would run past y 50 and is dropped.
  const Rip::Picture picture = Rip::Draw(
      "!|1T0A0A5K1E00|c0F|1t0A B|1t1A B|1t0C|1t0C|1t0C|1t0D|1E\r\n");
  ExpectText(picture, "A B", 10, 10, 15);
  ExpectText(picture, "A", 10, 18, 15);
  ExpectText(picture, "B", 193, 18, 15);  // spread to the right margin
  ExpectText(picture, "C", 10, 42, 15);
  EXPECT_TRUE(LitBox(picture, 15, 0, 51, 639, 349).Empty());
  EXPECT_EQ(Rip::Draw("!|1t0stray\r\n").problems.size(), 1u);
}

TEST(RipButton, MouseFieldsAreTakenAndKilled) {
  const Rip::Picture picture = Rip::Draw("!|1M00001122331100000host^M\r\n");
  EXPECT_EQ(picture.mouseRegions, (std::vector<Rip::MouseRegion>{{0, 37, 74, 111, "host^M"}}));
  EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(), [](auto p) { return p == 0; }));
  EXPECT_TRUE(Rip::Draw("!|1M00001122331100000host^M|1K\r\n").mouseRegions.empty());
  EXPECT_TRUE(Rip::Draw("!|1M00001122331100000host^M|*\r\n").mouseRegions.empty());
}

// ---- palette and notes ----

TEST(RipPalette, DefaultSetAndOneEntry) {
  const Rip::Picture plain = Rip::Draw("");
  EXPECT_EQ(plain.palette[0], (Rip::Rgb{0, 0, 0}));
  EXPECT_EQ(plain.palette[6], (Rip::Rgb{170, 85, 0}));  // brown, not dark yellow
  EXPECT_EQ(plain.palette[9], (Rip::Rgb{85, 85, 255}));
  EXPECT_EQ(plain.palette[15], (Rip::Rgb{255, 255, 255}));
  const Rip::Picture one = Rip::Draw("!|a0F04\r\n");
  EXPECT_EQ(one.palette[15], (Rip::Rgb{170, 0, 0}));
  const Rip::Picture all = Rip::Draw("!|Q1R1Q1P1O1N1M1L1K0706050403020100\r\n");
  EXPECT_EQ(all.palette[0], (Rip::Rgb{255, 255, 255}));
  EXPECT_EQ(all.palette[15], (Rip::Rgb{0, 0, 0}));
  EXPECT_EQ(Rip::Draw("!|a0F04|*\r\n").palette, plain.palette);
}

// ---- the work budget ----

std::string Repeated(std::string_view piece, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

bool Says(const Rip::Picture& picture, std::string_view words) {
  return std::any_of(picture.problems.begin(), picture.problems.end(),
                     [&](const std::string& p) { return p.find(words) != std::string::npos; });
}

TEST(RipBudget, AScreenPastItsBudgetStopsAndSaysSoAndTheNextIsDrawnWhole) {
  const Rip::Picture picture =
      Rip::Draw("!" + Repeated("|S0101|B0000HR9P", 400) + "|S0102|B0000HR9P\r\n!|*|S010E|B00000A0A\r\n");
  EXPECT_EQ(picture.At(5, 5), 14);  // the next screen is drawn
  EXPECT_TRUE(Says(picture, "the rest of that screen is not drawn"));
  const Rip::Picture alone = Rip::Draw("!" + Repeated("|S0101|B0000HR9P", 400) + "|S0102|B0000HR9P\r\n");
  EXPECT_EQ(alone.At(320, 175), 1);  // the green bar past the budget is not
}

TEST(RipBudget, EarlierScreensPastTheFilesBudgetAreSkippedAndTheNewestDrawn) {
  const std::string heavy = "!|*" + Repeated("|S0101|B0000HR9P", 250) + "\r\n";
  const Rip::Picture picture = Rip::Draw(Repeated(heavy, 12) + "!|*|S010D|B00000A0A\r\n");
  EXPECT_EQ(picture.At(5, 5), 13);
  EXPECT_EQ(picture.At(320, 175), 0);
  EXPECT_TRUE(Says(picture, "skipped up to the newest"));
}

TEST(RipBudget, AFileThatDrawsFineSaysNothing) {
  const std::string screen = "!|*|S0101|B0000HR9P|c0F|C8W4V2S|S0102|F8W4V0F\r\n";
  EXPECT_TRUE(Rip::Draw(Repeated(screen, 50)).problems.empty());
}

TEST(RipNotes, UnsupportedAndProblemsNamedOnceEach) {
  const Rip::Picture picture = Rip::Draw(
      "!|1D00700var,60:?q?x|1D00700var,60:?q?x|1R00000000scene.rip\r\n"
      "!|L0000|L0000|7x|c0F|X0A0A|L00000A0-\r\n");
  EXPECT_EQ(picture.unsupported, (std::vector<std::string>{"|1D define text variable",
                                                           "|1R read scene (local .RIP files are not read)"}));
  EXPECT_EQ(picture.problems,
            (std::vector<std::string>{"|L line cut off before its parameters end (not drawn)",
                                      "unknown command |7x (skipped)",
                                      "|L line with a parameter that is no MegaNum (not drawn)"}));
  EXPECT_EQ(picture.At(10, 10), 15);  // what could be drawn is
}

}  // namespace
