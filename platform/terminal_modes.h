// The terminal's line modes: raw for the program, given back as they were
// found. Two ways back: after the output has drained (the normal way out),
// or at once (a terminal that takes no more output, or has gone).
#pragma once

#include <termios.h>

#include <string_view>

namespace TerminalModes {

class Modes {
 public:
  explicit Modes(int fd) : fd_(fd) {}

  // Keeps the modes as found, to give back.
  void Save();

  // Raw mode as cfmakeraw sets it, but the character size and parity are
  // left as the line has them: keys come byte by byte without echo, Ctrl-C,
  // Ctrl-Z, Ctrl-\ and Ctrl-S/Ctrl-Q arrive as bytes, CR stays CR, and
  // output goes out untranslated (the writer moves the cursor itself).
  // Entered again after a stop, when the shell may have changed them.
  void EnterRaw();

  bool Raw() const { return raw_; }

  // After the output drains; interrupted while it drains (a stalled
  // terminal and a signal), at once instead. Keys typed or pasted but never
  // read are dropped, not left for the shell to run as a command line.
  void GiveBack();

  // Ends a terminal that takes no output: the modes at once, the keys never
  // read dropped, and the closing bytes offered without waiting; whatever
  // the terminal does not take is let go.
  void Abandon(int outputFd, std::string_view closing);

  // The terminal has gone: the modes at once, nothing read or written.
  void HangUp();

 private:
  int fd_;
  termios saved_{};
  bool raw_ = false;
};

}  // namespace TerminalModes
