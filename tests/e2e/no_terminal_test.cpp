// Started without a terminal the program cannot show its screen: it says
// so in one line on standard error and ends with exit code 1 before it
// touches any file.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/pty_session.h"

namespace e2e {
namespace {

TEST(WithoutATerminal, ReportsOneLineAndExitsWithCode1) {
  ScratchDirectory work;
  DetachedRun run = RunWithoutTerminal({VANTREL_BINARY}, work.Path());

  ASSERT_TRUE(run.status.has_value()) << "the program was still running after the timeout";
  EXPECT_EQ(run.status->Describe(), "exit code 1") << "standard error: " << run.standardError;
  ASSERT_FALSE(run.standardError.empty());
  EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
      << "standard error: " << run.standardError;
  EXPECT_EQ(run.standardError.back(), '\n') << "standard error: " << run.standardError;
  EXPECT_EQ(work.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
