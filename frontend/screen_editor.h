// The screen editor: an existing screen's newest text opened in the form's
// picture, edited with the cursor keys in its 15 × 64 area, and saved over
// its three files at once. The screen is locked for the whole edit against
// the form, batch runs and other edits.
#pragma once

#include <string>

namespace ScreenEditor {

// Why a screen cannot be edited, for standard error, and the exit code.
struct Refusal {
  std::string message;  // empty: the screen is open and locked
  int exitCode = 0;
};

// Locks the screen's files in the current folder and reads them, before
// the terminal is taken.
Refusal Open(const std::string& baseName);

// The edit on the console, for the screen Open took; ends the program
// (through the exit screen when the user leaves).
[[noreturn]] void Run();

}  // namespace ScreenEditor
