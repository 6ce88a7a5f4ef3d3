#include "platform/headless_console.h"

HeadlessConsole::HeadlessConsole() : previous_(Console::CurrentBackend()) {
  Console::UseBackend(this);
  Console::Reset();
}

HeadlessConsole::~HeadlessConsole() { Console::UseBackend(previous_); }

void HeadlessConsole::Type(std::string_view bytes) {
  for (char byte : bytes) keys.push_back(static_cast<unsigned char>(byte));
}

int HeadlessConsole::ReadKey() {
  if (keys.empty()) throw KeysRanOut{};
  const int key = keys.front();
  keys.pop_front();
  return key;
}

void HeadlessConsole::End(const Console::Screen&, int exitCode, std::string_view message,
                          std::string_view reason) {
  throw Ended{exitCode, std::string(message), std::string(reason)};
}

std::string ScreenText(int column, int row, int length) {
  std::string text;
  for (int col = column; col < column + length; ++col) text += Console::Model().At(col, row).glyph;
  return text;
}
