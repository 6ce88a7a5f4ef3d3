// The line editor: what a key script leaves in the 65 cells, on the screen
// and in the speaker.
#include "frontend/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "tests/support/run_state_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace std::string_literals;

constexpr int Row = 8;  // line 3
// 64 letters bring the editor to cell 65, where a letter is refused with a tone; 63 is what
// remains after one is erased.
const std::string Letters64(64, 'a');
const std::string Letters63(63, 'a');

// A finished line: the kept text, then blanks through cell 65.
std::string Blanked(const std::string& text) { return text + std::string(65 - text.size(), ' '); }

// Dots everywhere (bar the last cell, which would scroll), so that every
// echo and every erasure shows.
void FillScreenWithDots() {
  // Colour 3 on 0 differs from the status row's 0 on 7, so a test can tell an untouched cell by
  // its colour as well as by its dot.
  Console::SetTextColour(3);
  Console::SetBackground(0);
  Console::MoveCursor(1, 1);
  for (int cell = 1; cell < Console::Columns * Console::Rows; ++cell) Console::Write('.');
}

// A record as an earlier line of the run leaves it.
void StartLine(int lineCount, char colourChoice) {
  // The values below are leftovers the editor has to replace. None of the colour cases expects 3
  // or "99", and a Q that survives in the buffer marks a cell the editor did not write.
  RunState.ColourChoice = colourChoice;
  RunState.LineCount = static_cast<std::int16_t>(lineCount);
  RunState.LineBuffer.Fill('Q');
  RunState.EditColumn = -7;
  RunState.EditColour = 3;
  RunState.AnsiColourCode = "99";
  Console::MoveCursor(1, 5 + lineCount);
}

struct Mark {
  int column;
  std::string text;  // on the line's row
};

// The defaults describe a line ended by Enter, so a case names only what differs. Escape cases
// therefore give their own line count and cursor position.
struct EditCase {
  const char* name;
  std::string keys;
  std::string cells;  // all 65
  bool finishes = true;  // false: the script runs out while the editor waits
  // 65 holds after Enter and after Escape, however short the text; a script that runs out shows
  // the cell the editor is waiting on instead.
  int editColumn = 65;
  int lineCount = 3;
  // Enter leaves the cursor at column 1 of the same row; moving down to the next one is left to
  // the caller.
  int column = 1, row = Row;
  // In order of sounding: 300 for a Backspace with nothing to erase, 700 for a key refused on a
  // full line. After 64 letters, "xy", Backspace, "z" and two Enters give three 700s: x, y and the
  // first Enter, because z has filled the line again.
  std::vector<int> tones = {};
  std::vector<Mark> screen = {};
  std::size_t keysLeft = 0;
  // Counted apart from tones: an echoed bell character adds one here and nothing to the tones.
  int bells = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. Failures then show the case's name instead of the struct's raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditLineKeys : public RunStateTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLineKeys, LeaveTheCellsScreenAndTones) {
  const EditCase& c = GetParam();
  HeadlessConsole console;
  FillScreenWithDots();
  // This has to follow the dots, since drawing them leaves the cursor at the bottom of the screen.
  StartLine(3, '2');
  console.Type(c.keys);

  if (c.finishes) {
    LineEditor::EditLine();
  } else {
    // The exception leaves the run state and screen as they were while the editor waited, so the
    // checks below apply to unfinished lines too.
    EXPECT_THROW(LineEditor::EditLine(), HeadlessConsole::KeysRanOut);
  }

  // Compared as whole strings with their lengths, so the zero byte of a cursor key counts as a
  // cell and does not end the text.
  EXPECT_EQ(std::string(RunState.LineBuffer.Cells(1, 65)), c.cells);
  EXPECT_EQ(RunState.EditColumn, c.editColumn);
  EXPECT_EQ(RunState.LineCount, c.lineCount);
  EXPECT_EQ(Console::CursorColumn(), c.column);
  EXPECT_EQ(Console::CursorRow(), c.row);
  EXPECT_EQ(console.tones, c.tones);
  EXPECT_EQ(console.keys.size(), c.keysLeft);
  EXPECT_EQ(console.bells, c.bells);
  for (const Mark& mark : c.screen) {
    // Marks are read from the line's row even when Escape has moved the cursor to row 24.
    EXPECT_EQ(ScreenText(mark.column, Row, static_cast<int>(mark.text.size())), mark.text) << "at column " << mark.column;
  }
  // An unfinished line is left out because its current cell can still hold the key just refused,
  // as the lone Backspace does in cell 1.
  if (c.finishes) {
    // Whatever path ended the line, no ESC reaches the screen files.
    EXPECT_EQ(RunState.LineBuffer.Cells(1, 65).find('\x1b'), std::string_view::npos);
  }
}

// Cell i stands on column 6 + i: cell 1 on 7, cell 64 on 70, cell 65 on 71.
INSTANTIATE_TEST_SUITE_P(
    Table, EditLineKeys,
    ::testing::Values(
        EditCase{.name = "EnterFirst", .keys = "\r", .cells = Blanked(""), .screen = {{1, "........"}}},
        EditCase{.name = "EscapeFirst", .keys = "\x1b", .cells = Blanked(""), .lineCount = 999, .column = 79,
                 .row = 24, .screen = {{6, ".\x1b."}}},
        EditCase{.name = "ThreeLettersThenEscape", .keys = "abc\x1b", .cells = Blanked("abc"), .lineCount = 999,
                 .column = 79, .row = 24, .screen = {{7, "abc\x1b."}}},
        EditCase{.name = "BackspaceFirstWaitsOnCellOne", .keys = "\b", .cells = "\b" + std::string(64, 'Q'),
                 .finishes = false, .editColumn = 1, .column = 7, .tones = {300}, .screen = {{5, ". ."}}},
        EditCase{.name = "BackspaceFirstThenAKey", .keys = "\bx\r", .cells = Blanked("x"), .tones = {300},
                 .screen = {{5, ". x."}}},
        EditCase{.name = "OneCharacterErased", .keys = "a\b\r", .cells = Blanked(""), .screen = {{6, ". ."}}},
        EditCase{.name = "BackspacesPastTheStart", .keys = "ab\b\b\bc\r", .cells = Blanked("c"), .tones = {300},
                 .screen = {{5, ". c ."}}},
        EditCase{.name = "BackspaceMidLineReplacesTheCharacter", .keys = "abc\bxy\r", .cells = Blanked("abxy"),
                 .screen = {{7, "abxy."}}},
        EditCase{.name = "FullLineRefusesTheFirstEnter", .keys = Letters64 + "\r\r", .cells = Blanked(Letters64),
                 .tones = {700}, .screen = {{70, "a."}}},
        EditCase{.name = "FullLineRefusesEveryKeyUntilOneThatEnds", .keys = Letters64 + "xy\0H\r"s,
                 .cells = Blanked(Letters64), .tones = {700, 700, 700, 700}, .screen = {{70, "a."}}},
        // The new 64th character fills the line again, so the first Enter after
        // it is refused too.
        EditCase{.name = "FullLineTwoLettersThenBackspace", .keys = Letters64 + "xy\bz\r\r",
                 .cells = Blanked(Letters63 + "z"), .tones = {700, 700, 700}, .screen = {{69, "az."}}},
        EditCase{.name = "FullLineRefusedEnterThenBackspace", .keys = Letters64 + "\r\b\r",
                 .cells = Blanked(Letters63), .tones = {700}, .screen = {{69, "a ."}}},
        EditCase{.name = "FullLineEscape", .keys = Letters64 + "x\x1b", .cells = Blanked(Letters64),
                 .lineCount = 999, .column = 79, .row = 24, .tones = {700}, .screen = {{70, "a\x1b"}}},
        EditCase{.name = "FullLineWaitsWithTheRefusedKeyUnshown", .keys = Letters64 + "x",
                 .cells = Letters64 + "x", .finishes = false, .column = 71, .tones = {700},
                 .screen = {{70, "a."}}},
        EditCase{.name = "CursorKeyFillsTwoCells", .keys = "\0H\r"s, .cells = Blanked("\0H"s),
                 .screen = {{6, ".\0H."s}}},
        // The echoed bell moves nothing, so the next glyph shows on cell 1's
        // column while it is kept in cell 2.
        EditCase{.name = "BellIsKeptAndRings", .keys = "\ab\r", .cells = Blanked("\ab"), .screen = {{7, "b."}},
                 .bells = 1},
        EditCase{.name = "KeysAfterTheLineAreLeft", .keys = "ok\rmore", .cells = Blanked("ok"), .keysLeft = 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen colour is 10 plus the digit, but ANSI numbers colours with red and blue swapped:
// choice '2' is colour 12 on screen and code 31 in the file.
struct ColourCase {
  char choice;
  int editColour;
  const char* ansiCode;
};

class EditLineColours : public RunStateTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(EditLineColours, FollowTheColourChoice) {
  const ColourCase& c = GetParam();
  HeadlessConsole console;
  StartLine(1, c.choice);
  console.Type("Hi\r");
  LineEditor::EditLine();
  EXPECT_EQ(RunState.EditColour, c.editColour);
  EXPECT_EQ(RunState.AnsiColourCode, c.ansiCode);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments,
  // and the cast avoids a narrowing error in the braces.
  EXPECT_EQ(Console::Model().At(7, 6), (Console::Cell{'H', static_cast<std::uint8_t>(c.editColour), 1, false}));
  EXPECT_EQ(Console::Model().At(8, 6), (Console::Cell{'i', static_cast<std::uint8_t>(c.editColour), 1, false}));
  // The line's colours stay in force after Enter; whatever is written next has to set its own.
  EXPECT_EQ(Console::Model().colour, c.editColour);
  EXPECT_EQ(Console::Model().background, 1);
}

// The digit itself serves as the test name, which GoogleTest accepts because names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EditLineColours,
                         ::testing::Values(ColourCase{'0', 10, "32"}, ColourCase{'1', 11, "36"},
                                           ColourCase{'2', 12, "31"}, ColourCase{'3', 13, "35"},
                                           ColourCase{'4', 14, "33"}, ColourCase{'5', 15, "37"}),
                         [](const auto& info) { return std::string(1, info.param.choice); });

using EditLine = RunStateTest;

TEST_F(EditLine, EscapeRewritesTheStatusRowWithoutScrolling) {
  HeadlessConsole console;
  FillScreenWithDots();
  StartLine(15, '0');
  console.Type("\x1b");
  LineEditor::EditLine();

  // Column 1 keeps its dot, blanks fill columns 2 to 57, the bar stands on 58 and blanks run from
  // 59 to 80: 1 + 56 + 1 + 22 = 80.
  EXPECT_EQ(ScreenText(1, 24, 80), "." + std::string(56, ' ') + "\xB3" + std::string(22, ' '));
  for (int column = 2; column <= 80; ++column) {
    EXPECT_EQ(Console::Model().At(column, 24).colour, 0) << column;
    EXPECT_EQ(Console::Model().At(column, 24).background, 7) << column;
  }
  EXPECT_EQ(Console::Model().At(1, 24).colour, 3);
  EXPECT_EQ(ScreenText(1, 1, 80), std::string(80, '.'));
  // A scroll would have blanked this bottom row. Only 79 columns are compared because the last
  // cell was left without a dot.
  EXPECT_EQ(ScreenText(1, 25, 79), std::string(79, '.'));
  EXPECT_EQ(ScreenText(6, 20, 3), ".\x1b.");
  EXPECT_EQ(Console::CursorColumn(), 79);
  EXPECT_EQ(Console::CursorRow(), 24);
  EXPECT_EQ(Console::Model().colour, 0);
  EXPECT_EQ(Console::Model().background, 7);
}

TEST_F(EditLine, ALongLineLeavesNothingInTheNextShortOne) {
  HeadlessConsole console;
  StartLine(1, '4');
  console.Type(std::string(60, 'L') + "\r");
  LineEditor::EditLine();
  Console::EndLine();

  ++RunState.LineCount;
  console.Type("abc\r");
  LineEditor::EditLine();
  EXPECT_EQ(std::string(RunState.LineBuffer.Cells(1, 65)), Blanked("abc"));
  EXPECT_EQ(ScreenText(7, 7, 3), "abc");
  EXPECT_EQ(ScreenText(7, 6, 60), std::string(60, 'L'));
}

// The editor keeps its short tone for a character code page 437 lacks;
// nothing is stored or shown.
TEST_F(EditLine, ACharacterTheCodePageLacksSoundsTheToneAndTakesNoCell) {
  HeadlessConsole console;
  FillScreenWithDots();
  StartLine(3, '2');
  // Queued ahead of the typed text, so the "a" shows whether the refused key used up a cell: it
  // must still land in cell 1, on column 7.
  console.Press(Console::RefusedKey);
  console.Type("a\r");
  LineEditor::EditLine();
  EXPECT_EQ(std::string(RunState.LineBuffer.Cells(1, 2)), "a ");
  // This short tone is counted as a bell, unlike the 300 and 700 tones of the other refusals.
  EXPECT_EQ(console.bells, 1);
  EXPECT_EQ(ScreenText(7, Row, 1), "a");
}

}  // namespace
