// A console backend without a terminal: keys come from a script, the model
// is read back directly, and the end of the program is an exception the
// caller catches. Used by the tests of every component above the platform.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

class HeadlessConsole : public Console::Backend {
 public:
  // Thrown where the program would end.
  struct Ended {
    int exitCode;
    std::string message;
    std::string reason;
  };
  // Thrown when the program asks for a key the script does not have.
  struct KeysRanOut {};

  // Installs this backend and blanks the model.
  HeadlessConsole();
  ~HeadlessConsole() override;

  void Type(std::string_view bytes);  // each byte one key code
  void Press(int keyCode) { keys.push_back(keyCode); }
  void PressExtended(int scanCode) {
    keys.push_back(0);
    keys.push_back(scanCode);
  }

  std::deque<int> keys;
  std::vector<int> tones;  // every StartTone, in order
  int bells = 0;
  int presents = 0;
  std::vector<int> sleeps;

  void Present(const Console::Screen&) override { ++presents; }
  int ReadKey() override;
  void DiscardKeys() override { keys.clear(); }
  void Bell() override { ++bells; }
  void Tone(int hertz) override { tones.push_back(hertz); }
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  [[noreturn]] void End(const Console::Screen&, int exitCode, std::string_view message,
                        std::string_view reason) override;

 private:
  Console::Backend* previous_;
};

// The text on row `row` of the model from `column` on, `length` glyphs.
std::string ScreenText(int column, int row, int length);
