// The four setup questions: which keys they take, what they set, where
// they and their echoes stand, and which files they touch.
#include "frontend/setup_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frontend/program_driver.h"
#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/headless_console.h"
#include "tests/support/program_stop.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/run_state_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace std::string_literals;

const std::string Q1 = "Enter Number Of WELCOME Screen 2-9 Or Enter N For SFNWSLTR:  ";
const std::string Q2 = "File Exists... Overwrite/Append/Restart/Exit? [O/A/R/E]  ";
const std::string Q3 = "Enter Foreground Color (ANSI/RIP Screens) (";
const std::string Q4 = "Add Clear Screen Character To Beginning?  [Y/N]  ";
const std::string Thanks = " \xAF Thanks for using VANTREL for Spitfire! \xAE";

// Each test runs in a directory of its own, so that the existence test sees
// only the files the test makes.
class SetupDialogTest : public RunStateTest {
 protected:
  static void MakeFile(const std::string& name, const std::string& bytes) { WriteBytes(name, bytes); }
  std::set<std::string> Files() const {
    const std::vector<std::string> names = folder_.Entries();
    return {names.begin(), names.end()};
  }

 private:
  ScratchFolder folder_;
};

struct Mark {
  int column, row;
  std::string text;
};

// Two opposite starting records: a field the dialog forgets to set shows up
// against one of them.
struct Start {
  WriteMode mode;
  bool settled, clear;
  char colour;
};
constexpr Start Starts[] = {{WriteMode::Append, false, true, '9'}, {WriteMode::Overwrite, true, false, '8'}};

struct DialogCase {
  const char* name;
  const char* existing;  // .BBS file made beforehand (a folder if it ends in "/"), or none
  std::string keys;
  std::string baseName;
  WriteMode mode;
  bool settled;
  std::optional<char> colour;  // none: not asked, left as it was
  std::optional<bool> clear;
  std::vector<Mark> screen;
  int cursorRow;  // the dialog ends at column 1
  std::size_t keysLeft = 0;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class AskSetupAnswers : public SetupDialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AskSetupAnswers, SetTheRecordAndEchoWhereTheQuestionsStand) {
  const DialogCase& c = GetParam();
  const std::string existing = c.existing != nullptr ? c.existing : "";
  if (existing.ends_with('/')) {
    std::filesystem::create_directory(existing);
  } else if (!existing.empty()) {
    MakeFile(existing, "old screen");
  }
  for (const Start& start : Starts) {
    SCOPED_TRACE(start.colour);
    HeadlessConsole console;
    RunState.BaseName = "JUNKJUNK";
    RunState.WriteMode = start.mode;
    RunState.TargetSettled = start.settled;
    RunState.AddClearScreen = start.clear;
    RunState.ColourChoice = start.colour;
    console.Type(c.keys);
    const int descriptors = OpenDescriptorCount();

    EXPECT_TRUE(SetupDialog::AskSetup());

    EXPECT_EQ(RunState.BaseName, c.baseName);
    EXPECT_EQ(RunState.WriteMode, c.mode);
    EXPECT_EQ(RunState.TargetSettled, c.settled);
    EXPECT_EQ(RunState.ColourChoice, c.colour.value_or(start.colour));
    EXPECT_EQ(RunState.AddClearScreen, c.clear.value_or(start.clear));
    for (const Mark& mark : c.screen) {
      EXPECT_EQ(ScreenText(mark.column, mark.row, static_cast<int>(mark.text.size())), mark.text)
          << "at column " << mark.column << " of row " << mark.row;
    }
    EXPECT_EQ(Console::CursorColumn(), 1);
    EXPECT_EQ(Console::CursorRow(), c.cursorRow);
    EXPECT_EQ(console.keys.size(), c.keysLeft);
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the existence test left a file open";
    EXPECT_TRUE(console.tones.empty());
    EXPECT_EQ(console.bells, 0);
  }
  // The dialog only looks: nothing is made or changed.
  std::set<std::string> expected;
  if (!existing.empty()) expected.insert(existing.substr(0, existing.find('/')));
  EXPECT_EQ(Files(), expected);
}

// Echo columns: 67, 63, 71 and 55. With no .BBS file the colour question
// takes row 7 and the clear-screen question row 9; otherwise rows 9 and 11.
INSTANTIATE_TEST_SUITE_P(
    Table, AskSetupAnswers,
    ::testing::Values(
        DialogCase{"LowerCaseNIsTheNewsletterAndEchoesAsTyped", nullptr, "n3y", "SFNWSLTR", WriteMode::Create, true,
                   '3', true, {{6, 5, Q1 + "n"}, {6, 7, Q3}, {71, 7, "3"}, {6, 9, Q4 + "Y"}}, 10},
        DialogCase{"UpperCaseNIsTheNewsletter", nullptr, "N5n", "SFNWSLTR", WriteMode::Create, true, '5', false,
                   {{67, 5, "N"}, {71, 7, "5"}, {55, 9, "N"}}, 10},
        DialogCase{"OtherKeysAtTheFirstQuestionLeaveNoTrace", nullptr, "10az\r\x82 " "90n",
                   "WELCOME9", WriteMode::Create, true, '0', false, {{64, 5, ":  9    "}, {6, 7, Q3}}, 10},
        DialogCase{"ExtendedKeysAreJudgedByTheirScanCode", nullptr, "\0H\0" "3\0P\0" "2\0" "1y"s, "WELCOME3",
                   WriteMode::Create, true, '2', true, {{67, 5, "3 "}, {71, 7, "2 "}, {55, 9, "Y "}}, 10},
        DialogCase{"SixAndOtherKeysAtTheColourQuestionAreIgnored", nullptr, "76a\x1b" "5N", "WELCOME7",
                   WriteMode::Create, true, '5', false, {{71, 7, "5 "}}, 10},
        DialogCase{"EscapeIsIgnoredAfterTheFirstQuestion", "WELCOME4.BBS", "4\x1b" "a\x1b" "1\x1b" "n", "WELCOME4",
                   WriteMode::Append, true, '1', false,
                   {{6, 7, Q2 + "A"}, {6, 9, Q3}, {71, 9, "1"}, {6, 11, Q4 + "N"}}, 12},
        DialogCase{"LowerCaseOOverwrites", "WELCOME8.BBS", "8xo0y", "WELCOME8", WriteMode::Overwrite, true, '0',
                   true, {{63, 7, "O"}, {71, 9, "0"}, {55, 11, "Y"}}, 12},
        // The End key's scan code is the letter O.
        DialogCase{"EndKeyOverwrites", "WELCOME5.BBS", "5\0O4Y"s, "WELCOME5", WriteMode::Overwrite, true, '4', true,
                   {{63, 7, "O"}}, 12},
        DialogCase{"OnlyTheBbsFileCountsAsExisting", "WELCOME6.CLR", "64y", "WELCOME6", WriteMode::Create, true,
                   '4', true, {{6, 7, Q3}, {6, 9, Q4}}, 10},
        // A folder cannot be read as a file, so there is no screen to ask about.
        DialogCase{"AFolderCountsAsNoFile", "WELCOME4.BBS/", "43y", "WELCOME4", WriteMode::Create, true, '3', true,
                   {{6, 7, Q3}, {6, 9, Q4 + "Y"}}, 10},
        DialogCase{"RestartAsksNothingMore", "WELCOME2.BBS", "2r5y", "WELCOME2", WriteMode::Create, false,
                   std::nullopt, std::nullopt, {{6, 7, Q2 + "R"}, {6, 9, std::string(40, ' ')}}, 9, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, QuestionsAndSwatchesStandInTheirColours) {
  HeadlessConsole console;
  console.Type("20n");
  EXPECT_TRUE(SetupDialog::AskSetup());

  for (int column = 6; column <= 67; ++column) {
    EXPECT_EQ(Console::Model().At(column, 5).colour, 14) << column;
    EXPECT_EQ(Console::Model().At(column, 5).background, 4) << column;
  }
  EXPECT_EQ(ScreenText(49, 7, 23), "0=\xDB" "1=\xDB" "2=\xDB" "3=\xDB" "4=\xDB" "5=\xDB" "):  0");
  for (int column = 6; column <= 71; ++column) {
    const int offset = column - 49;
    const bool block = offset >= 0 && offset < 18 && offset % 3 == 2;
    EXPECT_EQ(Console::Model().At(column, 7).colour, block ? 10 + offset / 3 : 14) << column;
    EXPECT_EQ(Console::Model().At(column, 7).background, 4) << column;
  }
  EXPECT_EQ(Console::Model().At(55, 9).colour, 14);
}

TEST_F(SetupDialogTest, RestartedDialogAsksTheFirstQuestionAgain) {
  MakeFile("WELCOME2.BBS", "old screen");
  HeadlessConsole console;
  console.Type("2R");
  EXPECT_TRUE(SetupDialog::AskSetup());
  ASSERT_FALSE(RunState.TargetSettled);

  Console::ClearScreen();
  console.Type("3" "2" "n");
  EXPECT_TRUE(SetupDialog::AskSetup());
  EXPECT_TRUE(RunState.TargetSettled);
  EXPECT_EQ(RunState.BaseName, "WELCOME3");
  EXPECT_EQ(RunState.WriteMode, WriteMode::Create);
  EXPECT_EQ(ScreenText(6, 5, 62), Q1 + "3");
  EXPECT_EQ(ScreenText(6, 7, 43), Q3);
}

struct LeavingCase {
  const char* name;
  const char* existing;
  std::string keys;
  std::size_t keysLeft;  // what follows the leaving key is never read
};

void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }

class AskSetupLeaves : public SetupDialogTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(AskSetupLeaves, ToTheExitScreenWithoutTouchingAFile) {
  const LeavingCase& c = GetParam();
  if (c.existing != nullptr) MakeFile(c.existing, "old screen");
  const std::set<std::string> before = Files();
  HeadlessConsole console;
  console.Type(c.keys);
  const Stop stop = StopOf([] { ProgramDriver::Run(Board{}); });
  EXPECT_EQ(stop.exitCode, 0) << (stop.keysRanOut ? "the dialog asked for more keys" : "the run returned");
  EXPECT_EQ(ScreenText(1, 1, 44), Thanks + " ");
  EXPECT_EQ(console.keys.size(), c.keysLeft);
  EXPECT_EQ(Files(), before);
  if (c.existing != nullptr) {
    EXPECT_EQ(ReadBytes(c.existing), "old screen");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AskSetupLeaves,
                         ::testing::Values(LeavingCase{"EscapeAtTheFirstQuestion", nullptr, "1\x1b" "3y", 2},
                                           LeavingCase{"EscapeAtTheFirstQuestionWithAFile", "WELCOME2.BBS", "\x1b" "2",
                                                       1},
                                           LeavingCase{"ExitAtTheFileQuestion", "WELCOME7.BBS", "7e3y", 2},
                                           LeavingCase{"UpperCaseExit", "SFNWSLTR.BBS", "NE", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A character code page 437 lacks (pasted, or typed on a keyboard of
// another country) is one more key no question takes: no echo, no tone.
TEST_F(SetupDialogTest, ACharacterTheCodePageLacksIsIgnoredWithoutATone) {
  HeadlessConsole console;
  for (int key : {Console::RefusedKey, int{'2'}, Console::RefusedKey, int{'0'}, Console::RefusedKey, int{'n'}}) {
    console.Press(key);
  }
  EXPECT_TRUE(SetupDialog::AskSetup());
  EXPECT_EQ(RunState.BaseName, "WELCOME2");
  EXPECT_EQ(RunState.ColourChoice, '0');
  EXPECT_FALSE(RunState.AddClearScreen);
  EXPECT_EQ(console.bells, 0);
  EXPECT_TRUE(console.tones.empty());
  EXPECT_EQ(ScreenText(67, 5, 2), "2 ");
}

}  // namespace
