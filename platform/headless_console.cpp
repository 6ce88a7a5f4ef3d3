#include "platform/headless_console.h"

#include <cstdio>

HeadlessConsole::HeadlessConsole(Ending ending) : ending_(ending), previous_(Console::CurrentBackend()) {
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

int HeadlessConsole::ReadKeyWithin(int) {
  if (!keys.empty()) return ReadKey();
  ++timedOutReads;
  return Console::NoKey;
}

bool HeadlessConsole::BreakPressed() {
  for (int key : keys) {
    if (key == Console::BreakKey) return true;
  }
  return false;
}

// There is no terminal to give back: the message (the run-time error line,
// if any) goes to standard output and the reason (the file and why) to
// standard error, as on every other way out.
void HeadlessConsole::End(const Console::Screen&, int exitCode, std::string_view message,
                          std::string_view reason) {
  if (ending_ == Ending::Throw) throw Ended{exitCode, std::string(message), std::string(reason)};
  if (!message.empty()) std::fwrite(message.data(), 1, message.size(), stdout);
  std::fflush(stdout);
  if (!reason.empty()) std::fwrite(reason.data(), 1, reason.size(), stderr);
}
