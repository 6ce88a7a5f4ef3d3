// The program's one straight flow.
#pragma once

#include "frontend/run_state.h"

namespace ProgramDriver {

// The form, from the first question to the exit screen; gives the exit
// code, 0. A run-time error stop or the break ends the program inside.
int Run();
// Shows the thanks screen and gives the terminal back; gives 0.
int ShowExitScreen();

}  // namespace ProgramDriver
