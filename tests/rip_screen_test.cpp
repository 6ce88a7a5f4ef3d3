// The program's own .RIP, as a caller's terminal draws it: the bevelled
// panel, the black text area in its light blue outline, the three header
// texts over their black copies, the <CLICK> button and its mouse region,
// the credit, and the text lines inside the text window in their colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_font.h"
#include "rip/rip_picture.h"
#include "screenfile/screen_content.h"
#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"
#include "tests/support/rip_checks.h"

namespace {

using RipChecks::Count;
using RipChecks::ExpectText;

struct Spot {
  const char* what;
  int x, y;
  int colour;
};

// The program's own bytes for a screen, made by its layouts.
Screen::Content Composed(std::vector<std::string> typed, std::string colourCode, bool lastByEscape = false) {
  Screen::Content content;
  content.baseName = "WELCOME2";
  content.dateStamp = "03-07-95";
  content.ansiColourCode = std::move(colourCode);
  for (const std::string& text : typed) content.lines.push_back({Expected::Cells(text), false});
  if (lastByEscape && !content.lines.empty()) content.lines.back().endedByEscape = true;
  return content;
}

Rip::Picture Drawn(const Screen::Content& content) {
  return Rip::Draw(Screen::WholeScreen(Screen::Form::Rip, content));
}

class OwnRip : public testing::Test {
 protected:
  const Screen::Content screen =
      Composed({"Welcome, caller!", "The second line, in cyan.", "Escape ended this one."}, "36", true);
  const Rip::Picture picture = Drawn(screen);
};

TEST_F(OwnRip, DrawsEverythingItWrites) {
  EXPECT_TRUE(picture.unsupported.empty()) << picture.unsupported.front();
  EXPECT_TRUE(picture.problems.empty()) << picture.problems.front();
}

TEST_F(OwnRip, PanelBevelRecessSunkenAndChisel) {
  // The panel button: face 3 from (10,10) to (630,330), bevel 6 in light
  // cyan and dark grey, recessed, sunken, chiselled 13 in and 9 down.
  const std::vector<Spot> spots = {
      {"face", 18, 200, 3},
      {"bevel, left", 5, 200, 11},
      {"bevel, top", 320, 5, 11},
      {"bevel, right", 634, 200, 8},
      {"bevel, bottom", 320, 334, 8},
      {"bevel corner, top right", 636, 4, 7},
      {"recess outline", 3, 200, 0},
      {"recess bevel, left", 2, 200, 8},
      {"recess bevel, right", 638, 200, 11},
      {"outside it all", 1, 200, 0},
      {"sunken, left", 11, 200, 8},
      {"sunken, right", 629, 200, 11},
      {"chisel, dark", 23, 200, 8},
      {"chisel, bright", 24, 200, 11},
      {"chisel, top", 320, 19, 8},
  };
  for (const Spot& s : spots) EXPECT_EQ(picture.At(s.x, s.y), s.colour) << s.what;
}

TEST_F(OwnRip, BlackTextAreaOutlinedInLightBlue) {
  const std::vector<Spot> spots = {
      {"inside", 320, 200, 0},     {"top left corner", 40, 60, 9}, {"bottom right corner", 600, 310, 9},
      {"left edge", 40, 200, 9},   {"right edge", 600, 200, 9},    {"just outside, left", 39, 200, 3},
      {"just inside, left", 41, 200, 0},
  };
  for (const Spot& s : spots) EXPECT_EQ(picture.At(s.x, s.y), s.colour) << s.what;
}

TEST_F(OwnRip, HeaderTextsOverTheirBlackCopies) {
  // Each text's colour, with its black copy showing above and left of it.
  struct Text {
    const char* what;
    int x0, y0, x1, y1;
    int colour;
  };
  for (const Text& t : {Text{"BBS name", 30, 20, 500, 60, 14}, Text{"SysOp name", 350, 46, 600, 60, 15},
                        Text{"date", 505, 20, 630, 50, 14}}) {
    EXPECT_GT(Count(picture, t.colour, t.x0, t.y0, t.x1, t.y1), 30) << t.what;
    EXPECT_GT(Count(picture, 0, t.x0, t.y0, t.x1, t.y1), 30) << t.what;
  }
  // Nothing of them spills into the text area.
  EXPECT_EQ(Count(picture, 14, 41, 61, 599, 71), 0);
}

TEST_F(OwnRip, ClickButtonAndItsMouseRegion) {
  const std::vector<Spot> spots = {
      {"face", 44, 315, 1},        {"bevel, top", 60, 311, 9},       {"bevel, bottom", 60, 327, 8},
      {"bevel, left", 40, 319, 9}, {"bevel, right", 132, 319, 8},    {"recess outline", 60, 309, 0},
      {"recess, top", 60, 308, 8}, {"recess, bottom", 60, 330, 9},
  };
  for (const Spot& s : spots) EXPECT_EQ(picture.At(s.x, s.y), s.colour) << s.what;
  // "<CLICK>" in white, centred on the face, its descender row left out of
  // the centring: 56 × 8 from (58, 316).
  ExpectText(picture, "<CLICK>", 58, 316, 15, 1);
  EXPECT_EQ(picture.mouseRegions, (std::vector<Rip::MouseRegion>{{39, 310, 133, 328, "^M"}}));
}

TEST_F(OwnRip, CreditInLightCyanOverItsBlackCopy) {
  const PcFont::Font cga = PcFont::Cga();
  // Where the cyan copy's glyph is lit, light cyan; where only the black
  // copy's is, black.
  for (std::size_t i = 0; i < CreditText.size(); ++i) {
    const auto c = static_cast<unsigned char>(CreditText[i]);
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if (cga.Lit(c, gx, gy)) {
          ASSERT_EQ(picture.At(264 + 8 * static_cast<int>(i) + gx, 312 + gy), 11);
        }
  }
}

TEST_F(OwnRip, TextLinesInTheTextWindowInTheirColours) {
  // The window's cells are 8 × 8 from (48, 72); bold makes cyan light cyan.
  ExpectText(picture, Expected::Cells("Welcome, caller!"), 48, 72, 11);
  ExpectText(picture, Expected::Cells("The second line, in cyan."), 48, 80, 11);
  ExpectText(picture, Expected::Cells("Escape ended this one."), 48, 88, 11);
  // Nothing of the lead-in or the closing byte is drawn: the fourth row is blank.
  EXPECT_EQ(Count(picture, 0, 48, 96, 591, 103), 544 * 8);
}

TEST(OwnRipFull, FifteenLinesFitTheWindowAndNoneScrolls) {
  std::vector<std::string> typed;
  for (int i = 0; i < 15; ++i) typed.push_back("Line " + std::to_string(i + 1) + std::string(58, '#'));
  const Rip::Picture picture = Drawn(Composed(typed, "33"));
  // Row r of text stands at y = 72 + 8 r; the first is still there.
  ExpectText(picture, Expected::Cells(typed[0]), 48, 72, 14);
  EXPECT_GT(Count(picture, 14, 48, 72 + 8 * 14, 591, 72 + 8 * 15 - 1), 100);
  EXPECT_EQ(Count(picture, 14, 48, 72 + 8 * 15, 591, 303), 0);
}

TEST(OwnRipFull, AnAppendedScreenDrawsItsSecondScreenAlone) {
  Screen::Content second = Composed({"Second"}, "35");
  second.addClearScreen = true;
  const Rip::Picture picture = Rip::Draw(Screen::WholeScreen(Screen::Form::Rip, Composed({"First screen"}, "32")) +
                                         Screen::WholeScreen(Screen::Form::Rip, second));
  ExpectText(picture, Expected::Cells("Second"), 48, 72, 13);
  EXPECT_EQ(Count(picture, 10, 48, 72, 591, 303), 0);  // nothing green of the first screen
  EXPECT_EQ(picture.mouseRegions.size(), 1u);
}

TEST(OwnRipFull, AFileOfThreeHundredAppendedScreensDrawsItsNewest) {
  std::string file;
  for (int i = 0; i < 299; ++i) file += Screen::WholeScreen(Screen::Form::Rip, Composed({"An older screen"}, "32"));
  file += Screen::WholeScreen(Screen::Form::Rip, Composed({"The newest"}, "35"));
  const Rip::Picture picture = Rip::Draw(file);
  ExpectText(picture, Expected::Cells("The newest"), 48, 72, 13);
  EXPECT_EQ(Count(picture, 10, 48, 72, 591, 303), 0);
  EXPECT_TRUE(picture.problems.empty()) << picture.problems.front();
}

}  // namespace
