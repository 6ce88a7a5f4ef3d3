// The terminal backend of the console: raw mode over termios, terminfo for
// what the terminal can do and which strings its keys send, the screen
// writer to mirror the model and the key decoder to read keys.
#pragma once

#include "platform/console.h"

namespace Terminal {

// Takes over the controlling terminal on standard input and output and
// returns the backend that drives it. Without a terminal it says so on
// standard error and ends the program with exit code 1.
Console::Backend& Open();

}  // namespace Terminal
