// The signals the terminal backend takes, through a self-pipe: the handler
// only writes the signal's number into a pipe, and the backend reads it
// where it waits (beside the keyboard) or where a write was cut short. So
// nothing but write() ever runs inside a handler.
#pragma once

#include <vector>

namespace TerminalSignals {

// Installs the handlers. An ending signal interrupts a write() that a
// stalled terminal keeps waiting, so that it can be acted on there too; the
// picture's signals (SIGWINCH, SIGCONT) restart what they cut. SIGPIPE is
// ignored: a write to a closed terminal fails with EPIPE instead. Without a
// pipe the program cannot run: it says so and ends with exit code 1.
void Catch();

// The pipe's end to poll for POLLIN.
int Fd();

// The signals noted since the last call, in the order they came.
std::vector<int> Take();

// Whether the signal only asks for the picture to be looked after (a resize,
// a continue after a stop); every other one taken ends the program.
bool ForThePicture(int signal);

}  // namespace TerminalSignals
