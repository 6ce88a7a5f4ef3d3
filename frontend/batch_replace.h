// --batch --mode=replace: the newest screen of the three files replaced by
// the lines of standard input, as an edit's save replaces it (ScreenSave):
// the earlier screens of an appended file byte for byte, all three files
// at once or none, under the screen's lock. The screen keeps its colour and
// clear choice unless the answers give them, so a script that changes a
// screen's text (--text, sed, --batch) changes nothing else.
#pragma once

#include "frontend/batch_run.h"
#include "frontend/board.h"

namespace BatchReplace {

// What the command line says; a colour or clear choice not given is the
// screen's own (a new screen's: the form's first colour, no clear).
struct Answers {
  BatchRun::Answers run;  // the screen, the input's form; colour and clear unused
  std::optional<char> colour;
  std::optional<bool> clear;
};

// Reads and checks standard input, locks and reads the screen, saves it
// with the board's names and year form; gives
// the exit code: 0 when saved, else after one line on standard error (the
// input's faults, every one: ExitCode::Usage; a .BBS not of this layout:
// ExitCode::NotOurLayout; a screen another run holds, two names of one
// file: the form's 5; a save that failed, every file as it was:
// ExitCode::Unwritten).
int Run(const Answers& answers, const Board& board);

}  // namespace BatchReplace
