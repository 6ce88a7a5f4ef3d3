// Whole runs of the built program in a pseudo-terminal, typed as a person
// would: each key is sent once the screen shows that the previous one has
// been taken. The pictures and the file bytes expected here are built from
// the program's rules for its screen and its three screen files.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"
#include "tests/support/form_driver.h"
#include "tests/support/pty_session.h"
#include "tests/support/screen_files.h"
#include "tests/support/wrapped_run.h"

namespace e2e {
namespace {

// The keys, the questions and their places are the form driver's
// (tests/support/form_driver.h); the arrow is this file's own.
constexpr std::string_view LeftArrow = "\x1b[D";

std::string Run(int count, char byte) { return std::string(static_cast<std::size_t>(count), byte); }

const std::string ExitLine = " \xAF Thanks for using VANTREL for Spitfire! \xAE";

// ---------------------------------------------------------------------------
// The expected picture: per cell a glyph and DOS colours, any of which may
// be left open (the builder is the tests' one, in tests/support).

using ExpectedScreen = Picture;
using Expected::SetupScreen;
using Expected::WritingScreen;

// The exit screen: the thanks line on row 1 in light magenta on black and
// nothing else, the cursor at column 1 of row 7.
::testing::AssertionResult ShowsExitScreen(const PtySession& s) {
  ExpectedScreen e;
  for (int row = 1; row <= 25; ++row) e.Put(1, row, Run(80, ' '), 13, 0);
  e.Put(1, 1, ExitLine, 13, 0);
  SetCursor(e, 1, 7);
  return ScreenShows(s, e);
}

// ---------------------------------------------------------------------------
// The expected files: whole, from the tests' one builder
// (tests/support/expected_screen.h), on the fake clock's date.

// The cells a line editor hands over: the kept characters, then blanks to
// 64 cells (cell 65, always blank, is written by no layout).
std::string Cells(std::string_view kept) { return Expected::Cells(kept); }

struct TypedLine {
  std::string cells;
  bool endedByEscape = false;
};

Expected::Screen ScreenOf(std::string baseName, char colour, bool clearScreen, const std::vector<TypedLine>& lines) {
  Expected::Screen screen;
  screen.baseName = std::move(baseName);
  screen.date = std::string(FakeDateStamp);
  screen.credit = std::string(CreditText);
  screen.clearScreen = clearScreen;
  for (const TypedLine& line : lines) screen.lines.push_back({line.cells, line.endedByEscape, Expected::ColourCode(colour)});
  return screen;
}

// ---------------------------------------------------------------------------
// A run in a fresh scratch directory, on the fake clock. Wrapped runs go
// through a shell in the same terminal that records the terminal modes
// before and after the program and its exit code.

class ProgramRun : public ::testing::Test {
 protected:
  void StartWrapped() { wrapped_ = std::make_unique<WrappedRun>(WrappedRun::In(work_.Path(), FakeTime)); }

  void StartUnderFakeTime(const std::string& when) {
    PtySession::Options options;
    options.argv = {VANTREL_BINARY};
    options.workingDirectory = work_.Path();
    options.fakeTime = when;
    session_ = std::make_unique<PtySession>(options);
  }

  // Waits for the wrapping shell and gives the program's exit code.
  std::optional<int> WrappedExitCode() { return wrapped_->ExitCode(); }

  ::testing::AssertionResult ModesRestored() const { return wrapped_->ModesRestored(); }

  // Answers the setup questions for a target without a .BBS file, the
  // whole screen checked at every question.
  void AnswerSetupForNewScreen(char target, char colour, char clear) {
    ASSERT_TRUE(AnswerSetup(S(), target, std::nullopt, colour, clear, WholeScreen::Checked));
  }

  PtySession& S() { return wrapped_ ? wrapped_->S() : *session_; }

  ScratchDirectory work_;
  std::unique_ptr<WrappedRun> wrapped_;    // a run started by StartWrapped
  std::unique_ptr<PtySession> session_;  // one started by StartUnderFakeTime
};

TEST_F(ProgramRun, TypedRunWritesTheScreenFilesAndEndsOnTheExitScreen) {
  StartWrapped();
  ASSERT_NO_FATAL_FAILURE(AnswerSetupForNewScreen('3', '1', 'N'));

  ExpectedScreen writing = WritingScreen("WELCOME3", FakeDateStamp);
  ASSERT_TRUE(AwaitScreen(S(), writing, "the writing screen"));

  // Line 1: digits and letters, a Backspace that takes the last digit back,
  // a cursor key (a 0 and its scan code, two cells), more letters, Enter.
  const int row = TextRow(1);
  ASSERT_TRUE(TypeKeyByKey(S(), "Sysop 1995", TextColumn, row));
  S().Send(Backspace);
  ASSERT_TRUE(Await(S(), [&] { return S().GlyphAt(16, row) == U' ' && S().CursorColumn() == 16; },
                    "the Backspace to erase column 16"));
  S().Send(LeftArrow);
  ASSERT_TRUE(Await(S(), [&] { return S().GlyphAt(17, row) == U'K' && S().CursorColumn() == 18; },
                    "the two cells of the left arrow"));
  ASSERT_TRUE(TypeKeyByKey(S(), "ok", 18, row));

  // The typed text in light cyan on blue; the cell of the 0 shows a blank.
  writing.Put(TextColumn, row, "Sysop 199", 11, 1);
  writing.Put(16, row, " ", 11, 1);
  writing.LeaveOpen(16, row, 1, Glyph);
  writing.Put(17, row, "Kok", 11, 1);
  SetCursor(writing, 20, row);
  EXPECT_TRUE(ScreenShows(S(), writing));
  const char32_t zeroCell = S().GlyphAt(16, row);
  EXPECT_TRUE(zeroCell == U' ' || zeroCell == U'\u00A0' || zeroCell == U'\u2400')
      << "the 0 byte shows as U+" << std::hex << static_cast<unsigned>(zeroCell) << "\n"
      << S().Dump();

  S().Send(Enter);
  ASSERT_TRUE(Await(S(), [&] { return S().CursorColumn() == TextColumn && S().CursorRow() == TextRow(2); },
                    "the cursor at the start of line 2"));
  const std::string line1 = Cells(std::string("Sysop 199") + '\0' + "Kok").substr(0, 64);
  // Waiting for line 2, the files already hold line 1.
  EXPECT_TRUE(FilesHold(work_, ScreenOf("WELCOME3", '1', false, {{line1}}), false)) << "while line 2 is typed";

  ASSERT_TRUE(TypeKeyByKey(S(), "Line two", TextColumn, TextRow(2)));
  S().Send(Escape);
  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(ShowsExitScreen(S()));
  EXPECT_TRUE(ModesRestored());

  // Colour choice 1 is cyan in both colour files; the line that Escape
  // ended carries no trailing blanks in the .RIP file.
  EXPECT_TRUE(FilesHold(work_, ScreenOf("WELCOME3", '1', false, {{line1}, {Cells("Line two"), true}}), true));
}

TEST_F(ProgramRun, RestartAtTheFileExistsQuestionAsksAgainOnAFreshScreen) {
  WriteFileBytes(work_ / "WELCOME2.BBS", "an older screen\r\n");
  WriteFileBytes(work_ / "WELCOME2.CLR", "an older colour screen\r\n");
  WriteFileBytes(work_ / "WELCOME2.RIP", "an older graphics screen\r\n");
  StartWrapped();

  ExpectedScreen first = FirstQuestionScreen();
  ASSERT_TRUE(AwaitScreen(S(), first, "the first setup question"));

  ExpectedScreen exists = first;
  AddEcho(exists, TargetEcho, 5, '2');
  AddQuestion(exists, 7, AskExisting);
  SetCursor(exists, ExistingEcho, 7);
  S().Send("2");
  ASSERT_TRUE(AwaitScreen(S(), exists, "the file-exists question on row 7"));

  // Restart: everything painted anew and only the first question on it.
  S().Send("r");
  ASSERT_TRUE(AwaitScreen(S(), first, "the repainted screen with question 1 alone"));

  S().Send("2");
  ASSERT_TRUE(AwaitScreen(S(), exists, "the file-exists question asked again"));
  S().Send("o");
  AddEcho(exists, ExistingEcho, 7, 'O');
  AddColourQuestion(exists, 9);
  SetCursor(exists, ColourEcho, 9);
  ASSERT_TRUE(AwaitScreen(S(), exists, "the colour question on row 9"));
  S().Send("4");
  AddEcho(exists, ColourEcho, 9, '4');
  AddQuestion(exists, 11, AskClear);
  SetCursor(exists, ClearEcho, 11);
  ASSERT_TRUE(AwaitScreen(S(), exists, "the clear-screen question on row 11"));
  S().Send("y");
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME2", FakeDateStamp), "the writing screen"));
  S().Send(Escape);

  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(ShowsExitScreen(S()));
  EXPECT_TRUE(ModesRestored());

  // Overwritten with a form feed first, nothing of the older screen left;
  // Escape as the first key gives one empty line.
  EXPECT_TRUE(FilesHold(work_, ScreenOf("WELCOME2", '4', true, {{Cells(""), true}}), true));
}

TEST_F(ProgramRun, EscapeAtTheFirstQuestionLeavesWithoutWritingAFile) {
  StartWrapped();
  ExpectedScreen first = FirstQuestionScreen();
  ASSERT_TRUE(AwaitScreen(S(), first, "the first setup question"));
  S().Send(Escape);

  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(ShowsExitScreen(S()));
  EXPECT_TRUE(ModesRestored());
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{});
}

TEST_F(ProgramRun, CtrlCAtTheFirstQuestionStopsWithCode255) {
  StartWrapped();
  ExpectedScreen first = FirstQuestionScreen();
  ASSERT_TRUE(AwaitScreen(S(), first, "the first setup question"));
  S().Send(CtrlC);

  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 255);
  EXPECT_TRUE(S().ScreenContains("^C")) << S().Dump();
  EXPECT_TRUE(ModesRestored());
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{});
}

TEST_F(ProgramRun, CtrlCInALineKeepsTheFinishedLinesWithoutFooter) {
  StartWrapped();
  ASSERT_NO_FATAL_FAILURE(AnswerSetupForNewScreen('5', '2', 'N'));
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME5", FakeDateStamp), "the writing screen"));
  ASSERT_TRUE(TypeKeyByKey(S(), "First", TextColumn, TextRow(1)));
  S().Send(Enter);
  ASSERT_TRUE(Await(S(), [&] { return S().CursorColumn() == TextColumn && S().CursorRow() == TextRow(2); },
                    "the cursor at the start of line 2"));
  ASSERT_TRUE(TypeKeyByKey(S(), "sec", TextColumn, TextRow(2)));
  S().Send(CtrlC);

  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 255);
  EXPECT_TRUE(S().ScreenContains("^C")) << S().Dump();
  EXPECT_TRUE(ModesRestored());

  // Header and line 1 only; the broken line 2 and the footers never come.
  EXPECT_TRUE(FilesHold(work_, ScreenOf("WELCOME5", '2', false, {{Cells("First")}}), false));
}

TEST_F(ProgramRun, KeysWithoutACharacterCodeFillTwoCellsWhateverModeTheTerminalIsIn) {
  // Pressed on the emulated keyboard, so each key comes as the terminal
  // sends it in the modes the program has set; then the same arrow in the
  // other cursor-key form a terminal may send.
  struct ExtendedKey {
    VTermKey key;
    char scanCode;
  };
  const ExtendedKey keys[] = {
      {VTERM_KEY_UP, 72},   {VTERM_KEY_DOWN, 80},  {VTERM_KEY_LEFT, 75},
      {VTERM_KEY_RIGHT, 77}, {VTERM_KEY_HOME, 71}, {VTERM_KEY_END, 79},
      {static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)), 59},
  };
  StartWrapped();
  ASSERT_NO_FATAL_FAILURE(AnswerSetupForNewScreen('7', '5', 'N'));
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME7", FakeDateStamp), "the writing screen"));

  const int row = TextRow(1);
  int column = TextColumn;
  std::string kept;
  auto twoCells = [&](char scanCode, std::string_view what) {
    kept += std::string(1, '\0') + scanCode;
    column += 2;
    return Await(S(),
                 [&] {
                   return S().GlyphAt(column - 1, row) == static_cast<char32_t>(scanCode) &&
                          S().CursorColumn() == column;
                 },
                 what);
  };
  for (const auto& k : keys) {
    S().Press(k.key);
    ASSERT_TRUE(twoCells(k.scanCode, "the two cells of scan code " + std::to_string(k.scanCode)));
  }
  for (std::string_view arrow : {"\x1b[D", "\x1bOD"}) {
    S().Send(arrow);
    ASSERT_TRUE(twoCells(75, "the two cells of the left arrow sent as ESC " + std::string(arrow.substr(1))));
  }
  S().Send(Enter);
  ASSERT_TRUE(Await(S(), [&] { return S().CursorColumn() == TextColumn && S().CursorRow() == TextRow(2); },
                    "the cursor at the start of line 2"));
  S().Send(Escape);
  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 0);

  EXPECT_TRUE(FilesHold(work_, ScreenOf("WELCOME7", '5', false, {{Cells(kept)}, {Cells(""), true}}), true));
}

// ---------------------------------------------------------------------------
// The date stamp, read from a fake system clock.

struct DateCase {
  const char* name;
  const char* fakeTime;
  const char* stamp;
};
void PrintTo(const DateCase& c, std::ostream* out) { *out << "faketime '" << c.fakeTime << "'"; }

class DateStampRun : public ProgramRun, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateStampRun, StatusBarAndHeaderShowTheStartDate) {
  StartUnderFakeTime(GetParam().fakeTime);
  ASSERT_NO_FATAL_FAILURE(AnswerSetupForNewScreen('6', '0', 'N'));
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME6", GetParam().stamp), "the writing screen with its date"));
  S().Send(Escape);
  auto status = S().WaitForExit();
  ASSERT_TRUE(status.has_value()) << S().Dump();
  EXPECT_EQ(status->Describe(), "exit code 0");

  Expected::Screen screen = ScreenOf("WELCOME6", '0', false, {{Cells(""), true}});
  screen.date = GetParam().stamp;
  EXPECT_TRUE(FilesHold(work_, screen, true));
}

INSTANTIATE_TEST_SUITE_P(Dates, DateStampRun,
                         ::testing::Values(DateCase{"YearInTheTable", "1995-03-07 12:00:00", "03-07-95"},
                                           DateCase{"YearPastTheTable", "2024-06-15 12:00:00", "06-15-!!"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
