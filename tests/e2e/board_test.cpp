// The SysOp's own board, run by the built program in a pseudo-terminal: the
// names from the command line or the config file, the folder of -C, and
// --show of the program's own files, piped and on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screenfile/screen_texts.h"
#include "tests/support/colour_output.h"
#include "tests/support/expected_screen.h"
#include "tests/support/form_driver.h"
#include "tests/support/pty_session.h"

namespace e2e {
namespace {

const std::string DefaultBbsName = Expected::BbsName;
const std::string DefaultSysop = Expected::SysopName;
const std::vector<std::string> ScreenFiles = {"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"};

struct Screens {
  std::map<std::string, std::string> files;  // name → bytes, for the three files
  std::string sysopOnStatusBar;              // columns 58–77 of row 24 while a line is typed
};

// One whole run: screen 2, light cyan, the clear-screen answer, one line
// "Hello" ended with Enter, then Escape on the empty second line. Every key
// waits until the screen shows the one before it taken. Every run starts on
// the same fixed date, so that runs a test compares differ in nothing else,
// even across midnight.
Screens TypeScreen(const std::vector<std::string>& options, const std::string& workingDirectory,
                   const std::string& filesIn, std::map<std::string, std::string> env = {}, char clear = 'N') {
  PtySession::Options start;
  start.argv = {VANTREL_BINARY};
  start.argv.insert(start.argv.end(), options.begin(), options.end());
  start.workingDirectory = workingDirectory;
  start.env = std::move(env);
  start.fakeTime = FakeTime;
  PtySession s(start);

  Screens screens;
  EXPECT_TRUE(AnswerSetup(s, '2', std::nullopt, '1', clear));
  EXPECT_TRUE(AwaitEditor(s));
  EXPECT_TRUE(s.ScreenContains("Saved:  WELCOME2")) << s.Dump();
  screens.sysopOnStatusBar = s.TextAt(58, 24, 20);
  EXPECT_TRUE(TypeLine(s, "Hello", 1));
  EXPECT_TRUE(EndLine(s, 1));
  s.Send(Escape);
  const auto status = s.WaitForExit();
  EXPECT_TRUE(status.has_value() && status->Describe() == "exit code 0") << s.Dump();
  for (const std::string& name : ScreenFiles) screens.files[name] = ReadFileBytes(filesIn + "/" + name).value_or("");
  return screens;
}

std::string ReplacedEverywhere(std::string bytes, const std::string& from, const std::string& to, int expected) {
  int count = 0;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++count;
  }
  EXPECT_EQ(count, expected) << "occurrences of \"" << from << "\"";
  return bytes;
}

// Where the default run has each name field: once in the .BBS and .CLR
// headers, twice (black copy, then coloured) in the .RIP.
std::map<std::string, std::string> WithNames(const Screens& plain, const std::string& bbsName,
                                             const std::string& sysop) {
  std::map<std::string, std::string> want;
  for (const std::string& name : ScreenFiles) {
    const int times = name.ends_with(".RIP") ? 2 : 1;
    want[name] = ReplacedEverywhere(ReplacedEverywhere(plain.files.at(name), DefaultBbsName, bbsName, times),
                                    DefaultSysop, sysop, times);
  }
  return want;
}

class BoardRun : public ::testing::Test {
 protected:
  void SetUp() override { plain_ = TypeScreen({}, plainDir_.Path(), plainDir_.Path()); }
  ScratchDirectory plainDir_;
  Screens plain_;
};

TEST_F(BoardRun, BothNamesChangeOnlyTheirFieldsAndDashCWritesIntoTheFolder) {
  EXPECT_EQ(plain_.sysopOnStatusBar, DefaultSysop);
  ASSERT_FALSE(plain_.files.at("WELCOME2.BBS").empty());

  ScratchDirectory work;
  std::filesystem::create_directory(work / "display");
  // "Café ≡ Owl" is 10 characters: 10 blanks left, 10 right; "Zoë" 3: 8 and 9.
  const Screens named =
      TypeScreen({"-C", "display", "--bbs-name=Caf\xC3\xA9 \xE2\x89\xA1 Owl", "--sysop", "Zo\xC3\xAB"}, work.Path(),
                 work / "display");
  const std::string bbsName = std::string(10, ' ') + "Caf\x82 \xF0 Owl" + std::string(10, ' ');
  const std::string sysop = std::string(8, ' ') + "Zo\x89" + std::string(9, ' ');

  EXPECT_EQ(work.Entries(), std::vector<std::string>{"display"});
  const auto want = WithNames(plain_, bbsName, sysop);
  for (const std::string& name : ScreenFiles) {
    EXPECT_EQ(named.files.at(name).size(), plain_.files.at(name).size()) << name;
    EXPECT_TRUE(named.files.at(name) == want.at(name)) << name << " differs beyond the two name fields";
  }
  EXPECT_EQ(named.sysopOnStatusBar, std::string(8, ' ') + "Zo\xC3\xAB" + std::string(9, ' '));
}

TEST_F(BoardRun, TheConfigFileGivesNamesAndFolderAndAnOptionWinsOverIt) {
  ScratchDirectory work;
  ScratchDirectory config;
  ScratchDirectory display;
  std::filesystem::create_directory(config / "vantrel");
  WriteFileBytes(config / "vantrel/config",
                 "# the board\n"
                 "bbs-name = Night Owl\n"
                 "\n"
                 "sysop = Bob\n"
                 "directory = " + display.Path() + "\n");
  const Screens named = TypeScreen({"--sysop=Ann Marsh"}, work.Path(), display.Path(),
                                   {{"XDG_CONFIG_HOME", config.Path()}});
  EXPECT_EQ(work.Entries(), std::vector<std::string>{});
  const auto want = WithNames(plain_, std::string(10, ' ') + "Night Owl" + std::string(11, ' '),
                              std::string(5, ' ') + "Ann Marsh" + std::string(6, ' '));
  for (const std::string& name : ScreenFiles)
    EXPECT_TRUE(named.files.at(name) == want.at(name)) << name << " differs beyond the two name fields";
}

// The rows of a form as glyphs, without the blanks at their ends.
std::string ShownRows(const Expected::Rows& rows) {
  std::string shown;
  for (std::string row : rows) {
    std::erase_if(row, [](char c) { return c == '\x10'; });
    while (!row.empty() && row.back() == ' ') row.pop_back();
    shown += Cp437ToUtf8(row) + "\n";
  }
  return shown;
}

// The default run's screen: "Hello" ended with Enter, then an empty line
// ended with Escape.
Expected::Screen DefaultScreen() {
  Expected::Screen s;
  s.credit = std::string(CreditText);
  s.lines = {{Expected::Cells("Hello"), false, "36"}, {Expected::Cells(""), true, "36"}};
  return s;
}

Expected::Rows BbsRows(const Expected::Screen& s) {
  Expected::Rows rows = Expected::BbsHeader(s);
  for (const Expected::Line& line : s.lines) rows.push_back(Expected::BbsTextRow(line));
  for (const std::string& row : Expected::BbsFooter(s)) rows.push_back(row);
  return rows;
}

TEST_F(BoardRun, ShowPipedGivesEachRowAsGlyphsAndColoursOnly) {
  const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, "--show", "WELCOME2.BBS", "WELCOME2.CLR"}, plainDir_.Path());
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  EXPECT_EQ(run.standardError, "");
  EXPECT_TRUE(OnlyColours(run.standardOutput)) << run.standardOutput;

  // The .BBS is plain text in the terminal's own colours: its rows, without
  // the lead-in and the closing 0x10.
  const Expected::Rows bbs = BbsRows(DefaultScreen());
  const std::string bbsShown = ShownRows(bbs);
  ASSERT_GE(run.standardOutput.size(), bbsShown.size());
  EXPECT_EQ(run.standardOutput.substr(0, bbsShown.size()), bbsShown);

  // The .CLR's rows stand where the cursor moves put them, with the glyphs
  // of the .BBS (but the credit row, one column off), in their colours.
  const std::string clr = run.standardOutput.substr(bbsShown.size());
  const std::string clrText = WithoutColours(clr);
  const std::string allButCredit = ShownRows(Expected::Rows(bbs.begin(), bbs.end() - 1));
  EXPECT_EQ(clrText.substr(0, allButCredit.size()), allButCredit);
  EXPECT_EQ(std::count(clrText.begin(), clrText.end(), '\n'), static_cast<long>(bbs.size()));
  EXPECT_NE(clr.find("\x1b[0;93;44m" + std::string(DefaultBbsNameField)), std::string::npos);
  EXPECT_NE(clr.find("\x1b[0;96;44mHello"), std::string::npos);
  EXPECT_TRUE(clr.ends_with("\x1b[0m\n"));
}

// An appended .CLR with the clear-screen choice, on a terminal: both
// screens one after the other, below what stood there, nothing cleared.
TEST_F(BoardRun, ShowOnATerminalGivesEveryScreenOfAnAppendedFile) {
  Expected::Screen first = DefaultScreen(), second = DefaultScreen();
  first.clearScreen = second.clearScreen = true;
  second.lines = {{Expected::Cells("Again"), false, "33"}};
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.CLR", Expected::File(Expected::Forms[1], first) + Expected::File(Expected::Forms[1], second));

  PtySession::Options start;
  start.argv = {"/bin/sh", "-c", "echo left-over text; exec \"$0\" --show WELCOME2.CLR", VANTREL_BINARY};
  start.workingDirectory = work.Path();
  start.rows = 25;
  PtySession s(start);
  const auto status = s.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->Describe(), "exit code 0") << s.Dump();

  EXPECT_EQ(s.TextAt(1, 1, 14), "left-over text") << s.Dump();
  // Screen one on rows 2 to 11, screen two on rows 12 to 20.
  for (const int top : {2, 12}) {
    EXPECT_EQ(s.TextAt(1, top + 1, 4), "┌─│ ") << s.Dump();
    EXPECT_EQ(s.TextAt(4, top + 1, 30), DefaultBbsNameField);
    const CellLook name = s.LookAt(14, top + 1);
    EXPECT_EQ(name.foreground, 11);
    EXPECT_EQ(name.background, 4);
  }
  EXPECT_EQ(s.TextAt(8, 7, 5), "Hello") << s.Dump();
  EXPECT_EQ(s.LookAt(8, 7).foreground, 14);
  EXPECT_EQ(s.TextAt(8, 17, 5), "Again") << s.Dump();
  EXPECT_EQ(s.LookAt(8, 17).foreground, 11);
  EXPECT_EQ(s.LookAt(8, 17).background, 4);
  EXPECT_NE(s.RowText(20).find(std::string(CreditText)), std::string::npos) << s.Dump();
  EXPECT_TRUE(OnlyColours(s.RawOutput()));
  EXPECT_EQ(s.RawOutput().find('\x10'), std::string::npos);
}

TEST_F(BoardRun, ShowNamesAFileItCannotReadAndStillShowsTheRest) {
  std::filesystem::create_directory(plainDir_ / "folder.CLR");
  const DetachedRun run = RunWithoutTerminal(
      {VANTREL_BINARY, "--show", "MISSING.CLR", "folder.CLR", "WELCOME2.BBS"}, plainDir_.Path());
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->Describe(), "exit code 66");
  EXPECT_EQ(run.standardError,
            "vantrel: MISSING.CLR: not in the current folder\n"
            "vantrel: folder.CLR: Is a directory\n");
  EXPECT_NE(run.standardOutput.find("This BBS"), std::string::npos);
}

}  // namespace
}  // namespace e2e
