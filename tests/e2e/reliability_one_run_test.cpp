// One run per screen: a run that writes a screen keeps a second run on the
// same screen from touching its files, and a run killed outright keeps
// nobody out.
#include <csignal>

#include "tests/support/form_driver.h"
#include "tests/support/process_probes.h"
#include "tests/support/screen_files.h"
#include "tests/support/terminal_output.h"

namespace e2e::reliability {
namespace {

Expected::Screen ScreenOf(const ScratchDirectory& work, std::vector<std::string> typed, std::string_view colour) {
  Expected::Screen screen;
  screen.baseName = "WELCOME8";
  screen.date = std::string(FakeDateStamp);
  screen.credit = CreditFromRip(ReadOr(work / "WELCOME8.RIP")).value_or("");
  for (const std::string& text : typed) screen.lines.push_back({Expected::Cells(text), false, std::string(colour)});
  return screen;
}

std::vector<std::string> Contents(const ScratchDirectory& work) {
  std::vector<std::string> bytes;
  for (const std::string& name : work.Entries()) bytes.push_back(name + ": " + HexDump(ReadOr(work / name)));
  return bytes;
}

TEST(OneRunPerScreen, ASecondRunStopsWith5AndTheFirstGoesOnUndisturbed) {
  ScratchDirectory work;
  PtySession first(ProgramOptions(work.Path()));
  ASSERT_TRUE(AnswerSetup(first, '8', std::nullopt, '1', 'N'));
  ASSERT_TRUE(AwaitEditor(first));
  ASSERT_TRUE(TypeLine(first, "the first run's line", 1));
  ASSERT_TRUE(EndLine(first, 1));
  const std::vector<std::string> before = Contents(work);

  // The second run finds the screen the first has made, and answers that it
  // would overwrite it; then again to append to it.
  for (char answer : {'O', 'A'}) {
    SCOPED_TRACE(answer);
    PtySession second(ProgramOptions(work.Path()));
    ASSERT_TRUE(AnswerSetup(second, '8', answer, '3', 'Y'));
    auto end = second.WaitForExit();
    ASSERT_TRUE(end.has_value()) << second.Dump();
    EXPECT_EQ(end->Describe(), "exit code 5");
    EXPECT_TRUE(RuntimeErrorShown(second, 5)) << second.Dump();
    EXPECT_TRUE(PromptBelowTheForm(second, "vantrel: WELCOME8: another vantrel is writing this screen"));
    EXPECT_TRUE(TerminalGivenBack(second.RawOutput()));
    EXPECT_EQ(Contents(work), before) << "the second run touched the files";
  }

  ASSERT_TRUE(TypeLine(first, "and its last", 2));
  first.Send(Escape);
  auto end = first.WaitForExit();
  ASSERT_TRUE(end.has_value()) << first.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  Expected::Screen screen = ScreenOf(work, {"the first run's line", "and its last"}, "36" /* light cyan */);
  screen.lines.back().endedByEscape = true;
  EXPECT_TRUE(FilesHold(work, screen, true));
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"WELCOME8.BBS", "WELCOME8.CLR", "WELCOME8.RIP"}));
}

// The system lets the lock go with the process, however it ends.
TEST(OneRunPerScreen, ARunKilledWhileWritingLeavesNoLockBehind) {
  ScratchDirectory work;
  {
    PtySession killed(ProgramOptions(work.Path()));
    ASSERT_TRUE(AnswerSetup(killed, '8', std::nullopt, '1', 'N'));
    ASSERT_TRUE(AwaitEditor(killed));
    auto program = ProgramIn(killed);
    ASSERT_TRUE(program.has_value());
    ASSERT_TRUE(AwaitIdle(killed, *program, "in the editor"));
    ::kill(*program, SIGKILL);
    auto end = killed.WaitForExit();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->signalled && end->signal == SIGKILL) << end->Describe();
  }

  PtySession next(ProgramOptions(work.Path()));
  ASSERT_TRUE(AnswerSetup(next, '8', 'O', '2', 'N'));
  ASSERT_TRUE(AwaitEditor(next));
  next.Send(Escape);
  auto end = next.WaitForExit();
  ASSERT_TRUE(end.has_value()) << next.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  Expected::Screen screen = ScreenOf(work, {""}, "31" /* light red */);
  screen.lines.back().endedByEscape = true;
  EXPECT_TRUE(FilesHold(work, screen, true));
}

}  // namespace
}  // namespace e2e::reliability
