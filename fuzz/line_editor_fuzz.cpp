// One EditLine on the headless console, fed arbitrary key codes.
//
// Input: the colour choice, the cursor's column and row at entry, the line
// count, a byte that fills the line buffer beforehand (as an earlier, longer
// line leaves it), then the key codes. Two Enters follow them, which end any
// line: a full one refuses the first.
//
// After EditLine returns, the line must be what the editor's rules
// (tests/support/editor_rules.h, which the reliability tests hold typed
// runs against too) keep of the keys, padded with blanks to cell 65;
// EditColumn 65; the tones those rules sound, in order; no ESC, CR or BS in
// any cell; the colours and the cursor where the rules leave them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/line_editor.h"
#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "tests/support/editor_rules.h"

namespace {

[[noreturn]] void Fail(const char* what, int detail = 0) {
  std::fprintf(stderr, "invariant broken: %s (%d)\n", what, detail);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const char choice = static_cast<char>('0' + data[0] % 6);
  const int column = 1 + data[1] % Console::Columns;
  const int row = 1 + data[2] % Console::Rows;
  const std::int16_t lineCount = static_cast<std::int16_t>(1 + data[3] % 15);
  const char leftover = static_cast<char>(data[4]);
  std::vector<int> keys(data + 5, data + size);
  keys.push_back(13);
  keys.push_back(13);

  HeadlessConsole console;
  for (int key : keys) console.Press(key);
  // Each input starts from a fresh record, as the program does.
  RunState = RunStateRecord{};
  RunState.ColourChoice = choice;
  RunState.LineCount = lineCount;
  RunState.LineBuffer.Fill(leftover);
  RunState.EditColumn = static_cast<std::int16_t>(data[4] % 66);
  Console::MoveCursor(column, row);

  const e2e::EditedLine want = e2e::EditByRules(keys);
  if (!want.ended) Fail("two Enters did not end the line");
  try {
    LineEditor::EditLine();
  } catch (const HeadlessConsole::KeysRanOut&) {
    Fail("EditLine asked for a key after the line had ended");
  }

  // The line.
  if (RunState.EditColumn != 65) Fail("EditColumn is not 65", RunState.EditColumn);
  for (int cell = 1; cell <= 65; ++cell) {
    const char c = RunState.LineBuffer[cell];
    if (c == '\x1b' || c == '\r' || c == '\b') Fail("a cell holds ESC, CR or BS", cell);
    const std::size_t index = static_cast<std::size_t>(cell - 1);
    const char expected = index < want.kept.size() ? want.kept[index] : ' ';
    if (c != expected) Fail("a cell differs from the rules", cell);
  }
  if (RunState.LineBuffer[65] != ' ') Fail("cell 65 is not blank");
  if (console.keys.size() != keys.size() - want.keysRead) Fail("keys read past the end of the line");
  if (console.tones != want.tones) Fail("the tones differ from the rules", static_cast<int>(console.tones.size()));

  // Colours and the cursor.
  if (RunState.EditColour != 10 + (choice - '0')) Fail("EditColour is not the colour chosen", RunState.EditColour);
  static const char* const AnsiCodes[] = {"32", "36", "31", "35", "33", "37"};
  if (RunState.AnsiColourCode != AnsiCodes[choice - '0']) Fail("AnsiColourCode is not the colour chosen");
  const Console::Screen& screen = Console::Model();
  if (screen.column < 1 || screen.column > Console::Columns || screen.row < 1 || screen.row > Console::Rows) {
    Fail("the cursor left the screen");
  }
  if (want.escape) {
    if (RunState.LineCount != EscapeMark) Fail("Escape did not set the Escape mark", RunState.LineCount);
    if (screen.column != 79 || screen.row != 24) Fail("after Escape the cursor is not at column 79 of row 24");
    if (screen.colour != 0 || screen.background != 7) Fail("after Escape the colours are not 0 on 7");
  } else {
    if (RunState.LineCount != lineCount) Fail("Enter changed the line count", RunState.LineCount);
    if (screen.column != 1) Fail("after Enter the cursor is not at column 1", screen.column);
    if (screen.colour != RunState.EditColour || screen.background != 1) Fail("after Enter the colours changed");
  }
  return 0;
}
