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
int PrintText(const std::string& baseName);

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
struct Operands {
  std::vector<std::string> files;
  std::string problem;
};
Operands ShowOperands(const std::vector<std::string>& operands, const std::string& folder);
// Whether an operand is such a name.
bool IsScreenName(const std::string& operand);

}  // namespace ScreenListing
