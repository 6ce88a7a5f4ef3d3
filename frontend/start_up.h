// What happens before the program takes the terminal: the command line and
// the config file are read and checked, --help, --version, --show, --text
// and --list are answered, the screen of --edit is locked and read, and the
// run's names and folder are set. Any refusal ends the
// program here, with nothing touched.
#pragma once

#include "frontend/command_line.h"

namespace StartUp {

// Returns the settled options when a run should follow (the full-screen
// one, or with --batch the batch run); otherwise ends the process: 0 after
// --help or --version, the --show outcome, UsageExitCode or ConfigExitCode
// with one message on standard error.
CommandLine::Options Prepare(int argc, char* argv[]);

}  // namespace StartUp
