// Keys as a PC keyboard gives them, typed at the built program in a pty:
// Alt and the modified cursor and function keys reach the questions and the
// screen files by their PC codes, never as an Escape and a character.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/byte_comparison.h"
#include "tests/support/form_driver.h"
#include "tests/support/terminal_output.h"

namespace e2e {
namespace {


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

// ---------------------------------------------------------------------------
// The keyboard protocol, asked for at start: pushed where the terminal
// answers, popped on every way out; never waited for.

struct WayOut {
  const char* name;
  std::string keys;  // typed at the first question; empty: SIGTERM
  std::string end;
};

const WayOut WaysOut[] = {
    {"EscapeToTheExitScreen", "\x1b[27u", "exit code 0"},
    {"Break", "\x1b[99;5u", "exit code 255"},
    {"Terminated", "", "exit code 143"},
};

class KeyboardProtocol : public ::testing::TestWithParam<WayOut> {};

TEST_P(KeyboardProtocol, PushedWhereAnsweredAndPoppedOnTheWayOut) {
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.keyboardProtocol = true;
  PtySession s(options);
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  ASSERT_TRUE(Await(s, [&] { return s.Terminal().KeyboardFlags() == std::vector<int>{1}; }, "flag 1 pushed"));
  EXPECT_EQ(s.Terminal().KeyboardQueries(), 1);
  // The question was painted before the query went out.
  EXPECT_LT(s.RawOutput().find(AskTarget), s.RawOutput().find("\x1b[?u")) << HexDump(s.RawOutput());
  if (GetParam().keys.empty()) {
    s.Signal(SIGTERM);
  } else {
    s.Send(GetParam().keys);
  }
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), GetParam().end);
  EXPECT_EQ(s.Terminal().KeyboardFlags(), std::vector<int>{}) << "the flags are left on the terminal";
  EXPECT_TRUE(OnlyMeantBytes(s.RawOutput()));
}

INSTANTIATE_TEST_SUITE_P(WaysOut, KeyboardProtocol, ::testing::ValuesIn(WaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardProtocolAbsent, OnlyTheDeviceAttributesAnsweredNothingIsPushed) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  EXPECT_EQ(s.Terminal().KeyboardQueries(), 1);
  // The legacy Escape still ends the run, after its timeout.
  s.Send("\x1b");
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  EXPECT_TRUE(ExitScreenShown(s)) << s.Dump();
  EXPECT_EQ(s.RawOutput().find("\x1b[>1u"), std::string::npos);
  EXPECT_EQ(s.RawOutput().find("\x1b[<u"), std::string::npos);
}

// ESCDELAY lengthens the Escape timeout for a slow link: an arrow whose
// bytes come 150 ms apart is still an arrow (ignored by the question), not
// an Escape that would end the run.
TEST(EscapeDelay, AKeySplitBySlowLinkStaysOneKey) {
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.env["ESCDELAY"] = "2000";
  PtySession s(options);
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send("\x1b");
  s.Pump(150ms);
  s.Send("[B");
  s.Pump(150ms);
  ASSERT_FALSE(s.Exited()) << s.Dump();
  s.Send("7");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, "7"));
}

// ---------------------------------------------------------------------------
// Silence at the questions, the break in the exit pause, keys while the
// window is too small.

TEST(Questions, ACharacterTheCodePageLacksIsIgnoredWithoutABell) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send("€x\xff");
  s.Send("4");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  EXPECT_EQ(s.Terminal().Bells(), 0);
  EXPECT_EQ(s.RawOutput().find('\a'), std::string::npos);
}

TEST(ExitPause, ABreakDuringItEndsWithCaretCAnd255) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  // Escape, and Ctrl-C right behind it while the exit screen pauses.
  s.Send("\x1b[27u\x03");
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 255");
  // The shell's prompt goes below the form, which scrolls it up a row.
  EXPECT_NE(s.RawOutput().find(ThanksText), std::string::npos);
  EXPECT_TRUE(s.ScreenContains("^Cusing a few milliseconds...")) << s.Dump();
}

TEST(TooSmall, KeysAreDroppedWithTheToneAndTheRunGoesOnWhenItFits) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Resize(70, 20);
  ASSERT_TRUE(Await(s, [&] { return s.RowText(1).starts_with(TooSmallNotice); }, "the notice"));
  const int bells = s.Terminal().Bells();
  // An answer typed blind is not taken, nor an Escape.
  s.Send("5\x1b[27u");
  ASSERT_TRUE(Await(s, [&] { return s.Terminal().Bells() == bells + 2; }, "a tone for each key"));
  ASSERT_FALSE(s.Exited());
  s.Resize(80, 25);
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, " "));
  s.Send("6");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, "6"));
}

TEST(TooSmall, CtrlCStillBreaks) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path(), 60, 20));
  ASSERT_TRUE(Await(s, [&] { return s.RowText(1).starts_with(TooSmallNotice); }, "the notice"));
  s.Send("\x03");
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 255");
}

}  // namespace
}  // namespace e2e
