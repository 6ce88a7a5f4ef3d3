// A console backend without a terminal: keys come from a script, nothing is
// shown, and the model can be read back directly.
//
// It is the backend of a batch run, where the script holds the answers and
// the lines from standard input and the end really ends the process, and of
// the tests of every component above the platform, where the end is an
// exception the test catches.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

class HeadlessConsole : public Console::Backend {
 public:
  // What End does: throw Ended (tests), or write the message to standard
  // output and the reason to standard error (a batch run).
  enum class Ending { Throw, Write };

  // Thrown where the program would end, with Ending::Throw.
  struct Ended {
    int exitCode;
    std::string message;
    std::string reason;
  };
  // Thrown when the program asks for a key the script does not have.
  struct KeysRanOut {};

  // Installs this backend and blanks the model.
  explicit HeadlessConsole(Ending ending = Ending::Throw);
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
  int timedOutReads = 0;  // ReadKeyWithin calls that found no key

  void Present(const Console::Screen&) override { ++presents; }
  int ReadKey() override;
  // Keys typed together: the next key of the script at once, and NoKey
  // only when the script has none left (the keys have stopped coming).
  int ReadKeyWithin(int milliseconds) override;
  void DiscardKeys() override { keys.clear(); }
  void Bell() override { ++bells; }
  void Tone(int hertz) override { tones.push_back(hertz); }
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  // A break among the keys not yet read counts as pressed during the wait.
  bool BreakPressed() override;
  void End(const Console::Screen&, int exitCode, std::string_view message, std::string_view reason) override;

 private:
  Ending ending_;
  Console::Backend* previous_;
};
