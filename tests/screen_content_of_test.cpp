// The form's record as the content value the screen-file set is given: the
// fields copied at each moment, the line taken from cells 1 to 64, and the
// Escape mark alone counting as a line ended by Escape.
#include "frontend/screen_content_of.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenContentOf, TheRecordsAndTheBoardsFieldsAndNoLines) {
  RunStateRecord state;
  state.BaseName = "SFNWSLTR";
  state.DateStamp = "06-15-!!";
  Board board;
  board.bbsNameField = std::string(BbsNameWidth, 'b');
  board.sysopNameField = std::string(SysopNameWidth, 's');
  state.AnsiColourCode = "35";
  state.AddClearScreen = true;
  state.LineCount = 4;
  const Screen::Content content = ScreenContentOf::Record(state, board);
  EXPECT_EQ(content.baseName, "SFNWSLTR");
  EXPECT_EQ(content.dateStamp, "06-15-!!");
  EXPECT_EQ(content.bbsNameField, board.bbsNameField);
  EXPECT_EQ(content.sysopNameField, board.sysopNameField);
  EXPECT_EQ(content.credit, CreditText);
  EXPECT_EQ(content.ansiColourCode, "35");
  EXPECT_TRUE(content.addClearScreen);
  EXPECT_TRUE(content.lines.empty());
}

struct LineCase {
  int lineCount;
  bool endedByEscape;
};

// Only the mark counts: the 15th line ended by Enter ends the run too, but
// keeps the blanks the .RIP writes after a line.
TEST(ScreenContentOf, TheEditedLineIsItsSixtyFourCellsAndTheMarkSaysEscape) {
  RunStateRecord state;
  const std::string typed = std::string("typed \0\x3B text \x1A\xFF", 16);
  state.LineBuffer.Fill(' ');
  for (std::size_t i = 0; i < typed.size(); ++i) state.LineBuffer[static_cast<int>(i) + 1] = typed[i];
  state.LineBuffer[64] = 'L';
  state.LineBuffer[65] = 'X';  // never read
  std::string cells = typed;
  cells.resize(63, ' ');
  cells += 'L';
  for (const LineCase c : {LineCase{1, false}, LineCase{14, false}, LineCase{LineLimit, false},
                           LineCase{EscapeMark, true}}) {
    state.LineCount = static_cast<std::int16_t>(c.lineCount);
    const Screen::TextLine line = ScreenContentOf::EditedLine(state);
    EXPECT_EQ(line.cells, cells) << c.lineCount;
    EXPECT_EQ(line.endedByEscape, c.endedByEscape) << c.lineCount;
  }
}

}  // namespace
