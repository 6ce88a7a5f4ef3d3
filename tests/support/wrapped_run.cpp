#include "tests/support/wrapped_run.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace e2e {

namespace {

// Runs its arguments and writes how they ended to $MODES/status.
constexpr const char* StatusOf =
    "my $r = system { $ARGV[0] } @ARGV; open(my $f, '>', \"$ENV{MODES}/status\") or die;"
    "if ($r == -1) { print $f \"failed\\n\" } elsif ($? & 127) { printf $f \"signal %d\\n\", $? & 127 }"
    "else { printf $f \"exit %d\\n\", $? >> 8 }";

}  // namespace

WrappedRun::Options WrappedRun::In(std::string workingDirectory, std::optional<std::string> fakeTime) {
  Options options;
  options.workingDirectory = std::move(workingDirectory);
  options.fakeTime = std::move(fakeTime);
  return options;
}

WrappedRun::WrappedRun(const Options& options) {
  std::string script;
  if (!options.prelude.empty()) script += "{ " + options.prelude + "; } || exit 99\n";
  script +=
      "stty -g >\"$MODES/before\" || exit 98\n"
      "perl -e \"$STATUS_OF\" \"$VANTREL\"\n"
      "stty -g >\"$MODES/after\"\n";
  PtySession::Options session;
  session.argv = options.launcher;
  for (const char* word : {"/bin/sh", "-c"}) session.argv.push_back(word);
  session.argv.push_back(script);
  session.env = options.env;
  session.env.insert({{"VANTREL", VANTREL_BINARY}, {"MODES", modes_.Path()}, {"STATUS_OF", StatusOf}});
  session.workingDirectory = options.workingDirectory;
  session.columns = options.columns;
  session.rows = options.rows;
  session.term = options.term;
  session.fakeTime = options.fakeTime;
  session_ = std::make_unique<PtySession>(session);
}

std::optional<ExitStatus> WrappedRun::End(std::chrono::milliseconds limit) {
  auto shell = S().WaitForExit(limit);
  if (!shell) return std::nullopt;
  const std::string record = ReadFileBytes(modes_ / "status").value_or("");
  ExitStatus end;
  int number = 0;
  if (std::sscanf(record.c_str(), "exit %d", &number) == 1) {
    end.code = number;
  } else if (std::sscanf(record.c_str(), "signal %d", &number) == 1) {
    end.signalled = true;
    end.signal = number;
  } else if (record.starts_with("failed")) {
    end.notRun = "the program failed to start";
  } else {
    end.notRun = "the program never ran: the shell's " + shell->Describe();
  }
  return end;
}

std::optional<int> WrappedRun::ExitCode(std::chrono::milliseconds limit) {
  const auto end = End(limit);
  if (!end || !end->notRun.empty() || end->signalled) return std::nullopt;
  return end->code;
}

::testing::AssertionResult WrappedRun::ModesRestored() const {
  auto before = ReadFileBytes(modes_ / "before");
  auto after = ReadFileBytes(modes_ / "after");
  if (!before || !after || before->empty())
    return ::testing::AssertionFailure() << "the terminal modes were not recorded";
  if (*before == *after) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal modes before: " << *before << "after:  " << *after;
}

}  // namespace e2e
