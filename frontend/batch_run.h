// A batch run: the answers from the command line, the lines from standard
// input, and the program's one flow on the headless console, which plays
// them as the keys an interactive run would read and shows nothing. The
// files are those of that interactive run, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/board.h"
#include "frontend/run_state.h"
#include "platform/batch_input.h"
#include "platform/console.h"

namespace BatchRun {

// What the command line answers in place of the dialog's questions.
struct Answers {
  char screen = '2';   // the first question's key: "2" … "9" or N
  char colour = '0';   // "0" … "5"
  bool clear = false;  // the clear-screen question's Y
  // What to do with an existing screen: Overwrite or Append; without it an
  // existing .BBS file stops the run before anything is touched.
  std::optional<::WriteMode> mode;
  bool wrap = false;  // lines longer than the editor's are broken, not refused
  bool cp437 = false;     // standard input is code page 437, not UTF-8
  bool translit = false;  // a character code page 437 lacks becomes the nearest it has
};

// The keys that give these answers and type these lines (code page 437,
// at most 15 of at most 64 characters): each line but the last ended by
// Enter and the last by Escape, or all fifteen by Enter; no lines type one
// empty line ended by Escape.
std::string KeyScript(const Answers& answers, const std::vector<std::string>& lines);

// Standard input's lines for these answers, checked whole: empty
// `refused` when they can be taken, else every fault has been said on
// standard error, one a line, and `refused` is ExitCode::Usage; nothing is
// touched.
BatchInput::Lines ReadInput(const Answers& answers, int& refused);

// Reads and checks standard input and plays it on a console of its own
// through the driver's Run, in the current directory without a terminal;
// gives the run's exit code. Input that cannot be taken, or an existing
// screen without a mode, is refused with ExitCode::Usage and one line on
// standard error, touching nothing. A run-time error stop ends the program
// inside, as it ends the form.
int Run(const Answers& answers, const Board& board);

}  // namespace BatchRun
