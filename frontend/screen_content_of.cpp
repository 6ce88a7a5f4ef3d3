#include "frontend/screen_content_of.h"

#include <string>

namespace ScreenContentOf {

Screen::Content Record(const RunStateRecord& state, const Board& board) {
  Screen::Content content;
  content.baseName = state.BaseName;
  content.dateStamp = state.DateStamp;
  content.bbsNameField = board.bbsNameField;
  content.sysopNameField = board.sysopNameField;
  content.ansiColourCode = state.AnsiColourCode;
  content.addClearScreen = state.AddClearScreen;
  return content;
}

// Cell 65 is always a blank and is never written.
Screen::TextLine EditedLine(const RunStateRecord& state) {
  return Screen::TextLine{std::string(state.LineBuffer.Cells(1, Screen::LineWidth)), state.LineCount == EscapeMark};
}

}  // namespace ScreenContentOf
