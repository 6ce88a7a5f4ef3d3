// Whole runs of the program on the headless console, from the first
// question to the exit screen.
#include "frontend/program_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/setup_questions.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "screenfile/date_stamper.h"
#include "screenfile/screen_texts.h"
#include "tests/support/program_stop.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/expected_screen.h"
#include "tests/support/run_state_test.h"
#include "tests/support/screen_text.h"

namespace {

const std::string Thanks = " \xAF Thanks for using VANTREL for Spitfire! \xAE";
const std::string Q1(SetupQuestions::Target);

// Keeps the picture the user sees at every key read, so a test can look at
// the screen as it stood when each key was asked for.
class RecordingConsole : public HeadlessConsole {
 public:
  void Present(const Console::Screen& screen) override {
    HeadlessConsole::Present(screen);
    frames.push_back(screen);
  }
  std::vector<Console::Screen> frames;
};

// Runs the program to its end; the exit code, or -1 if it asked for more
// keys than the script has.
int RunToTheEnd(RecordingConsole& console, const std::string& keys) {
  console.Type(keys);
  const Stop stop = StopOf([] { ProgramDriver::Run(Board{}); });
  EXPECT_EQ(stop.message, "");
  return stop.exitCode;
}

// The thanks line on row 1 in light magenta on black, every other cell
// blank in those colours, the cursor under the erased pause text.
void ExpectExitScreen() {
  const Console::Screen& screen = Console::Model();
  for (int row = 1; row <= Console::Rows; ++row) {
    for (int column = 1; column <= Console::Columns; ++column) {
      const char glyph = row == 1 && column <= 43 ? Thanks[static_cast<std::size_t>(column - 1)] : ' ';
      ASSERT_EQ(screen.At(column, row), (Console::Cell{glyph, 13, 0, false})) << column << "," << row;
    }
  }
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(screen.row, 7);
}

using ProgramRun = RunStateTest;

TEST_F(ProgramRun, TypedLinesThenEscapeEndOnTheExitScreen) {
  ScratchFolder folder;
  RecordingConsole console;
  const std::string startDate = DateStamper::Today();
  EXPECT_EQ(RunToTheEnd(console, "23yHello\rWorld\x1b"), 0);
  ExpectExitScreen();
  EXPECT_EQ(console.keys.size(), 0u);
  EXPECT_EQ(console.sleeps, std::vector<int>{50});
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"}));

  // Keys read: 2, 3, y, then the H that opens the first line.
  ASSERT_GE(console.frames.size(), 4u);
  const Console::Screen& firstLine = console.frames[3];
  EXPECT_EQ(firstLine.column, 7);
  EXPECT_EQ(firstLine.row, 6);
  EXPECT_EQ(ScreenText(firstLine, 46, 24, 8), "WELCOME2");
  EXPECT_EQ(ScreenText(firstLine, 3, 24, 14), "< ESC=Exit >  ");
  // The repaint took the questions away.
  EXPECT_EQ(ScreenText(firstLine, 3, 5, 74), "\xB3" + std::string(72, ' ') + "\xB3");
  EXPECT_EQ(ScreenText(firstLine, 3, 7, 74), "\xB3" + std::string(72, ' ') + "\xB3");

  // The three moments wrote the answers, the two lines and the start date.
  if (DateStamper::Today() != startDate) GTEST_SKIP() << "the run passed midnight";
  Expected::Screen screen;
  screen.date = startDate;
  screen.credit = std::string(CreditText);
  screen.clearScreen = true;
  screen.lines = {{Expected::Cells("Hello"), false, "35"}, {Expected::Cells("World"), true, "35"}};
  for (const Expected::Form& form : Expected::Forms) {
    EXPECT_EQ(ReadBytes(std::string("WELCOME2") + form.extension), Expected::File(form, screen)) << form.extension;
  }
}

TEST_F(ProgramRun, FifteenLinesEndWithoutAFurtherKey) {
  ScratchFolder folder;
  RecordingConsole console;
  EXPECT_EQ(RunToTheEnd(console, "n0n" + std::string(15, '\r')), 0);
  ExpectExitScreen();
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"SFNWSLTR.BBS", "SFNWSLTR.CLR", "SFNWSLTR.RIP"}));

  // Line n is typed on row 5 + n, from column 7.
  ASSERT_GE(console.frames.size(), 18u);
  for (int line = 1; line <= 15; ++line) {
    const Console::Screen& frame = console.frames[static_cast<std::size_t>(2 + line)];
    EXPECT_EQ(frame.column, 7) << line;
    EXPECT_EQ(frame.row, 5 + line) << line;
  }
}

TEST_F(ProgramRun, RestartRepaintsTheScreenAndAsksFromTheFirstQuestion) {
  ScratchFolder folder;
  WriteBytes("WELCOME2.BBS", "old screen");
  RecordingConsole console;
  EXPECT_EQ(RunToTheEnd(console, "2r31n\x1b"), 0);
  ExpectExitScreen();
  EXPECT_EQ(ReadBytes("WELCOME2.BBS"), "old screen");
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"WELCOME2.BBS", "WELCOME3.BBS", "WELCOME3.CLR", "WELCOME3.RIP"}));

  // Keys read: 2, r, then the 3 of the second pass.
  ASSERT_GE(console.frames.size(), 3u);
  const Console::Screen& secondPass = console.frames[2];
  EXPECT_EQ(ScreenText(secondPass, 1, 1, 9), "  VANTREL");
  EXPECT_EQ(ScreenText(secondPass, 3, 5, 3), "\xB3  ");
  EXPECT_EQ(ScreenText(secondPass, 6, 5, 62), Q1 + " ");
  EXPECT_EQ(ScreenText(secondPass, 3, 7, 74), "\xB3" + std::string(72, ' ') + "\xB3");
  EXPECT_EQ(ScreenText(secondPass, 3, 24, 14), " 15 Lines Max ");
  EXPECT_EQ(secondPass.column, 67);
  EXPECT_EQ(secondPass.row, 5);
}

TEST_F(ProgramRun, EscapeAtTheFirstQuestionLeavesNoFile) {
  ScratchFolder folder;
  RecordingConsole console;
  EXPECT_EQ(RunToTheEnd(console, "\x1b"), 0);
  ExpectExitScreen();
  EXPECT_TRUE(folder.Entries().empty());
}

// Ctrl-C pressed while the exit screen pauses takes effect at the next
// write: ^C where the pause text stood, and the break's exit code.
TEST_F(ProgramRun, ABreakDuringTheExitPauseStopsAtTheNextWrite) {
  ScratchFolder folder;
  RecordingConsole console;
  console.Type("\x1b");
  console.Press(Console::BreakKey);
  EXPECT_EQ(RunToTheEnd(console, ""), 255);
  EXPECT_EQ(console.sleeps, std::vector<int>{50});
  EXPECT_EQ(ScreenText(1, 6, 31), "^Cusing a few milliseconds...  ");
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
