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

#include "tests/support/pty_session.h"
#include "tests/support/expected_screen.h"
#include "tests/support/wrapped_run.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------------------
// Keys as a terminal sends them.

constexpr std::string_view Escape = "\x1b";
constexpr std::string_view Enter = "\r";
constexpr std::string_view Backspace = "\x7f";
constexpr std::string_view LeftArrow = "\x1b[D";
constexpr std::string_view CtrlC = "\x03";

// ---------------------------------------------------------------------------
// Fixed texts of the screen (code page 437 bytes).

std::string Run(int count, char byte) { return std::string(static_cast<std::size_t>(count), byte); }


constexpr std::string_view AskTarget = "Enter Number Of WELCOME Screen 2-9 Or Enter N For SFNWSLTR:  ";
constexpr std::string_view AskExisting = "File Exists... Overwrite/Append/Restart/Exit? [O/A/R/E]  ";
constexpr std::string_view AskColour = "Enter Foreground Color (ANSI/RIP Screens) (";
constexpr std::string_view AskColourEnd = "):  ";
constexpr std::string_view AskClear = "Add Clear Screen Character To Beginning?  [Y/N]  ";
constexpr int QuestionColumn = 6;
constexpr int TargetEcho = 67;
constexpr int ExistingEcho = 63;
constexpr int ColourEcho = 71;
constexpr int ClearEcho = 55;
static_assert(QuestionColumn + AskTarget.size() == TargetEcho);
static_assert(QuestionColumn + AskExisting.size() == ExistingEcho);
static_assert(QuestionColumn + AskColour.size() + 18 + AskColourEnd.size() == ColourEcho);
static_assert(QuestionColumn + AskClear.size() == ClearEcho);

const std::string ExitLine = " \xAF Thanks for using VANTREL for Spitfire! \xAE";

// Where a typed line starts on the screen: line n on row 5 + n, its first
// cell on column 7.
constexpr int TextColumn = 7;
int TextRow(int line) { return 5 + line; }

// ---------------------------------------------------------------------------
// The expected picture: per cell a glyph and DOS colours, any of which may
// be left open (the builder is the tests' one, in tests/support).

using ExpectedScreen = Picture;
using Expected::SetupScreen;
using Expected::WritingScreen;

void SetCursor(ExpectedScreen& e, int column, int row) {
  e.cursorColumn = column;
  e.cursorRow = row;
  e.cursorOpen = false;
}

void AddQuestion(ExpectedScreen& e, int row, std::string_view text) { e.Put(QuestionColumn, row, text, 14, 4); }

// The setup screen with the first question asked, the cursor at its echo.
ExpectedScreen FirstQuestionScreen() {
  ExpectedScreen first = SetupScreen();
  AddQuestion(first, 5, AskTarget);
  SetCursor(first, TargetEcho, 5);
  return first;
}

void AddColourQuestion(ExpectedScreen& e, int row) {
  e.Put(QuestionColumn, row, AskColour, 14, 4);
  int column = QuestionColumn + static_cast<int>(AskColour.size());
  for (int n = 0; n <= 5; ++n) {
    e.Put(column, row, std::string(1, static_cast<char>('0' + n)) + "=", 14, 4);
    e.Put(column + 2, row, "\xDB", n + 10, 4);
    column += 3;
  }
  e.Put(column, row, AskColourEnd, 14, 4);
}

void AddEcho(ExpectedScreen& e, int column, int row, char key) { e.Put(column, row, std::string(1, key), 14, 4); }

// Compares the emulated screen with the expected one. A blank's text colour
// and a full block's background cannot be seen, so they are not compared.
::testing::AssertionResult ScreenIs(const PtySession& s, const ExpectedScreen& e) {
  auto result = SamePicture(e, s.Snapshot());
  if (!result) result << s.Dump();
  return result;
}

::testing::AssertionResult AwaitScreen(PtySession& s, const ExpectedScreen& e, std::string_view what) {
  if (s.WaitFor([&] { return static_cast<bool>(ScreenIs(s, e)); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen never showed " << what << ":\n" << ScreenIs(s, e).message();
}

::testing::AssertionResult Await(PtySession& s, const std::function<bool()>& shown, std::string_view what) {
  if (s.WaitFor(shown)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "\n" << s.Dump();
}

// Types printable text into the line editor key by key, each key once the
// one before it is echoed, starting at the given column.
::testing::AssertionResult TypeText(PtySession& s, std::string_view text, int column, int row) {
  for (char c : text) {
    s.Send(std::string_view(&c, 1));
    auto shown = Await(
        s, [&] { return s.GlyphAt(column, row) == static_cast<char32_t>(c) && s.CursorColumn() == column + 1; },
        "the echo of '" + std::string(1, c) + "' at column " + std::to_string(column) + " of row " +
            std::to_string(row));
    if (!shown) return shown;
    ++column;
  }
  return ::testing::AssertionSuccess();
}

// The exit screen: the thanks line on row 1 in light magenta on black and
// nothing else, the cursor at column 1 of row 7.
::testing::AssertionResult ShowsExitScreen(const PtySession& s) {
  ExpectedScreen e;
  for (int row = 1; row <= 25; ++row) e.Put(1, row, Run(80, ' '), 13, 0);
  e.Put(1, 1, ExitLine, 13, 0);
  SetCursor(e, 1, 7);
  return ScreenIs(s, e);
}

// ---------------------------------------------------------------------------
// The expected bytes of the .BBS file, from the plain layout's rules.

const std::string CrLf = "\r\n";
const std::string LeadIn = "\x02\x03";

// The rows as the tests' one builder has them (tests/support/expected_screen.h).
std::string BbsHeader(std::string_view date) {
  Expected::Screen screen;
  screen.date = std::string(date);
  return Expected::Joined(Expected::BbsHeader(screen));
}

std::string BbsTextRow(std::string_view cells) { return Expected::BbsTextRow({std::string(cells)}) + CrLf; }

std::string BbsFooter(std::string_view credit) {
  Expected::Screen screen;
  screen.credit = std::string(credit);
  return Expected::Joined(Expected::BbsFooter(screen));
}

constexpr std::size_t BbsHeaderSize = 2 + 78 + 4 * 81;  // LeadIn and five rows
constexpr std::size_t BbsLineSize = 81;
constexpr std::size_t BbsFooterSize = 81 + 81 + 82;
constexpr std::size_t BbsDateOffset = 2 + 78 + 67;  // header row 2, columns 68 to 75
constexpr std::size_t BbsCreditOffsetFromEnd = 82 - 19;

// The cells a line editor hands over: the kept characters, then blanks to
// 64 cells (cell 65, always blank, is written by no layout).
std::string Cells(std::string_view kept) { return Expected::Cells(kept); }

std::string ClrTextRow(std::string_view code, std::string_view cells) {
  return Expected::ClrTextRow({std::string(cells), false, std::string(code)}) + CrLf;
}

std::string RipTextRow(std::string_view code, std::string_view cells, bool endedByEscape) {
  return Expected::RipTextRow({std::string(cells), endedByEscape, std::string(code)}) + CrLf;
}

std::string Hex(std::string_view bytes) {
  std::ostringstream out;
  for (unsigned char b : bytes) {
    static const char digits[] = "0123456789ABCDEF";
    out << digits[b >> 4] << digits[b & 15] << ' ';
  }
  return out.str();
}

// Equality of two byte strings, reported at the first difference.
::testing::AssertionResult SameBytes(std::string_view what, std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at < 16 ? 0 : at - 16;
  return ::testing::AssertionFailure() << what << ": " << actual.size() << " bytes, want " << expected.size()
                                       << "; first difference at offset " << at << "\n  actual   from " << from
                                       << ": " << Hex(actual.substr(std::min(from, actual.size()), 40))
                                       << "\n  expected from " << from << ": "
                                       << Hex(expected.substr(std::min(from, expected.size()), 40));
}

bool LooksLikeDateStamp(std::string_view s) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return s.size() == 8 && digit(s[0]) && digit(s[1]) && s[2] == '-' && digit(s[3]) && digit(s[4]) && s[5] == '-';
}

// ---------------------------------------------------------------------------
// A run in a fresh scratch directory. Wrapped runs go through a shell in the
// same terminal that records the terminal modes before and after the
// program and its exit code.

class ProgramRun : public ::testing::Test {
 protected:
  void StartWrapped() { wrapped_ = std::make_unique<WrappedRun>(WrappedRun::In(work_.Path())); }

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

  std::string File(std::string_view name) { return ReadFileBytes(work_ / name).value_or(""); }

  // Answers the setup questions for a target without a .BBS file.
  void AnswerSetupForNewScreen(char target, char colour, char clear) {
    ExpectedScreen e = FirstQuestionScreen();
    ASSERT_TRUE(AwaitScreen(S(), e, "the first setup question"));
    S().Send(std::string(1, target));
    AddEcho(e, TargetEcho, 5, target);
    AddColourQuestion(e, 7);
    SetCursor(e, ColourEcho, 7);
    ASSERT_TRUE(AwaitScreen(S(), e, "the colour question on row 7"));
    S().Send(std::string(1, colour));
    AddEcho(e, ColourEcho, 7, colour);
    AddQuestion(e, 9, AskClear);
    SetCursor(e, ClearEcho, 9);
    ASSERT_TRUE(AwaitScreen(S(), e, "the clear-screen question on row 9"));
    S().Send(std::string(1, clear));
  }

  PtySession& S() { return wrapped_ ? wrapped_->S() : *session_; }

  ScratchDirectory work_;
  std::unique_ptr<WrappedRun> wrapped_;    // a run started by StartWrapped
  std::unique_ptr<PtySession> session_;  // one started by StartUnderFakeTime
};

TEST_F(ProgramRun, TypedRunWritesTheScreenFilesAndEndsOnTheExitScreen) {
  StartWrapped();
  ASSERT_NO_FATAL_FAILURE(AnswerSetupForNewScreen('3', '1', 'N'));

  ExpectedScreen writing = WritingScreen("WELCOME3", std::nullopt);
  ASSERT_TRUE(AwaitScreen(S(), writing, "the writing screen"));
  EXPECT_TRUE(LooksLikeDateStamp(S().TextAt(26, 24, 8))) << S().Dump();

  // Line 1: digits and letters, a Backspace that takes the last digit back,
  // a cursor key (a 0 and its scan code, two cells), more letters, Enter.
  const int row = TextRow(1);
  ASSERT_TRUE(TypeText(S(), "Sysop 1995", TextColumn, row));
  S().Send(Backspace);
  ASSERT_TRUE(Await(S(), [&] { return S().GlyphAt(16, row) == U' ' && S().CursorColumn() == 16; },
                    "the Backspace to erase column 16"));
  S().Send(LeftArrow);
  ASSERT_TRUE(Await(S(), [&] { return S().GlyphAt(17, row) == U'K' && S().CursorColumn() == 18; },
                    "the two cells of the left arrow"));
  ASSERT_TRUE(TypeText(S(), "ok", 18, row));

  // The typed text in light cyan on blue; the cell of the 0 shows a blank.
  writing.Put(TextColumn, row, "Sysop 199", 11, 1);
  writing.Put(16, row, " ", 11, 1);
  writing.LeaveOpen(16, row, 1, Glyph);
  writing.Put(17, row, "Kok", 11, 1);
  SetCursor(writing, 20, row);
  EXPECT_TRUE(ScreenIs(S(), writing));
  const char32_t zeroCell = S().GlyphAt(16, row);
  EXPECT_TRUE(zeroCell == U' ' || zeroCell == U'\u00A0' || zeroCell == U'\u2400')
      << "the 0 byte shows as U+" << std::hex << static_cast<unsigned>(zeroCell) << "\n"
      << S().Dump();

  S().Send(Enter);
  ASSERT_TRUE(Await(S(), [&] { return S().CursorColumn() == TextColumn && S().CursorRow() == TextRow(2); },
                    "the cursor at the start of line 2"));
  const std::string line1 = Cells(std::string("Sysop 199") + '\0' + "Kok").substr(0, 64);
  // Waiting for line 2, the files already hold line 1.
  {
    std::string bbs = File("WELCOME3.BBS");
    ASSERT_EQ(bbs.size(), BbsHeaderSize + BbsLineSize) << "the .BBS file while line 2 is typed";
    EXPECT_TRUE(SameBytes("line 1 in the .BBS file", bbs.substr(BbsHeaderSize), BbsTextRow(line1)));
  }

  ASSERT_TRUE(TypeText(S(), "Line two", TextColumn, TextRow(2)));
  S().Send(Escape);
  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(ShowsExitScreen(S()));
  EXPECT_TRUE(ModesRestored());

  const std::string line2 = Cells("Line two");
  std::string bbs = File("WELCOME3.BBS");
  ASSERT_EQ(bbs.size(), BbsLineSize * 2 + BbsHeaderSize + BbsFooterSize);
  const std::string date = bbs.substr(BbsDateOffset, 8);
  const std::string credit = bbs.substr(bbs.size() - BbsCreditOffsetFromEnd, 42);
  EXPECT_TRUE(LooksLikeDateStamp(date)) << "date box holds '" << date << "'";
  EXPECT_NE(credit.find("VANTREL"), std::string::npos) << "credit '" << credit << "'";
  EXPECT_TRUE(SameBytes("WELCOME3.BBS", bbs,
                        LeadIn + BbsHeader(date) + BbsTextRow(line1) + BbsTextRow(line2) + BbsFooter(credit)));

  // Colour choice 1 is cyan in both colour files; the line that Escape
  // ended carries no trailing blanks in the .RIP file.
  const std::string clr = File("WELCOME3.CLR");
  EXPECT_EQ(clr.substr(0, 2), LeadIn);
  EXPECT_NE(clr.find(ClrTextRow("36", line1) + ClrTextRow("36", line2)), std::string::npos)
      << "the two text rows of WELCOME3.CLR";
  const std::string rip = File("WELCOME3.RIP");
  EXPECT_EQ(rip.substr(0, 2), LeadIn);
  const std::string ripEnd = RipTextRow("36", line1, false) + RipTextRow("36", line2, true) + "\x10" + CrLf;
  ASSERT_GE(rip.size(), ripEnd.size());
  EXPECT_TRUE(SameBytes("the end of WELCOME3.RIP", rip.substr(rip.size() - ripEnd.size()), ripEnd));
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
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME2", std::nullopt), "the writing screen"));
  S().Send(Escape);

  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(ShowsExitScreen(S()));
  EXPECT_TRUE(ModesRestored());

  // Overwritten with a form feed first; Escape as the first key gives one
  // empty line.
  const std::string empty = Cells("");
  std::string bbs = File("WELCOME2.BBS");
  ASSERT_EQ(bbs.size(), 1 + BbsHeaderSize + BbsLineSize + BbsFooterSize);
  EXPECT_TRUE(SameBytes("WELCOME2.BBS", bbs,
                        "\x0C" + LeadIn + BbsHeader(bbs.substr(1 + BbsDateOffset, 8)) + BbsTextRow(empty) +
                            BbsFooter(bbs.substr(bbs.size() - BbsCreditOffsetFromEnd, 42))));
  for (const char* name : {"WELCOME2.CLR", "WELCOME2.RIP"}) {
    std::string bytes = File(name);
    EXPECT_EQ(bytes.substr(0, 3), "\x0C" + LeadIn) << name;
    EXPECT_EQ(bytes.find("older"), std::string::npos) << name << " still holds its old contents";
  }
  const std::string rip = File("WELCOME2.RIP");
  const std::string ripEnd = RipTextRow("33", empty, true) + "\x10" + CrLf;
  ASSERT_GE(rip.size(), ripEnd.size());
  EXPECT_TRUE(SameBytes("the end of WELCOME2.RIP", rip.substr(rip.size() - ripEnd.size()), ripEnd));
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
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME5", std::nullopt), "the writing screen"));
  ASSERT_TRUE(TypeText(S(), "First", TextColumn, TextRow(1)));
  S().Send(Enter);
  ASSERT_TRUE(Await(S(), [&] { return S().CursorColumn() == TextColumn && S().CursorRow() == TextRow(2); },
                    "the cursor at the start of line 2"));
  ASSERT_TRUE(TypeText(S(), "sec", TextColumn, TextRow(2)));
  S().Send(CtrlC);

  auto code = WrappedExitCode();
  ASSERT_TRUE(code.has_value()) << S().Dump();
  EXPECT_EQ(*code, 255);
  EXPECT_TRUE(S().ScreenContains("^C")) << S().Dump();
  EXPECT_TRUE(ModesRestored());

  // Header and line 1 only; the broken line 2 and the footers never come.
  const std::string line1 = Cells("First");
  std::string bbs = File("WELCOME5.BBS");
  ASSERT_EQ(bbs.size(), BbsHeaderSize + BbsLineSize);
  EXPECT_TRUE(SameBytes("WELCOME5.BBS", bbs, LeadIn + BbsHeader(bbs.substr(BbsDateOffset, 8)) + BbsTextRow(line1)));
  const std::string clr = File("WELCOME5.CLR");
  const std::string clrEnd = ClrTextRow("31", line1);
  ASSERT_GE(clr.size(), clrEnd.size());
  EXPECT_TRUE(SameBytes("the end of WELCOME5.CLR", clr.substr(clr.size() - clrEnd.size()), clrEnd));
  const std::string rip = File("WELCOME5.RIP");
  const std::string ripEnd = RipTextRow("31", line1, false);
  ASSERT_GE(rip.size(), ripEnd.size());
  EXPECT_TRUE(SameBytes("the end of WELCOME5.RIP", rip.substr(rip.size() - ripEnd.size()), ripEnd));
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
  ASSERT_TRUE(AwaitScreen(S(), WritingScreen("WELCOME7", std::nullopt), "the writing screen"));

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

  const std::string bbs = File("WELCOME7.BBS");
  ASSERT_GE(bbs.size(), BbsHeaderSize + BbsLineSize);
  EXPECT_TRUE(SameBytes("line 1 of WELCOME7.BBS", bbs.substr(BbsHeaderSize, BbsLineSize), BbsTextRow(Cells(kept))));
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

  std::string bbs = File("WELCOME6.BBS");
  ASSERT_GE(bbs.size(), BbsHeaderSize);
  EXPECT_TRUE(SameBytes("the .BBS header", bbs.substr(0, BbsHeaderSize), LeadIn + BbsHeader(GetParam().stamp)));
}

INSTANTIATE_TEST_SUITE_P(Dates, DateStampRun,
                         ::testing::Values(DateCase{"YearInTheTable", "1995-03-07 12:00:00", "03-07-95"},
                                           DateCase{"YearPastTheTable", "2024-06-15 12:00:00", "06-15-!!"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
