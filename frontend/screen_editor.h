// The screen editor: an existing screen's newest text opened in the form's
// picture, edited with the cursor keys in its 15 × 64 area, and saved over
// its three files at once. The screen is locked for the whole edit against
// the form, batch runs and other edits.
#pragma once

#include <string>

#include "frontend/board.h"

namespace ScreenEditor {

// How long the keys must stop before the status bar's figures follow them:
// a typed character then costs the terminal no more than the form's does,
// and keys typed in a run update the bar once, when they stop.
inline constexpr int StatusIdleMs = 40;

// Why a screen cannot be edited, for standard error, and the exit code.
struct Refusal {
  std::string message;  // empty: the screen is open and locked
  int exitCode = 0;
};

// Locks the screen's files in the current folder and reads them, before
// the terminal is taken; a save writes the board's names and its year.
Refusal Open(const std::string& baseName, const Board& board);

// The edit on the console, for the screen Open took, up to the exit screen
// when the user leaves; gives the exit code, 0.
int Run();

}  // namespace ScreenEditor
