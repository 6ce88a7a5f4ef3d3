// The painted screen against its layout table, cell by cell and colour by
// colour.
#include "frontend/screen_painter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"

namespace {

using Picture = std::array<std::array<Console::Cell, Console::Columns>, Console::Rows>;

constexpr char Shade = '\xB1';
constexpr char Bar = '\xB3';
constexpr char BarLeft = '\xB4';
constexpr char BarRight = '\xC3';
constexpr char Line = '\xC4';
constexpr char Square = '\xFE';
constexpr char Triple = '\xF0';

// Puts `text` on row `row` from column `first`; a one-byte text fills
// through column `last`.
void Put(Picture& picture, int row, int first, int last, const std::string& text, int colour, int background) {
  for (int column = first; column <= last; ++column) {
    const char glyph = text.size() == 1 ? text[0] : text.at(static_cast<std::size_t>(column - first));
    picture[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
        Console::Cell{glyph, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(background), false};
  }
}

// The screen as the layout table gives it, row by row.
Picture ExpectedScreen() {
  Picture p{};
  const std::string title = Expected::TitleLine();
  const std::string caption = std::string(1, Triple) + " WELCOME/SFNWSLTR " + Triple;
  Put(p, 1, 1, 80, title, 0, 7);
  Put(p, 2, 1, 80, {Shade}, 7, 0);

  Put(p, 3, 1, 2, {Shade}, 7, 0);
  Put(p, 3, 3, 3, {Square}, 15, 1);
  Put(p, 3, 4, 28, {Line}, 15, 1);
  Put(p, 3, 29, 29, {BarLeft}, 15, 1);
  Put(p, 3, 30, 49, caption, 1, 7);
  Put(p, 3, 50, 50, {BarRight}, 15, 1);
  Put(p, 3, 51, 75, {Line}, 15, 1);
  Put(p, 3, 76, 76, {Square}, 15, 1);
  Put(p, 3, 77, 80, {Shade}, 7, 0);

  for (int row = 4; row <= 20; ++row) {
    Put(p, row, 1, 2, {Shade}, 7, 0);
    Put(p, row, 3, 3, {Bar}, 15, 1);
    Put(p, row, 4, 75, " ", 15, 1);
    Put(p, row, 76, 76, {Bar}, 15, 1);
    Put(p, row, 77, 78, {Shade}, 8, 0);
    Put(p, row, 79, 80, {Shade}, 7, 0);
  }

  Put(p, 21, 1, 2, {Shade}, 7, 0);
  Put(p, 21, 3, 3, {Square}, 15, 1);
  Put(p, 21, 4, 75, {Line}, 15, 1);
  Put(p, 21, 76, 76, {Square}, 15, 1);
  Put(p, 21, 77, 78, {Shade}, 8, 0);
  Put(p, 21, 79, 80, {Shade}, 7, 0);

  Put(p, 22, 1, 4, {Shade}, 7, 0);
  Put(p, 22, 5, 78, {Shade}, 8, 0);
  Put(p, 22, 79, 80, {Shade}, 7, 0);
  Put(p, 23, 1, 80, {Shade}, 7, 0);
  Put(p, 24, 1, 80, " ", 0, 7);
  // Row 25 is only promised blank on black; its text colour is whatever was
  // current when the screen was cleared.
  Put(p, 25, 1, 80, " ", 0, 0);
  return p;
}

std::string Describe(const Console::Cell& cell) {
  char text[48];
  std::snprintf(text, sizeof text, "%02X %d on %d%s", static_cast<unsigned char>(cell.glyph), cell.colour,
                cell.background, cell.blink ? " blink" : "");
  return text;
}

// Every cell that differs, as "column,row: got … want …"; row 25 is
// compared on glyph and background only.
std::string Differences(const Picture& want) {
  std::string report;
  int shown = 0;
  for (int row = 1; row <= Console::Rows; ++row) {
    for (int column = 1; column <= Console::Columns; ++column) {
      const Console::Cell& got = Console::Model().At(column, row);
      const Console::Cell& expected = want[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      const bool same = row == Console::Rows
                            ? got.glyph == expected.glyph && got.background == expected.background
                            : got == expected;
      if (same) continue;
      if (++shown > 12) return report + "...";
      report += std::to_string(column) + "," + std::to_string(row) + ": got " + Describe(got) + ", want " +
                Describe(expected) + "\n";
    }
  }
  return report;
}

// What a setup pass leaves behind: text everywhere, odd colours, blinking.
void ScribbleOverEverything() {
  Console::SetTextColour(16 + 12);
  Console::SetBackground(3);
  Console::MoveCursor(1, 1);
  for (int cell = 1; cell < Console::Columns * Console::Rows; ++cell) Console::Write('X');
  Console::MoveCursor(41, 13);
}

TEST(PaintScreen, GivesEveryCellOfTheLayoutTable) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  EXPECT_EQ(Differences(ExpectedScreen()), "");
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 23);
  EXPECT_EQ(Console::Model().colour, 7);
  EXPECT_EQ(Console::Model().background, 1);
}

TEST(PaintScreen, RepaintLeavesNothingOfTheEarlierScreen) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintSetupStatusBar();
  ScribbleOverEverything();
  ScreenPainter::PaintScreen();
  EXPECT_EQ(Differences(ExpectedScreen()), "");
  EXPECT_FALSE(Console::Model().blink);
}

TEST(PaintSetupStatusBar, StandsOnItsColumnsAndLeavesTheRestOfTheScreen) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintSetupStatusBar();

  Picture want = ExpectedScreen();
  Put(want, 24, 3, 16, " 15 Lines Max ", 0, 7);
  Put(want, 24, 17, 17, {Bar}, 0, 7);
  Put(want, 24, 18, 51, " Press < ENTER > to save a line!  ", 0, 7);
  Put(want, 24, 52, 52, {Bar}, 0, 7);
  Put(want, 24, 54, 79, std::string(ScreenPainter::StatusCredit), 0, 7);
  EXPECT_EQ(Differences(want), "");
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 25);
  EXPECT_EQ(Console::Model().colour, 0);
  EXPECT_EQ(Console::Model().background, 7);
}

class PaintWritingStatusBar : public ::testing::TestWithParam<const char*> {};

TEST_P(PaintWritingStatusBar, ShowsDateTargetAndSysopOnTheirColumns) {
  HeadlessConsole console;
  RunState.DateStamp = "07-04-26";
  RunState.BaseName = GetParam();
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintWritingStatusBar();

  Picture want = ExpectedScreen();
  Put(want, 24, 3, 16, "< ESC=Exit >  ", 0, 7);
  Put(want, 24, 17, 17, {Bar}, 0, 7);
  Put(want, 24, 18, 25, " Date:  ", 0, 7);
  Put(want, 24, 26, 33, "07-04-26", 0, 7);
  Put(want, 24, 34, 35, "  ", 0, 7);
  Put(want, 24, 36, 36, {Bar}, 0, 7);
  Put(want, 24, 37, 45, " Saved:  ", 0, 7);
  Put(want, 24, 46, 53, GetParam(), 0, 7);
  Put(want, 24, 54, 55, "  ", 0, 7);
  Put(want, 24, 56, 56, {Bar}, 0, 7);
  Put(want, 24, 57, 57, " ", 0, 7);
  Put(want, 24, 58, 77, std::string(DefaultSysopNameField), 0, 7);
  EXPECT_EQ(Differences(want), "");
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 25);
}

INSTANTIATE_TEST_SUITE_P(Targets, PaintWritingStatusBar, ::testing::Values("WELCOME2", "WELCOME9", "SFNWSLTR"));

}  // namespace
