// Keys as a PC keyboard gives them, typed at the built program in a pty:
// Alt and the modified cursor and function keys reach the questions and the
// screen files by their PC codes, never as an Escape and a character.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/dos_keys.h"
#include "tests/support/byte_comparison.h"
#include "tests/support/form_driver.h"
#include "tests/support/terminal_output.h"

namespace e2e {
namespace {


namespace Scan = DosKeys::Scan;

// An extended key's two codes, as a line of a screen file holds them.
std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Each key in the forms terminals send it, and the two codes it must leave
// in a line of the .BBS file.
struct ModifiedKey {
  const char* name;
  std::string bytes;
  std::string codes;
};

const ModifiedKey ModifiedKeys[] = {
    {"CtrlRightXterm", "\x1b[1;5C", Extended(Scan::CtrlRight)},
    {"CtrlRightRxvt", "\x1bOc", Extended(Scan::CtrlRight)},
    {"ShiftF1Xterm", "\x1b[1;2P", Extended(Scan::ShiftF1)},
    {"ShiftF1Rxvt", "\x1b[23$", Extended(Scan::ShiftF11)},  // rxvt's Shift+F1 is its F11: Shift+F11 here
    {"Alt1", "\x1b" "1", Extended(Scan::Alt1)},
    {"Alt1Protocol", "\x1b[49;3u", Extended(Scan::Alt1)},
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

// In the editor of a run at line 1: each key's bytes typed between < and >,
// the line ended, then `end` typed. The run must end as `ending` says, the
// .BBS holding the keys' codes in that order.
void KeysLandInTheLine(PtySession& s, const ScratchDirectory& work,
                       const std::vector<std::pair<std::string, std::string>>& keys, std::string_view end,
                       std::string_view ending) {
  std::string typed = "<", expected = "<";
  for (const auto& [bytes, codes] : keys) {
    typed += bytes;
    expected += codes;
  }
  typed += ">";
  expected += ">";
  s.Send(typed);
  const int column = TextColumn + static_cast<int>(expected.size());
  ASSERT_TRUE(Await(s, [&] { return CursorAt(s, column, TextRow(1)); }, "the echo of the line")) << s.Dump();
  ASSERT_TRUE(EndLine(s, 1));
  s.Send(end);
  const auto status = s.WaitForExit();
  ASSERT_TRUE(status.has_value()) << s.Dump();
  EXPECT_EQ(status->Describe(), ending);
  const std::string bbs = ReadFileBytes(work / "WELCOME2.BBS").value_or("");
  EXPECT_NE(bbs.find(expected), std::string::npos) << "the .BBS file:\n" << HexDump(bbs);
}

TEST(PcKeys, ModifiedKeysLandInTheLineByTheirPcCodes) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  std::vector<std::pair<std::string, std::string>> keys;
  for (const ModifiedKey& key : ModifiedKeys) keys.emplace_back(key.bytes + "|", key.codes + "|");
  KeysLandInTheLine(s, work, keys, "\x1b[27u", "exit code 0");
}

// PuTTY, with the cursor keys in application mode as the program sets
// them, sends Ctrl+arrows as ESC [ A … D: known by TERM=putty, or under
// TERM=xterm by its answer to the secondary device attributes, they land
// in the line as the PC's Ctrl+arrows, not as the plain arrows.
struct PuttyTerminal {
  const char* name;
  std::string term;
  std::string secondaryAttributes;  // empty: libvterm's own answer
};

class PuttyCursorKeys : public ::testing::TestWithParam<PuttyTerminal> {};

TEST_P(PuttyCursorKeys, CtrlArrowsLandInTheLineAsCtrlArrows) {
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.term = GetParam().term;
  options.secondaryAttributes = GetParam().secondaryAttributes;
  PtySession s(options);
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  KeysLandInTheLine(s, work,
                    {{"\x1b[C|", Extended(Scan::CtrlRight) + "|"},
                     {"\x1b[D|", Extended(Scan::CtrlLeft) + "|"},
                     {"\x1b[A|", Extended(Scan::CtrlUp) + "|"},
                     {"\x1b[B|", Extended(Scan::CtrlDown) + "|"}},
                    "\x1b[27u", "exit code 0");
  EXPECT_NE(s.RawOutput().find("\x1b[?1h"), std::string::npos) << "the cursor keys in application mode";
}

INSTANTIATE_TEST_SUITE_P(Recognised, PuttyCursorKeys,
                         ::testing::Values(PuttyTerminal{"ByTerm", "putty", ""},
                                           PuttyTerminal{"ByItsAnswer", "xterm-256color", "\x1b[>0;136;0c"}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Ends the run the way out says, and checks how it ended.
void TakeWayOut(PtySession& s, const WayOut& way) {
  if (way.keys.empty()) {
    s.Signal(SIGTERM);
  } else {
    s.Send(way.keys);
  }
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), way.end);
}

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
  ASSERT_NO_FATAL_FAILURE(TakeWayOut(s, GetParam()));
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

// ---------------------------------------------------------------------------
// xterm's own unambiguous key modes, asked for where the keyboard protocol
// is not answered: set once the device attributes answer, given back as
// the terminal had them on every way out.

using KeyModes = Emulator::KeyModes;
constexpr KeyModes XtermModesSet{.modifyOtherKeys = 2, .metaSendsEscape = true, .altSendsEscape = true};

const WayOut XtermWaysOut[] = {
    {"EscapeToTheExitScreen", "\x1b", "exit code 0"},
    {"BreakAsModifyOtherKeysSendsIt", "\x1b[27;5;99~", "exit code 255"},
    {"Terminated", "", "exit code 143"},
};

class XtermKeyModes : public ::testing::TestWithParam<WayOut> {};

TEST_P(XtermKeyModes, SetWhereTheProtocolIsAbsentAndGivenBackAsFound) {
  for (const int configured : {0, 1}) {
    ScratchDirectory work;
    PtySession::Options options = ProgramOptions(work.Path());
    options.xtermKeyModes = true;
    options.modifyOtherKeys = configured;
    PtySession s(options);
    ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
    ASSERT_TRUE(Await(s, [&] { return s.Terminal().XtermKeyModes() == XtermModesSet; }, "xterm's modes set"));
    ASSERT_NO_FATAL_FAILURE(TakeWayOut(s, GetParam()));
    EXPECT_EQ(s.Terminal().XtermKeyModes(), KeyModes{.modifyOtherKeys = configured}) << "left changed";
    EXPECT_TRUE(OnlyMeantBytes(s.RawOutput()));
  }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, XtermKeyModes, ::testing::ValuesIn(XtermWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XtermKeyModesBesideTheProtocol, TheProtocolTakesPrecedence) {
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.keyboardProtocol = true;
  options.xtermKeyModes = true;
  PtySession s(options);
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  ASSERT_TRUE(Await(s, [&] { return s.Terminal().KeyboardFlags() == std::vector<int>{1}; }, "flag 1 pushed"));
  s.Pump(100ms);
  EXPECT_EQ(s.Terminal().XtermKeyModes(), KeyModes{});
  EXPECT_EQ(s.RawOutput().find("\x1b[>4;2m"), std::string::npos);
  s.Send("\x1b[27u");
  ASSERT_TRUE(s.WaitForExit().has_value());
  EXPECT_EQ(s.Terminal().KeyboardFlags(), std::vector<int>{});
}

// With modifyOtherKeys on, xterm sends the keys that were ambiguous in its
// own form; each gives the code the PC gives, and its break still breaks,
// keeping the line written before it.
TEST(XtermKeyModesKeys, ModifyOtherKeysFormsLandAsThePcGivesThem) {
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.xtermKeyModes = true;
  PtySession s(options);
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  ASSERT_TRUE(Await(s, [&] { return s.Terminal().XtermKeyModes() == XtermModesSet; }, "xterm's modes set"));
  const std::pair<std::string, std::string> keys[] = {
      {"\x1b[27;5;9~", Extended(Scan::CtrlTab)},   {"\x1b[27;3;13~", Extended(Scan::AltEnter)},
      {"\x1b[27;2;9~", Extended(Scan::BackTab)},   {"\x1b[27;3;113~", Extended(Scan::AltQ)},
      {"\x1b[27;3;49~", Extended(Scan::Alt1)},     {"\x1b[27;3;45~", Extended(Scan::AltMinus)},
      {"\x1b[27;5;97~", std::string(1, '\x01')}, {"\x1b[27;2;65~", "A"},
  };
  KeysLandInTheLine(s, work, {std::begin(keys), std::end(keys)}, "\x1b[27;5;99~", "exit code 255");
  EXPECT_EQ(s.Terminal().XtermKeyModes(), KeyModes{});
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

// A slow link: the terminal's answer at start times the round trip, and the
// Escape timeout grows to cover it, so that an arrow whose bytes the link
// brings apart is still the arrow (ignored by the question), not an Escape
// that would end the run. On a local terminal Escape alone still ends it.
struct SlowLink {
  const char* name;
  std::chrono::milliseconds delay;
  int bitsPerSecond;
  std::string first, rest;           // the key's two pieces
  std::chrono::milliseconds split;  // between them
  friend void PrintTo(const SlowLink& l, std::ostream* os) { *os << l.name; }
};

const SlowLink SlowLinks[] = {
    {"HundredMsRoundTrip", 100ms, 0, "\x1b", "[B", 60ms},
    {"HundredMsRoundTripCutInsideTheParameters", 100ms, 0, "\x1b[1;", "5B", 60ms},
    {"SerialLineAt2400", 0ms, 2400, "\x1b", "[B", 20ms},
    {"SerialLineAt2400CutAfterTheBracket", 0ms, 2400, "\x1b[", "B", 20ms},
    {"SerialLineAt2400AndFarAway", 80ms, 2400, "\x1bO", "B", 60ms},
};

class OverASlowLink : public ::testing::TestWithParam<SlowLink> {};

TEST_P(OverASlowLink, ASplitArrowIsTheArrow) {
  const SlowLink& link = GetParam();
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.linkDelay = link.delay;
  options.bitsPerSecond = link.bitsPerSecond;
  PtySession s(options);
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  // Both questions of the device attributes out, their answers carried.
  const auto asked = [&] {
    std::size_t n = 0;
    for (std::size_t at = s.RawOutput().find("\x1b[c"); at != std::string::npos; at = s.RawOutput().find("\x1b[c", at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(Await(s, [&] { return asked() == 2 && s.LinkIdle(); }, "the round trip timed"));
  s.Pump(50ms);
  s.Send(link.first);
  s.Pump(link.split);
  s.Send(link.rest);
  ASSERT_TRUE(Await(s, [&] { return s.LinkIdle(); }, "the arrow carried"));
  s.Pump(300ms);
  ASSERT_FALSE(s.Exited()) << "the arrow was read as Escape\n" << s.Dump();
  s.Send("7");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, "7"));
}

INSTANTIATE_TEST_SUITE_P(Links, OverASlowLink, ::testing::ValuesIn(SlowLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal's first answer (ESC [ ? 1 ; 2 c) cut by a stall of the
// link before the Escape timeout has grown: its start is neither Escape,
// which would end the run, nor Alt+[ with its rest (the 2) typed as keys,
// which would answer the first question. (A stall anywhere inside an
// answer, as a busy test machine makes one, was what made the slow links
// above fail now and then.)
struct CutAnswer {
  const char* name;
  std::size_t after;  // bytes of the answer before the stall
  friend void PrintTo(const CutAnswer& c, std::ostream* os) { *os << c.name; }
};

class AnAnswerCutByTheLink : public ::testing::TestWithParam<CutAnswer> {};

TEST_P(AnAnswerCutByTheLink, IsNoKey) {
  ScratchDirectory work;
  PtySession::Options options = ProgramOptions(work.Path());
  options.stallAfter = GetParam().after;
  options.stallFor = 100ms;
  PtySession s(options);
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  ASSERT_TRUE(Await(s, [&] { return s.LinkIdle(); }, "the answer carried"));
  s.Pump(300ms);
  ASSERT_FALSE(s.Exited()) << "the answer was read as Escape\n" << s.Dump();
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, " ")) << "the answer was read as keys\n" << s.Dump();
  s.Send("7");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  EXPECT_TRUE(TextShown(s, TargetEcho, 5, "7"));
}

INSTANTIATE_TEST_SUITE_P(Links, AnAnswerCutByTheLink,
                         ::testing::Values(CutAnswer{"AfterItsEscape", 1}, CutAnswer{"AfterItsBracket", 2},
                                           CutAnswer{"InsideItsParameters", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OverALocalTerminal, ALoneEscapeStillEndsTheRun) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Pump(50ms);
  s.Send("\x1b");
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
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
  // Ctrl-C once the exit screen stands; a run whose pause was over before
  // it came (a busy machine) is tried again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    ScratchDirectory work;
    PtySession s(ProgramOptions(work.Path()));
    ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
    s.Send("\x1b[27u");
    ASSERT_TRUE(Await(s, [&] { return s.RawOutput().find(ThanksText) != std::string::npos; }, "the exit screen"));
    s.Send("\x03");
    const auto end = s.WaitForExit();
    ASSERT_TRUE(end.has_value()) << s.Dump();
    if (end->Describe() == "exit code 0") continue;
    EXPECT_EQ(end->Describe(), "exit code 255");
    // The shell's prompt goes below the form, which scrolls it up a row.
    EXPECT_TRUE(s.ScreenContains("^Cusing a few milliseconds...")) << s.Dump();
    return;
  }
  GTEST_SKIP() << "the exit screen's pause was always over before Ctrl-C came";
}

// Keys typed ahead of a break and not yet read are never acted on: Escape
// and Ctrl-C together break at the question, without the exit screen.
TEST(BreakTypedAhead, TheKeysBeforeItAreNotActedOn) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send("\x1b[27u\x03");
  const auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 255");
  EXPECT_EQ(s.RawOutput().find(ThanksText), std::string::npos);
  // The form has scrolled up a row for the shell's prompt.
  EXPECT_TRUE(s.ScreenContains("SFNWSLTR:  ^C")) << s.Dump();
}

// In the editor: a line typed and ended before the break was acted on
// and stays in the files; one that came together with the break was not.
TEST(BreakTypedAhead, ALineThatCameWithTheBreakIsNotWritten) {
  struct Case {
    bool settleAfterEnter;
    bool abcKept;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    ScratchDirectory work;
    PtySession s(ProgramOptions(work.Path()));
    ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
    ASSERT_TRUE(AwaitEditor(s));
    if (c.settleAfterEnter) {
      ASSERT_TRUE(TypeLine(s, "abc", 1));
      ASSERT_TRUE(EndLine(s, 1));
      s.Send("def\x03");
    } else {
      s.Send("abc\rdef\x03");
    }
    const auto end = s.WaitForExit();
    ASSERT_TRUE(end.has_value()) << s.Dump();
    EXPECT_EQ(end->Describe(), "exit code 255");
    const std::string bbs = ReadFileBytes(work / "WELCOME2.BBS").value_or("");
    EXPECT_EQ(bbs.find("abc") != std::string::npos, c.abcKept) << HexDump(bbs);
    EXPECT_EQ(bbs.find("def"), std::string::npos) << HexDump(bbs);
  }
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
