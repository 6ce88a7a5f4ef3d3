// The signals the terminal backend takes, through a self-pipe: the handler
// only writes the signal's number into a pipe, and the backend reads it
// where it waits (beside the keyboard) or where a write was cut short. So
// nothing but write() ever runs inside a handler.
#pragma once

#include <vector>

namespace TerminalSignals {

// Installs the handlers for every signal whose default would end the
// program (but those of a fault in the program itself, SIGKILL and SIGSTOP,
// which cannot be caught, SIGPIPE and SIGXFSZ): each ends it as SIGTERM does,
// the terminal given back. An ending signal interrupts a write() that a
// stalled terminal keeps waiting, so that it can be acted on there too; the
// picture's signals (SIGWINCH, SIGCONT) restart what they cut. SIGPIPE is
// ignored: a write to a closed terminal fails with EPIPE instead, where it
// is made. False, with errno set and nothing caught, when there is no pipe
// to be had: the program cannot run without.
bool Catch();

// The pipe's end to poll for POLLIN.
int Fd();

// The signals noted since the last call, in the order they came.
std::vector<int> Take();

// While one lives, a tick every tenth of a second cuts a write to the
// terminal short, so that the keys and signals that came meanwhile are
// looked at and a stalled terminal never holds the program.
class WriteTicks {
 public:
  WriteTicks();
  ~WriteTicks();
  WriteTicks(const WriteTicks&) = delete;
  WriteTicks& operator=(const WriteTicks&) = delete;
};

}  // namespace TerminalSignals
