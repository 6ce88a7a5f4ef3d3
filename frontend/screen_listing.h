// What the command line prints of the screens in the current folder:
// one screen's newest text (--text), and the screens there are (--list).
#pragma once

#include <string>
#include <vector>

namespace ScreenListing {

// The newest screen's lines as UTF-8, one a line, trailing blanks dropped,
// so that batch mode given them back makes the same screen. The exit code:
// 0, or the reader's when the screen cannot be taken (with one line on
// standard error).
// With `choices`, a first line gives the screen's colour and clear choice
// as the options that keep them ("--colour=4 --no-clear"), for a script to
// hand to --batch.
int PrintText(const std::string& baseName, bool choices = false);

// One line for each screen of the folder: its name, which of its three
// files are there, the date stamp and the number of screens of its .BBS,
// and the first words of its newest text. Exit code 0; or, where two names
// of one file stand side by side, nothing listed and the form's 5.
int PrintList();

// The FILEs of --show, where a screen's name ("5", "N", "WELCOME5",
// "sfnwsltr") stands for each of its files that is there, in `folder` (or
// the current one when empty), in whatever case the folder spells it.
// Other operands are kept as they are. Two names side by side that a DOS
// board takes for one file give no files and the problem, naming both.
//
// A FILE given alone (no folder in its name) that is not where it was
// looked for is named with where that was and, when the board's folder
// holds it, how to name it ("the board's folder /srv/bbs/display has it:
// say --show 3").
struct Looked {
  std::string here;   // the -C folder looked in; empty: the current one
  std::string board;  // the config file's folder, where the board's screens are
  std::string command = "--show";  // the option to name it with
};
struct Operands {
  std::vector<std::string> files;
  std::vector<std::string> pictures;  // each file's picture when no -o names one
  std::vector<std::string> missing;   // each file's "not in the current folder…", or empty
  std::string problem;
};
Operands ShowOperands(const std::vector<std::string>& operands, const std::string& folder,
                      const Looked& looked = {});
// Whether an operand is a FILE alone that is not in the current folder.
bool IsMissingHere(const std::string& operand);
// Whether an operand is such a name.
bool IsScreenName(const std::string& operand);

}  // namespace ScreenListing
