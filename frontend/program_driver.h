// The program's one straight flow.
#pragma once

#include "frontend/run_state.h"

namespace ProgramDriver {

// The program's entry; ends inside ShowExitScreen or in a stop.
[[noreturn]] void Run();
// Shows the thanks screen and ends the program with exit code 0.
[[noreturn]] void ShowExitScreen();

}  // namespace ProgramDriver
