// The painted screen against its layout table, cell by cell and colour by
// colour.
#include "frontend/screen_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"
#include "tests/support/run_state_test.h"

namespace {

// The console's model against the painted screen, every colour of every
// cell; the cursor is checked on its own.
::testing::AssertionResult ModelShows(const e2e::Picture& want) {
  return e2e::SamePicture(want, e2e::PictureOf(Console::Model()), {.cursor = false, .everyColour = true});
}

// What a setup pass leaves behind: text everywhere, odd colours, blinking.
void ScribbleOverEverything() {
  Console::SetTextColour(16 + 12);
  Console::SetBackground(3);
  Console::MoveCursor(1, 1);
  for (int cell = 1; cell < Console::Columns * Console::Rows; ++cell) Console::Write('X');
  Console::MoveCursor(41, 13);
}

using PaintScreen = RunStateTest;

TEST_F(PaintScreen, GivesEveryCellOfTheLayoutTable) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  EXPECT_TRUE(ModelShows(Expected::PaintedScreen()));
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 23);
  EXPECT_EQ(Console::Model().colour, 7);
  EXPECT_EQ(Console::Model().background, 1);
}

TEST_F(PaintScreen, RepaintLeavesNothingOfTheEarlierScreen) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintSetupStatusBar();
  ScribbleOverEverything();
  ScreenPainter::PaintScreen();
  EXPECT_TRUE(ModelShows(Expected::PaintedScreen()));
  EXPECT_FALSE(Console::Model().blink);
}

using PaintSetupStatusBar = RunStateTest;

TEST_F(PaintSetupStatusBar, StandsOnItsColumnsAndLeavesTheRestOfTheScreen) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintSetupStatusBar();

  EXPECT_TRUE(ModelShows(Expected::SetupScreen(ScreenPainter::StatusCredit)));
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 25);
  EXPECT_EQ(Console::Model().colour, 0);
  EXPECT_EQ(Console::Model().background, 7);
}

class PaintWritingStatusBar : public RunStateTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PaintWritingStatusBar, ShowsDateTargetAndSysopOnTheirColumns) {
  HeadlessConsole console;
  RunState.DateStamp = "07-04-26";
  RunState.BaseName = GetParam();
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintWritingStatusBar(DefaultSysopNameField);

  EXPECT_TRUE(ModelShows(Expected::WritingScreen(GetParam(), "07-04-26", DefaultSysopNameField)));
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 25);
}

INSTANTIATE_TEST_SUITE_P(Targets, PaintWritingStatusBar, ::testing::Values("WELCOME2", "WELCOME9", "SFNWSLTR"));

}  // namespace
