#include "frontend/line_editor.h"

#include <array>
#include <string>
#include <string_view>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/dos_keys.h"
#include "platform/glyphs.h"

namespace LineEditor {
namespace {

using DosKeys::Backspace, DosKeys::Enter, DosKeys::Escape;

using enum Console::Colour;
constexpr int StatusRow = 24;

// Cell 1 stands this far right of the cursor's column at entry.
constexpr int TextIndent = 6;
// The cell that only a Backspace, Enter or Escape may keep.
constexpr int LastCell = 65;

constexpr int RefusalTone = 700;
constexpr int ClampTone = 300;

void ApplyColourChoice() {
  for (const ColourEntry& entry : ColourTable) {
    if (entry.choice != RunState.ColourChoice) continue;
    RunState.EditColour = static_cast<std::int16_t>(entry.editColour);
    RunState.AnsiColourCode = std::string(entry.ansiCode);
  }
}

void Beep(int hertz) {
  Console::StartTone(hertz);
  Console::Wait(1);
  Console::StopTone();
}

char& CurrentCell() { return RunState.LineBuffer[RunState.EditColumn]; }

void ReadIntoCurrentCell() { CurrentCell() = static_cast<char>(Console::ReadKeyCode()); }

bool EndsOrErases(char code) { return code == Backspace || code == Enter || code == Escape; }

void MoveCursorBy(int columns, int rows) {
  Console::MoveCursor(Console::CursorColumn() + columns, Console::CursorRow() + rows);
}

// The echoed 8 has already put the cursor on the previous cell; the blank
// erases it and the cursor goes back, so the next key replaces it. At cell 1
// there is no previous cell: the index falls to 0, the low tone sounds, and
// the step that follows brings it back to 1.
void EraseBack() {
  --RunState.EditColumn;
  Console::Write(' ');
  if (RunState.EditColumn >= 1) MoveCursorBy(-1, 0);
  --RunState.EditColumn;
  if (RunState.EditColumn < 0) {
    RunState.EditColumn = 0;
    Beep(ClampTone);
  }
}

// Whatever an earlier, longer line left behind goes, and so does the key
// that ended this one: no ESC ever reaches the screen files.
void BlankToEnd() {
  for (int cell = RunState.EditColumn; cell <= LastCell; ++cell) RunState.LineBuffer[cell] = ' ';
  RunState.EditColumn = LastCell;
}

// The echoed Escape arrow and the line's cells are left as they are; the
// status row loses its bar so that the user sees the text is over.
void EndText() {
  BlankToEnd();
  RunState.LineCount = EscapeMark;
  Console::SetTextColour(Black);
  Console::SetBackground(LightGrey);
  Console::MoveCursor(2, StatusRow);
  Console::Write(std::string(56, ' ') + Glyph::Vertical + std::string(22, ' '));
  // The 79 characters end on column 80 and wrap to row 25.
  MoveCursorBy(78, -1);
}

}  // namespace

void EditLine() {
  ApplyColourChoice();
  Console::SetTextColour(RunState.EditColour);
  Console::SetBackground(Blue);
  MoveCursorBy(TextIndent, 0);
  RunState.EditColumn = 1;

  for (;;) {
    ReadIntoCurrentCell();
    // A full line takes no more characters: the key at cell 65 is refused
    // even when it is one that could end or shorten the line, and so is
    // every further key until one of those comes.
    if (RunState.EditColumn == LastCell) {
      do {
        Beep(RefusalTone);
        ReadIntoCurrentCell();
      } while (!EndsOrErases(CurrentCell()));
    }

    const char code = CurrentCell();
    Console::Write(code);
    if (code == Backspace) {
      EraseBack();
    } else if (code == Enter) {
      BlankToEnd();
    } else if (code == Escape) {
      EndText();
    }

    if (RunState.EditColumn == LastCell) return;
    ++RunState.EditColumn;
  }
}

}  // namespace LineEditor
