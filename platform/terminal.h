// The terminal backend of the console: raw mode over termios, terminfo for
// what the terminal can do and which strings its keys send, the screen
// writer to mirror the model and the key decoder to read keys.
//
// The terminal is given back as it was found (its modes, colours, margins,
// keypad and cursor) on every way out: the normal end, the run-time error
// stop, the break, SIGTERM, SIGINT, SIGQUIT, SIGTSTP (each ends the program
// with 128 + the signal), an uncaught exception and exit() from anywhere. On
// a hang-up (SIGHUP, or the terminal failing a read or a write) the program
// ends with 129 and writes nothing more to it. Signals only leave a note in
// a pipe; they are acted on where the program waits, in ReadKey and Sleep.
//
// No alternate screen: the last picture stays in the terminal after the
// end, with the cursor where the program left it.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace Terminal {

// Shown, in the terminal's default colours, while the window is smaller
// than the console; the picture comes back when it grows again.
inline constexpr std::string_view TooSmallNotice = "Please make this window at least 80 x 25.";

// Takes over the controlling terminal on standard input and output and
// gives the backend that drives it. Without a terminal, or with a terminal
// that cannot place its cursor, it gives no backend and the reason, for
// the caller to refuse the run with ExitCode::Failed, touching nothing. A
// terminal type unknown to terminfo is driven as an xterm-like terminal
// with 16 colours.
struct Opening {
  Console::Backend* backend = nullptr;
  std::string refusal;  // why there is no backend
};
Opening Open();

}  // namespace Terminal
