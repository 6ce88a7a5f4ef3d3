#include "platform/console.h"

#include "platform/exit_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Console {
namespace {

Screen model;
Backend* backend = nullptr;
// A Wait has passed and whether Ctrl-C came during it is still to be asked.
bool waited = false;

// Ctrl-Break: what was typed ahead is dropped and the stop shows ^C.
[[noreturn]] void BreakOff() {
  waited = false;
  backend->DiscardKeys();
  Write("^C");
  EndProgram(ExitCode::Break);
}

// The tone of a refused character goes out with the next picture or wait.
// withinMs: the time a key may take, or -1 for as long as it takes.
int ReadKey(bool toneForRefused, int withinMs = -1) {
  backend->Present(model);
  for (;;) {
    const int key = withinMs < 0 ? backend->ReadKey() : backend->ReadKeyWithin(withinMs);
    if (key == BreakKey) BreakOff();
    if (key != RefusedKey) return key;
    if (toneForRefused) backend->Bell();
  }
}

void BlankRow(int row) {
  for (Cell& cell : model.cells.at(static_cast<std::size_t>(row - 1))) {
    cell = Cell{' ', model.colour, model.background, model.blink};
  }
}

void LineDown() {
  if (model.row < Rows) {
    ++model.row;
    return;
  }
  // Off the bottom: the screen scrolls up and row 25 comes in blank.
  for (int row = 1; row < Rows; ++row) {
    model.cells.at(static_cast<std::size_t>(row - 1)) = model.cells.at(static_cast<std::size_t>(row));
  }
  BlankRow(Rows);
}

// A glyph in the cell under the cursor, which moves one right (wrapping,
// and scrolling off the bottom, as any glyph does).
void PutGlyph(char byte) {
  model.At(model.column, model.row) = Cell{byte, model.colour, model.background, model.blink};
  if (++model.column > Columns) {
    model.column = 1;
    LineDown();
  }
}

// A break pressed while the program waited takes effect here, at the
// first write after the wait.
void TakeBreakAfterWait() {
  if (waited) {
    waited = false;
    if (backend != nullptr && backend->BreakPressed()) BreakOff();
  }
}

void PutByte(char byte) {
  TakeBreakAfterWait();
  switch (byte) {
    case '\a':
      if (backend != nullptr) backend->Bell();
      return;
    case '\b':
      if (model.column > 1) --model.column;
      return;
    case '\r':
      model.column = 1;
      return;
    case '\n':
      LineDown();
      return;
    default:
      PutGlyph(byte);
  }
}

}  // namespace

void UseBackend(Backend* newBackend) { backend = newBackend; }
Backend* CurrentBackend() { return backend; }

const Screen& Model() { return model; }

void Reset() {
  waited = false;
  model = Screen{};
  model.colour = 7;
  model.background = 0;
  ClearScreen();
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > Columns || row < 1 || row > Rows) return;
  model.column = column;
  model.row = row;
}

int CursorColumn() { return model.column; }
int CursorRow() { return model.row; }

void SetTextColour(int colour) {
  const unsigned value = static_cast<unsigned>(colour);
  model.colour = static_cast<std::uint8_t>(value % 16);
  model.blink = value >= 16;
}

void SetBackground(int colour) { model.background = static_cast<std::uint8_t>(static_cast<unsigned>(colour) % 8); }

void ClearScreen() {
  for (int row = 1; row <= Rows; ++row) BlankRow(row);
  model.column = 1;
  model.row = 1;
}

int ReadKeyCode() { return ReadKey(true); }

int ReadKeyCodeSilently() { return ReadKey(false); }

int ReadKeyCodeWithin(int milliseconds) { return ReadKey(true, std::max(milliseconds, 0)); }

void StartTone(int hertz) {
  if (hertz > 18) backend->Tone(hertz);
}

// The terminal bell is a click, not a held tone: there is nothing to stop.
void StopTone() {}

void Wait(int milliseconds) {
  backend->Present(model);
  if (milliseconds > 0) backend->Sleep(milliseconds);
  waited = true;
}

void Write(std::string_view bytes) {
  for (char byte : bytes) PutByte(byte);
}

void Write(char byte) { PutByte(byte); }

void WriteInteger(long value) { Write(std::to_string(value)); }

void WriteGlyphs(std::string_view bytes) {
  TakeBreakAfterWait();
  for (char byte : bytes) PutGlyph(byte);
}

void EndLine() { Write("\r\n"); }

int Finish(int exitCode) {
  if (backend != nullptr) backend->End(model, exitCode, {}, {});
  return exitCode;
}

void EndProgram(int exitCode, std::string_view message, std::string_view reason) {
  if (backend != nullptr) {
    backend->End(model, exitCode, message, reason);
  } else {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
    std::fwrite(reason.data(), 1, reason.size(), stderr);
  }
  Exit(exitCode);
}

void Exit(int exitCode) { std::exit(exitCode); }

}  // namespace Console
