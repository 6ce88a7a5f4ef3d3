// Nothing typed is lost. A run killed outright while it waits for a key
// leaves each screen file whole up to the last finished line; a resize
// repaints the whole picture and drops no key; a window too small for the
// console shows the notice and, grown again, the same screen.
#include <termios.h>

#include <csignal>

#include "tests/support/editor_rules.h"
#include "tests/support/form_driver.h"
#include "tests/support/process_probes.h"
#include "tests/support/screen_files.h"
#include "tests/support/terminal_output.h"
#include "tests/support/wrapped_run.h"

namespace e2e::reliability {
namespace {

std::string AnsiCodeOf(char colourChoice) {
  static constexpr std::array<const char*, 6> Codes = {"32", "36", "31", "35", "33", "37"};
  return Codes.at(static_cast<std::size_t>(colourChoice - '0'));
}

int EditColourOf(char colourChoice) { return 10 + (colourChoice - '0'); }

// Key codes of typed bytes as the editor gets them: DEL is the Backspace.
std::vector<int> CodesOf(std::string_view typed) {
  std::vector<int> codes;
  for (char c : typed) codes.push_back(c == '\x7f' ? 8 : static_cast<unsigned char>(c));
  return codes;
}

std::unique_ptr<PtySession> StartProgram(const ScratchDirectory& work) {
  return std::make_unique<PtySession>(ProgramOptions(work.Path()));
}

// Types keys into line `line` and waits until the cursor stands after what
// the line keeps of them.
::testing::AssertionResult TypeKeys(PtySession& s, std::string_view typed, int line) {
  const std::string kept = EditByRules(CodesOf(typed)).kept;
  s.Send(typed);
  const int column = TextColumn + static_cast<int>(kept.size());
  return Await(
      s, [&] { return CursorAt(s, column, TextRow(line)) && TextShown(s, TextColumn, TextRow(line), kept); },
      "line " + std::to_string(line) + " to show \"" + kept + "\"");
}

struct KillCase {
  const char* name;
  char target;
  std::string baseName;
  bool existing;  // an earlier screen of that name is there, and is appended to
  char colour;
  char clear;
  std::vector<std::string> lines;  // keys typed, each line then ended with Enter
  std::string unfinished;          // typed into the next line before the kill
};
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

const std::string Earlier = "an earlier screen\r\n";

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesEachFileWholeUpToTheLastFinishedLine) {
  const KillCase& c = GetParam();
  ScratchDirectory work;
  if (c.existing) {
    for (const Expected::Form& form : Expected::Forms) WriteFileBytes(work / (c.baseName + form.extension), Earlier);
  }
  auto session = StartProgram(work);
  PtySession& s = *session;
  const std::optional<pid_t> program = s.Pid();
  ASSERT_TRUE(AnswerSetup(s, c.target, c.existing ? std::optional<char>('A') : std::nullopt, c.colour, c.clear));
  ASSERT_TRUE(AwaitEditor(s));

  Expected::Screen screen;
  screen.baseName = c.baseName;
  screen.date = std::string(FakeDateStamp);
  screen.clearScreen = c.clear == 'Y' || c.clear == 'y';
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string kept = EditByRules(CodesOf(c.lines[i])).kept;
    ASSERT_TRUE(TypeKeys(s, c.lines[i], line));
    ASSERT_TRUE(EndLine(s, line, kept.size() == 64));
    screen.lines.push_back(Expected::Line{Expected::Cells(kept), false, AnsiCodeOf(c.colour)});
  }
  const int next = static_cast<int>(c.lines.size()) + 1;
  ASSERT_TRUE(TypeKeys(s, c.unfinished, next));
  ASSERT_TRUE(AwaitIdle(s, *program, "before the kill"));

  ::kill(*program, SIGKILL);
  auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->signalled && end->signal == SIGKILL) << end->Describe();

  auto credit = CreditFromRip(ReadOr(work / (c.baseName + ".RIP")));
  ASSERT_TRUE(credit.has_value()) << "no credit in the .RIP header";
  screen.credit = *credit;
  EXPECT_TRUE(FilesHold(work, screen, false, c.existing ? Earlier : std::string()));
  std::vector<std::string> names;
  for (const Expected::Form& form : Expected::Forms) names.push_back(c.baseName + form.extension);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(work.Entries(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledRun,
    ::testing::Values(
        KillCase{"BeforeTheFirstLine", '4', "WELCOME4", false, '2', 'N', {}, ""},
        KillCase{"AfterThreeLinesOfTheNewsletter",
                 'n',
                 "SFNWSLTR",
                 false,
                 '5',
                 'Y',
                 {"Sysop 1995\x7f"
                  "6",
                  "A full line of sixty-four characters, typed to its very last one",
                  ""},
                 "half a li"},
        KillCase{"AppendedAfterTwoLines", '7', "WELCOME7", true, '0', 'n', {"alpha", "beta"}, "ga"}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture with the text of line 1 typed so far.
Picture WithFirstLine(std::string_view text, char colour) {
  Picture p = WritingPicture(FakeDateStamp, "WELCOME8");
  p.Put(TextColumn, TextRow(1), text, EditColourOf(colour), 1);
  p.cursorColumn = TextColumn + static_cast<int>(text.size());
  return p;
}

TEST(Resize, RepaintsTheWholePictureLosesNoKeyAndComesBackFromTooSmall) {
  ScratchDirectory work;
  auto session = StartProgram(work);
  PtySession& s = *session;
  const char colour = '4';
  const std::optional<pid_t> program = s.Pid();
  ASSERT_TRUE(AnswerSetup(s, '8', std::nullopt, colour, 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  ASSERT_TRUE(TypeLine(s, "Hello", 1));
  ASSERT_TRUE(AwaitIdle(s, *program, "after typing"));

  // Larger: everything is painted again, as the bytes since the resize show
  // on a blank terminal of their own.
  std::size_t mark = s.RawOutput().size();
  s.Resize(100, 30);
  ASSERT_TRUE(AwaitIdle(s, *program, "after growing to 100 x 30"));
  s.Pump(50ms);
  EXPECT_TRUE(ScreenShows(s, WithFirstLine("Hello", colour)));
  EXPECT_TRUE(RepaintsOnItsOwn(std::string_view(s.RawOutput()).substr(mark), 100, 30, WithFirstLine("Hello", colour)));

  // Keys typed while the window changes are all taken.
  s.Resize(90, 28);
  s.Send(" world");
  ASSERT_TRUE(Await(s, [&] { return static_cast<bool>(ScreenShows(s, WithFirstLine("Hello world", colour))); },
                    "\"Hello world\" after the second resize"));

  // Too small: the notice alone; keys are dropped with the tone, not typed
  // blind into the line.
  s.Resize(60, 20);
  ASSERT_TRUE(Await(s, [&] { return s.RowText(1).starts_with(TooSmallNotice); }, "the notice"));
  const int bells = s.Terminal().Bells();
  s.Send("!!");
  ASSERT_TRUE(AwaitIdle(s, *program, "with the notice shown"));
  ASSERT_TRUE(Await(s, [&] { return s.Terminal().Bells() == bells + 2; }, "a tone for each key"));
  s.Pump(50ms);
  EXPECT_TRUE(s.RowText(1).starts_with(TooSmallNotice)) << s.Dump();
  for (int row = 2; row <= 20; ++row) {
    EXPECT_EQ(s.RowText(row), Repeat(60, ' ')) << "row " << row << " under the notice\n" << s.Dump();
  }

  // Grown back: the same screen, where it was, without the dropped keys.
  mark = s.RawOutput().size();
  s.Resize(80, 25);
  ASSERT_TRUE(Await(s, [&] { return static_cast<bool>(ScreenShows(s, WithFirstLine("Hello world", colour))); },
                    "the screen back at 80 x 25"))
      << ScreenShows(s, WithFirstLine("Hello world", colour)).message();
  ASSERT_TRUE(AwaitIdle(s, *program, "back at 80 x 25"));
  EXPECT_TRUE(
      RepaintsOnItsOwn(std::string_view(s.RawOutput()).substr(mark), 80, 25, WithFirstLine("Hello world", colour)));

  s.Send(Escape);
  auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  Expected::Screen screen;
  screen.baseName = "WELCOME8";
  screen.date = std::string(FakeDateStamp);
  screen.lines = {Expected::Line{Expected::Cells("Hello world"), true, AnsiCodeOf(colour)}};
  auto credit = CreditFromRip(ReadOr(work / "WELCOME8.RIP"));
  ASSERT_TRUE(credit.has_value());
  screen.credit = *credit;
  EXPECT_TRUE(FilesHold(work, screen, true));
  EXPECT_TRUE(OnlyMeantBytes(s.RawOutput()));
}

// Stopped from outside (SIGSTOP cannot be caught) and continued: meanwhile
// a shell takes the terminal back to cooked mode and writes over the
// screen. On SIGCONT the program must take raw mode again and repaint
// everything; the keys typed after go into the line, and at the end the
// terminal gets the modes it had before the program started.
TEST(StopAndContinue, TakesRawModeBackRepaintsAndKeepsTheLine) {
  ScratchDirectory work;
  WrappedRun run(WrappedRun::In(work.Path(), FakeTime));
  PtySession& s = run.S();
  const char colour = '4';
  ASSERT_TRUE(AnswerSetup(s, '8', std::nullopt, colour, 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  ASSERT_TRUE(TypeLine(s, "before", 1));
  auto program = ProgramIn(s);
  ASSERT_TRUE(program.has_value());
  ASSERT_TRUE(AwaitIdle(s, *program, "before the stop"));

  ::kill(*program, SIGSTOP);
  ASSERT_TRUE(Await(s, [&] { return ReadOr("/proc/" + std::to_string(*program) + "/stat").find(") T ") != std::string::npos; },
                    "the program to stop"));
  const int terminal = ::open(("/proc/" + std::to_string(*program) + "/fd/0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  termios cooked{};
  ::tcgetattr(terminal, &cooked);
  cooked.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_oflag |= OPOST;
  ::tcsetattr(terminal, TCSANOW, &cooked);
  const std::string_view shell = "\x1b[0m\x1b[H\x1b[2J[1]+  Stopped   vantrel\r\n$ fg\r\n";
  ASSERT_EQ(::write(terminal, shell.data(), shell.size()), static_cast<ssize_t>(shell.size()));
  ASSERT_TRUE(Await(s, [&] { return s.RowText(1).starts_with("[1]+  Stopped"); }, "the shell's lines"));

  ::kill(*program, SIGCONT);
  EXPECT_TRUE(Await(s, [&] { return static_cast<bool>(ScreenShows(s, WithFirstLine("before", colour))); },
                    "the whole screen painted again"))
      << ScreenShows(s, WithFirstLine("before", colour)).message();
  ASSERT_TRUE(AwaitIdle(s, *program, "after the continue"));
  termios now{};
  ::tcgetattr(terminal, &now);
  ::close(terminal);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "raw mode not taken again";
  EXPECT_EQ(now.c_iflag & (ICRNL | IXON), 0u);

  s.Send(", after");
  ASSERT_TRUE(Await(
      s, [&] { return TextShown(s, TextColumn, TextRow(1), "before, after") && CursorAt(s, TextColumn + 13, TextRow(1)); },
      "the keys typed after the continue"));
  s.Send(Escape);
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  Expected::Screen screen;
  screen.baseName = "WELCOME8";
  screen.date = std::string(FakeDateStamp);
  screen.lines = {Expected::Line{Expected::Cells("before, after"), true, AnsiCodeOf(colour)}};
  screen.credit = CreditFromRip(ReadOr(work / "WELCOME8.RIP")).value_or("");
  EXPECT_TRUE(FilesHold(work, screen, true));
}

}  // namespace
}  // namespace e2e::reliability
