// What happens before the program takes the terminal: the command line and
// the config file are read and checked, --help and --version are answered,
// the run's names and folder are set, and the mode the command line gives
// is settled with what it needs (the files --show and --render stand for).
// A refusal says so in one line on standard error and touches nothing; the
// program then ends with its code, from main.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/board.h"
#include "frontend/command_line.h"

namespace StartUp {

// What the program does, one function of main's for each.
enum class Mode { Form, Batch, Replace, Edit, Text, List, Show, Render };

struct Start {
  // Set when the program's work is already done (--help, --version) or
  // refused: the exit code main ends with.
  std::optional<int> ended;
  Mode mode = Mode::Form;
  CommandLine::Options options;
  Board board;  // for the form, the batch run and the editor
  std::vector<std::string> files;  // --show's and --render's, names resolved
  std::vector<std::string> pictures;  // each file's picture when no -o names one
  std::vector<std::string> missing;   // each file's "not in the current folder…", or empty
};

Start Prepare(int argc, char* argv[]);

}  // namespace StartUp
