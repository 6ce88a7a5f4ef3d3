// The built program run through a shell in a pseudo-terminal, the shell
// recording around it what a person at the terminal would want to know:
// the terminal's modes before and after the run, and how the program
// itself ended as its parent saw it (an exit code, or the signal that
// killed it; a shell's $? cannot tell 143 from SIGTERM).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty_session.h"

namespace e2e {

class WrappedRun {
 public:
  struct Options {
    std::string workingDirectory;
    // Shell commands before the modes are taken; a failure there ends the
    // shell with 99.
    std::string prelude;
    // The shell itself runs under these, e.g. {"unshare", "-m"}.
    std::vector<std::string> launcher;
    // When set ("YYYY-MM-DD hh:mm:ss"), everything runs on a fake clock
    // that starts there.
    std::optional<std::string> fakeTime;
    std::map<std::string, std::string> env;  // added to the shell's environment
    std::string term = "xterm-256color";
    int columns = 80;
    int rows = 25;
  };

  static Options In(std::string workingDirectory, std::optional<std::string> fakeTime = std::nullopt);

  explicit WrappedRun(const Options& options);

  PtySession& S() { return *session_; }

  // How the program itself ended, as its parent saw it, once the shell is
  // done (notRun says so when it could not be started or the shell ended
  // before it ran). Nothing if the shell still runs after limit.
  std::optional<ExitStatus> End(std::chrono::milliseconds limit = 20s);

  // The program's exit code, once the shell is done; nothing if it did not
  // end by exiting.
  std::optional<int> ExitCode(std::chrono::milliseconds limit = 20s);

  // The terminal's modes after the program as they were before it.
  ::testing::AssertionResult ModesRestored() const;

 private:
  ScratchDirectory modes_;
  std::unique_ptr<PtySession> session_;
};

}  // namespace e2e
