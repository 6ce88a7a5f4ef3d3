// The program's one straight flow.
#pragma once

#include "frontend/board.h"
#include "frontend/run_state.h"

namespace ProgramDriver {

// The form for this board, from the first question to the exit screen;
// gives the exit code, 0. A run-time error stop leaves it on its way to
// main; the break ends the program inside.
int Run(const Board& board);
// Shows the thanks screen and gives the terminal back; gives 0.
int ShowExitScreen();

}  // namespace ProgramDriver
