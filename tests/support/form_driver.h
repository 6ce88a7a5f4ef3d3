// The one form driver of the tests that run the built program in a
// pseudo-terminal: the keys as a terminal sends them, the questions' texts,
// rows and echo columns as the program's own dialog has them
// (frontend/setup_questions.h), waiting on the emulated screen, answering
// the setup, typing a line and ending it, and the checks of how a run
// ended on the screen (the exit screen, a stop's message, the prompt below
// the form); the exit code or signal itself is said by ExitStatus
// (pty_session.h), for a wrapped run too.
#pragma once

#include <cctype>
#include <chrono>
#include <concepts>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/setup_questions.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "tests/support/expected_screen.h"
#include "tests/support/pty_session.h"

namespace e2e {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Keys as a terminal sends them.

inline constexpr std::string_view Escape = "\x1b";
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view CtrlC = "\x03";

// ---------------------------------------------------------------------------
// Fixed texts and places of the program's screen.

inline constexpr std::string_view AskTarget = SetupQuestions::Target;
inline constexpr std::string_view AskExisting = SetupQuestions::Exists;
inline constexpr std::string_view AskColour = SetupQuestions::Colour;
inline constexpr std::string_view AskClear = SetupQuestions::Clear;
inline constexpr std::string_view WritingBarStart = "< ESC=Exit >";
inline constexpr std::string_view ThanksText = "Thanks for using VANTREL for Spitfire!";
inline constexpr std::string_view TooSmallNotice = "Please make this window at least 80 x 25.";
inline constexpr int QuestionColumn = SetupQuestions::Column;
inline constexpr int TargetEcho = SetupQuestions::TargetEcho;
inline constexpr int ExistingEcho = SetupQuestions::ExistsEcho;
inline constexpr int ColourEcho = SetupQuestions::ColourEcho;
inline constexpr int ClearEcho = SetupQuestions::ClearEcho;
inline constexpr int TextColumn = 7;  // cell 1 of every typed line
inline int TextRow(int line) { return 5 + line; }

// A fixed clock, so that the date stamp is known: 7 March 1995.
inline constexpr const char* FakeTime = "1995-03-07 12:00:00";
inline constexpr std::string_view FakeDateStamp = "03-07-95";

inline std::string Repeat(int count, char byte) { return std::string(static_cast<std::size_t>(count), byte); }

// The sanitizer options of the tests themselves, and more.
inline std::string SanitizerOptions(std::string_view more) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + std::string(more);
}

// The program started straight on a fresh terminal, its clock at FakeTime
// (preloaded: nothing stands between as its parent to hide how it ended).
inline PtySession::Options ProgramOptions(const std::string& workingDirectory, int columns = 80, int rows = 25) {
  PtySession::Options options;
  options.argv = {VANTREL_BINARY};
  options.workingDirectory = workingDirectory;
  options.columns = columns;
  options.rows = rows;
  options.fakeTime = FakeTime;
  return options;
}

// ---------------------------------------------------------------------------
// Waiting on the emulated screen.

inline ::testing::AssertionResult Await(PtySession& s, const std::function<bool()>& shown, std::string_view what,
                                        std::chrono::milliseconds limit = 15s) {
  if (s.WaitFor(shown, limit)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "\n" << s.Dump();
}

// What a look at the screen needs of a session: the tests' PtySession and
// the bench's timed session both have it.
template <class S>
concept ScreenSession = requires(const S& s) {
  { s.TextAt(1, 1, 1) } -> std::convertible_to<std::string>;
  { s.CursorColumn() } -> std::convertible_to<int>;
  { s.CursorRow() } -> std::convertible_to<int>;
};

inline bool TextShown(const ScreenSession auto& s, int column, int row, std::string_view ascii) {
  return s.TextAt(column, row, static_cast<int>(ascii.size())) == ascii;
}

inline bool CursorAt(const ScreenSession auto& s, int column, int row) {
  return s.CursorColumn() == column && s.CursorRow() == row;
}

inline bool ExitScreenShown(const PtySession& s) {
  return s.RowText(1).find(ThanksText) != std::string::npos && CursorAt(s, 1, 7);
}

// After every way out but the normal end: the form stands as the program
// left it (scrolled up where the terminal had no row below it), a reason
// from standard error follows on the row right below the form's last row,
// and the cursor waits at column 1 of the next row, which holds nothing:
// that is where the shell's prompt lands. The status bar on the form's row
// 24 tells where the form now stands.
inline ::testing::AssertionResult PromptBelowTheForm(const PtySession& s, std::string_view reason = {}) {
  int bar = 0;
  for (int row = 1; row <= s.Rows() && bar == 0; ++row) {
    const std::string text = s.RowText(row);
    if (text.find("15 Lines Max") != std::string::npos || text.find("< ESC=Exit >") != std::string::npos) bar = row;
  }
  if (bar == 0) return ::testing::AssertionFailure() << "no status bar on the screen\n" << s.Dump();
  int row = bar + 2;
  if (!reason.empty()) {
    if (!s.RowText(row).starts_with(reason)) {
      return ::testing::AssertionFailure() << "\"" << reason << "\" is not on row " << row << ", right below the form\n"
                                           << s.Dump();
    }
    ++row;
  }
  if (!CursorAt(s, 1, row) || s.RowText(row) != Repeat(s.Columns(), ' ')) {
    return ::testing::AssertionFailure() << "the cursor is not at column 1 of a blank row " << row
                                         << " below the form\n"
                                         << s.Dump();
  }
  return ::testing::AssertionSuccess();
}

// "Runtime error N at XXXX:XXXX" on some row of the screen.
inline bool RuntimeErrorShown(const PtySession& s, int code) {
  const std::regex message("Runtime error " + std::to_string(code) + " at [0-9A-F]{4}:[0-9A-F]{4}");
  for (int row = 1; row <= s.Rows(); ++row) {
    if (std::regex_search(s.RowText(row), message)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Walking the setup questions. Each step waits for the question (its text
// and the cursor on its echo column), then answers it.

struct Question {
  std::string_view text;
  int row;
  int echoColumn;
  bool operator==(const Question&) const = default;
};

// The question stands: its text on its row, the cursor on its echo column.
inline bool QuestionShown(const ScreenSession auto& s, const Question& q) {
  return TextShown(s, QuestionColumn, q.row, q.text) && CursorAt(s, q.echoColumn, q.row);
}

inline ::testing::AssertionResult AwaitQuestion(PtySession& s, const Question& q) {
  return Await(
      s, [&] { return QuestionShown(s, q); },
      "the question \"" + std::string(q.text) + "\" on row " + std::to_string(q.row));
}

inline Question TargetQuestion() { return {AskTarget, SetupQuestions::TargetRow, TargetEcho}; }
inline Question ExistingQuestion() { return {AskExisting, SetupQuestions::ExistsRow, ExistingEcho}; }
inline Question ColourQuestion(bool existed) { return {AskColour, SetupQuestions::ColourRow(existed), ColourEcho}; }
inline Question ClearQuestion(bool existed) { return {AskClear, SetupQuestions::ClearRow(existed), ClearEcho}; }

// The setup walk for one set of answers: the questions in the order the
// dialog asks them, each with the key that answers it; `existing` answers
// the file-exists question, asked only when the target file is there.
struct SetupStep {
  Question question;
  char key;
};

inline std::vector<SetupStep> SetupSteps(char target, std::optional<char> existing, char colour, char clear) {
  const bool existed = existing.has_value();
  std::vector<SetupStep> steps{{TargetQuestion(), target}};
  if (existed) steps.push_back({ExistingQuestion(), *existing});
  steps.push_back({ColourQuestion(existed), colour});
  steps.push_back({ClearQuestion(existed), clear});
  return steps;
}

inline ::testing::AssertionResult AwaitEditor(PtySession& s) {
  return Await(
      s, [&] { return TextShown(s, 3, 24, WritingBarStart) && CursorAt(s, TextColumn, TextRow(1)); },
      "the writing screen with the cursor on line 1");
}

// ---------------------------------------------------------------------------
// The setup screen as the questions build it up: each question in yellow on
// red where it stands, the answers echoed, the cursor after the last.

inline void SetCursor(Picture& p, int column, int row) {
  p.cursorColumn = column;
  p.cursorRow = row;
  p.cursorOpen = false;
}

inline void AddQuestion(Picture& p, int row, std::string_view text) {
  p.Put(QuestionColumn, row, text, Console::Yellow, Console::Red);
}

// The colour question with its six swatches, each block in its colour.
inline void AddColourQuestion(Picture& p, int row) {
  AddQuestion(p, row, AskColour);
  int column = QuestionColumn + static_cast<int>(AskColour.size());
  for (int n = 0; n <= 5; ++n) {
    p.Put(column, row, std::string(1, static_cast<char>('0' + n)) + "=", Console::Yellow, Console::Red);
    p.Put(column + 2, row, "\xDB", Console::LightGreen + n, Console::Red);
    column += 3;
  }
  p.Put(column, row, SetupQuestions::ColourEnd, Console::Yellow, Console::Red);
}

inline void AddEcho(Picture& p, int column, int row, char key) {
  p.Put(column, row, std::string(1, key), Console::Yellow, Console::Red);
}

// The setup screen with the first question asked, the cursor at its echo.
inline Picture FirstQuestionScreen() {
  Picture first = Expected::SetupScreen();
  AddQuestion(first, SetupQuestions::TargetRow, AskTarget);
  SetCursor(first, TargetEcho, SetupQuestions::TargetRow);
  return first;
}

// The emulated screen against the expected one; the screen shown when not.
inline ::testing::AssertionResult ScreenShows(const PtySession& s, const Picture& want) {
  auto result = SamePicture(want, s.Snapshot());
  if (!result) result << s.Dump();
  return result;
}

inline ::testing::AssertionResult AwaitScreen(PtySession& s, const Picture& want, std::string_view what) {
  if (s.WaitFor([&] { return static_cast<bool>(ScreenShows(s, want)); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen never showed " << what << ":\n" << ScreenShows(s, want).message();
}

// From the first question to the editor's first line; `existing` answers
// the file-exists question too. Each answer waits for its question (its
// text, the cursor on its echo column), or, Checked, for the whole setup
// screen as the answers so far have built it.
enum class WholeScreen { Unchecked, Checked };
inline ::testing::AssertionResult AnswerSetup(PtySession& s, char target, std::optional<char> existing, char colour,
                                              char clear, WholeScreen whole = WholeScreen::Unchecked) {
  Picture screen = FirstQuestionScreen();
  for (const auto& [q, key] : SetupSteps(target, existing, colour, clear)) {
    if (q.text == AskColour) {
      AddColourQuestion(screen, q.row);
    } else {
      AddQuestion(screen, q.row, q.text);
    }
    if (whole == WholeScreen::Checked) {
      SetCursor(screen, q.echoColumn, q.row);
      if (auto r = AwaitScreen(s, screen, "the question \"" + std::string(q.text) + "\" on row " + std::to_string(q.row));
          !r) {
        return r;
      }
    } else if (auto r = AwaitQuestion(s, q); !r) {
      return r;
    }
    s.Send(std::string(1, key));
    // The dialog echoes the target as typed, the other answers upper-cased.
    AddEcho(screen, q.echoColumn, q.row, q == TargetQuestion() ? key : static_cast<char>(std::toupper(key)));
  }
  return ::testing::AssertionSuccess();
}

// Printable text typed into the editor at once; waits until the cursor
// stands after it.
inline ::testing::AssertionResult TypeLine(PtySession& s, std::string_view text, int line) {
  s.Send(text);
  const int column = TextColumn + static_cast<int>(text.size());
  return Await(
      s, [&] { return CursorAt(s, column, TextRow(line)) && TextShown(s, TextColumn, TextRow(line), text); },
      "the echo of \"" + std::string(text) + "\" on line " + std::to_string(line));
}

// Text typed into the editor key by key, each key (a UTF-8 character) once
// the one before it is echoed as its glyph, from the given column on.
inline ::testing::AssertionResult TypeKeyByKey(PtySession& s, std::string_view utf8, int column, int row) {
  const std::optional<std::u32string> characters = Codepage::DecodeUtf8(utf8);
  if (!characters) return ::testing::AssertionFailure() << "no UTF-8 to type: " << utf8;
  for (char32_t c : *characters) {
    const std::string key = Codepage::EncodeUtf8(c);
    s.Send(key);
    auto shown = Await(
        s, [&] { return s.GlyphAt(column, row) == c && s.CursorColumn() == column + 1; },
        "the echo of '" + key + "' at column " + std::to_string(column) + " of row " + std::to_string(row));
    if (!shown) return shown;
    ++column;
  }
  return ::testing::AssertionSuccess();
}

// Ends a line with Enter; a full line refuses the first one, as it refuses
// any 65th key, and takes the second.
inline ::testing::AssertionResult EndLine(PtySession& s, int line, bool full = false) {
  if (full) s.Send(Enter);
  s.Send(Enter);
  return Await(s, [&] { return CursorAt(s, TextColumn, TextRow(line + 1)); },
               "the cursor at the start of line " + std::to_string(line + 1));
}

// ---------------------------------------------------------------------------
// The console picture, from the screen painter's rules.

// The painted screen under the writing status bar.
inline Picture WritingPicture(std::string_view date, std::string_view baseName) {
  return Expected::WritingScreen(baseName, date);
}

// A fresh terminal emulator fed only the given bytes: what they paint on
// their own, without anything shown before them (the glyphs).
inline ::testing::AssertionResult RepaintsOnItsOwn(std::string_view bytes, int columns, int rows,
                                                   const Picture& want) {
  Emulator replay(columns, rows);
  replay.Feed(bytes);
  auto result = SamePicture(want, replay.Snapshot(), Compared{.colours = false, .cursor = false});
  if (!result) result << "(the " << bytes.size() << " bytes sent since the resize, drawn on a blank terminal)";
  return result;
}

}  // namespace e2e
