// Keys as a PC keyboard gives them, typed at the built program in a pty:
// Alt and the modified cursor and function keys reach the questions and the
// screen files by their PC codes, never as an Escape and a character.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/reliability_support.h"

namespace e2e {
namespace {

using namespace reliability;

// Each key in the forms terminals send it, and the two codes it must leave
// in a line of the .BBS file.
struct ModifiedKey {
  const char* name;
  std::string bytes;
  std::string codes;
};

const ModifiedKey ModifiedKeys[] = {
    {"CtrlRightXterm", "\x1b[1;5C", std::string("\0t", 2)},
    {"CtrlRightRxvt", "\x1bOc", std::string("\0t", 2)},
    {"ShiftF1Xterm", "\x1b[1;2P", std::string("\0T", 2)},
    {"ShiftF1Rxvt", "\x1b[23$", std::string("\0\x87", 2)},  // rxvt's Shift+F1 is its F11: Shift+F11 here
    {"Alt1", "\x1b" "1", std::string("\0x", 2)},
    {"Alt1Protocol", "\x1b[49;3u", std::string("\0x", 2)},
};

TEST(PcKeys, AltDigitAtTheFirstQuestionLeavesTheRunGoing) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send("\x1b" "2");
  // Alt+2 is no answer: the question still waits, and the next key answers it.
  s.Pump(200ms);
  ASSERT_FALSE(s.Exited()) << s.Dump();
  ASSERT_TRUE(TextShown(s, QuestionColumn, 5, AskTarget) && CursorAt(s, TargetEcho, 5)) << s.Dump();
  s.Send("3");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, "3"));
}

TEST(PcKeys, ModifiedKeysLandInTheLineByTheirPcCodes) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  std::string typed = "<", expected = "<";
  for (const ModifiedKey& key : ModifiedKeys) {
    typed += key.bytes + "|";
    expected += key.codes + "|";
  }
  typed += ">";
  expected += ">";
  s.Send(typed);
  const int column = TextColumn + static_cast<int>(expected.size());
  ASSERT_TRUE(Await(s, [&] { return CursorAt(s, column, TextRow(1)); }, "the echo of the line")) << s.Dump();
  ASSERT_TRUE(EndLine(s, 1));
  s.Send("\x1b[27u");
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  const std::string bbs = ReadFileBytes(work / "WELCOME2.BBS").value_or("");
  EXPECT_NE(bbs.find(expected), std::string::npos) << "the .BBS file:\n" << HexDump(bbs);
}

}  // namespace
}  // namespace e2e
