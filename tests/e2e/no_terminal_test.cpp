// Started without a terminal the program cannot show its screen: it says
// so in one line on standard error and ends with exit code 1 before it
// touches any file. A mode that only prints ends with 1 too when its
// standard output cannot take what it prints, and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"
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

// A cron job's `vantrel --text=5 > today.txt` on a full disk must not end
// as if the text were written, nor with a bare status and no reason.
TEST(WithoutATerminal, AModeWhoseStandardOutputFailsSaysSoAndExitsWithCode1) {
  ScratchDirectory work;
  Expected::Screen screen;
  screen.credit = std::string(CreditText);
  screen.lines = {{Expected::Cells("Hello callers"), false, "36"}};
  for (const Expected::Form& form : Expected::Forms)
    WriteFileBytes(work / (std::string("WELCOME2") + form.extension), Expected::File(form, screen));
  // Full blocks, three UTF-8 bytes each, shown three times: more than the
  // output buffer holds, so the write that fails comes before the last
  // flush, which then has nothing left to write.
  std::string blocks;
  for (int row = 0; row < 25; ++row) blocks += std::string(79, '\xDB') + "\r\n";
  WriteFileBytes(work / "BLOCKS.CLR", blocks);
  const std::vector<std::vector<std::string>> printing = {
      {"--help"}, {"--version"}, {"--list"}, {"--text=2"}, {"--show", "WELCOME2.CLR"}, {"--show", "WELCOME2.RIP"},
      {"--show", "BLOCKS.CLR", "BLOCKS.CLR", "BLOCKS.CLR"}};
  DetachedOptions full;
  full.outputPath = "/dev/full";
  for (const std::vector<std::string>& arguments : printing) {
    std::vector<std::string> argv = {VANTREL_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const DetachedRun run = RunWithoutTerminal(argv, work.Path(), full);
    ASSERT_TRUE(run.status.has_value()) << arguments[0];
    EXPECT_EQ(run.status->Describe(), "exit code 1") << arguments.back();
    EXPECT_EQ(run.standardError, "vantrel: standard output: No space left on device\n") << arguments.back();
  }
}

}  // namespace
}  // namespace e2e
