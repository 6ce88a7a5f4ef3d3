// The console model's byte semantics, on the headless backend.
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless_console.h"
#include "tests/support/program_stop.h"
#include "tests/support/screen_text.h"

namespace {

// A starting place, the bytes written there and the place where the cursor must end. Columns and
// rows count from 1, up to 80 and 25.
struct ByteCase {
  const char* name;
  int startColumn, startRow;
  // A std::string and not a plain pointer, since one row writes a NUL, which would end a C string.
  std::string bytes;
  int column, row;  // cursor afterwards
};

class ConsoleBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ConsoleBytes, MovesTheCursorAsDos) {
  // The calls below are static and share one screen model, so nothing is passed from this object
  // to them. It still has to be made before the first call and live to the end of the test.
  HeadlessConsole console;
  const ByteCase& c = GetParam();
  Console::MoveCursor(c.startColumn, c.startRow);
  Console::Write(c.bytes);
  EXPECT_EQ(Console::CursorColumn(), c.column);
  EXPECT_EQ(Console::CursorRow(), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleBytes,
    ::testing::Values(ByteCase{"GlyphAdvances", 5, 3, "ab", 7, 3},
                      ByteCase{"BackspaceStopsAtColumnOne", 2, 3, "\b\b\b", 1, 3},
                      ByteCase{"CarriageReturn", 40, 3, "\r", 1, 3},
                      ByteCase{"LineFeedKeepsColumn", 40, 3, "\n", 40, 4},
                      ByteCase{"BellStays", 40, 3, "\a", 40, 3},
                      ByteCase{"WrapAfterColumn80", 80, 3, "x", 1, 4},
                      ByteCase{"NulAndEscapeAreGlyphs", 1, 1, std::string("\0\x1b", 2), 3, 1},
                      ByteCase{"LineFeedOnRow25Stays", 1, 25, "\n", 1, 25},
                      ByteCase{"WrapOnRow25Scrolls", 80, 25, "x", 1, 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Console, GlyphsTakeTheCurrentColoursAndBellChangesNoCell) {
  HeadlessConsole console;
  Console::SetTextColour(14);
  Console::SetBackground(4);
  Console::MoveCursor(10, 2);
  // The length is given because the text ends in a NUL. The bell takes no cell, so the NUL lands
  // right after the escape glyph, in column 11.
  Console::Write(std::string("\x1b\a\0", 3));
  const Console::Cell esc = Console::Model().At(10, 2);
  EXPECT_EQ(esc, (Console::Cell{'\x1b', 14, 4, false}));
  EXPECT_EQ(Console::Model().At(11, 2).glyph, '\0');
  EXPECT_EQ(console.bells, 1);
}

TEST(Console, ColoursWrapLikeDos) {
  HeadlessConsole console;
  // 29 is 16 + 13: the 16 turns blinking on and 13 is the colour. A background keeps its low three
  // bits, so 9 becomes 1.
  Console::SetTextColour(16 + 13);
  Console::SetBackground(9);
  Console::Write("x");
  EXPECT_EQ(Console::Model().At(1, 1), (Console::Cell{'x', 13, 1, true}));
  Console::SetTextColour(3);
  // A colour below 16 turns blinking off again, while the background stays as it was.
  EXPECT_FALSE(Console::Model().blink);
  EXPECT_EQ(Console::Model().background, 1);
}

TEST(Console, ScrollBringsInABlankRowInTheCurrentColours) {
  HeadlessConsole console;
  Console::MoveCursor(1, 2);
  Console::Write("second");
  Console::SetBackground(2);
  Console::MoveCursor(1, 25);
  // A line feed on the last row moves the picture up, so the text of row 2 is then read on row 1.
  Console::Write("\n");
  EXPECT_EQ(ScreenText(1, 1, 6), "second");
  EXPECT_EQ(Console::Model().At(1, 25), (Console::Cell{' ', 7, 2, false}));
}

TEST(Console, MovesOutsideTheScreenAreIgnored) {
  HeadlessConsole console;
  Console::MoveCursor(12, 7);
  // Each place lies one step beyond an edge. The whole move is dropped and not cut to the edge:
  // with {81, 5} the row stays at 7 as well.
  for (auto [col, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    Console::MoveCursor(col, row);
    EXPECT_EQ(Console::CursorColumn(), 12);
    EXPECT_EQ(Console::CursorRow(), 7);
  }
}

TEST(Console, ClearScreenUsesTheCurrentColours) {
  HeadlessConsole console;
  Console::SetTextColour(15);
  Console::SetBackground(1);
  Console::MoveCursor(30, 9);
  Console::ClearScreen();
  EXPECT_EQ(Console::Model().At(80, 25), (Console::Cell{' ', 15, 1, false}));
  EXPECT_EQ(Console::CursorColumn(), 1);
  EXPECT_EQ(Console::CursorRow(), 1);
}

TEST(Console, BreakDropsTypeAheadShowsCaretCAndEnds255) {
  HeadlessConsole console;
  // The break is queued before the letters, so the read meets it first and has to throw the
  // waiting keys away.
  console.Press(Console::BreakKey);
  console.Type("abc");
  Console::MoveCursor(4, 4);
  EXPECT_EQ(StopOf([] { Console::ReadKeyCode(); }).exitCode, 255) << "the break did not end the program";
  EXPECT_EQ(ScreenText(4, 4, 2), "^C");
  EXPECT_TRUE(console.keys.empty());
}

// A key read with a time limit: the keys typed, a refused one with its
// tone, then NoKey once they stop; a break among them still breaks.
TEST(Console, AKeyReadWithinATimeGivesTheKeysThenNoKey) {
  HeadlessConsole console;
  console.Type("a");
  console.Press(Console::RefusedKey);
  console.PressExtended(72);
  EXPECT_EQ(Console::ReadKeyCodeWithin(40), 'a');
  // 0 is a result a read can give while keys are waiting, so a read that runs out of time needs a
  // value of its own, NoKey.
  EXPECT_EQ(Console::ReadKeyCodeWithin(40), 0);
  EXPECT_EQ(console.bells, 1);
  EXPECT_EQ(Console::ReadKeyCode(), 72);
  EXPECT_EQ(Console::ReadKeyCodeWithin(40), Console::NoKey);
  EXPECT_EQ(console.timedOutReads, 1);
  EXPECT_EQ(console.presents, 4);  // each read shows the picture first

  console.Press(Console::BreakKey);
  console.Type("b");
  try {
    Console::ReadKeyCodeWithin(40);
    FAIL() << "break did not end the program";
  } catch (const HeadlessConsole::Ended& end) {
    // The headless console ends the program by throwing, which lets the test look at the exit
    // code.
    EXPECT_EQ(end.exitCode, 255);
  }
}

TEST(Console, TonesAtOrBelow18HertzAreIgnoredAndWaitShowsTheScreen) {
  HeadlessConsole console;
  Console::StartTone(18);
  Console::StartTone(700);
  Console::StopTone();
  Console::Wait(0);
  Console::Wait(50);
  EXPECT_EQ(console.tones, std::vector<int>{700});
  EXPECT_EQ(console.sleeps, std::vector<int>{50});
  // A wait of 0 does not sleep but still shows the screen, so there are two presents for one
  // sleep.
  EXPECT_EQ(console.presents, 2);
}

}  // namespace
