// Whole runs through the three moments, compared byte for byte with the
// screens built from the layouts' rows, and the ways a run can stop.
#include "screenfile/screen_file_set.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/expected_screen.h"
#include "tests/support/run_state_test.h"
#include "platform/headless_console.h"
#include "platform/text_file.h"
#include "tests/support/program_stop.h"
#include "tests/support/scratch_folder.h"
#include "screenfile/screen_texts.h"

namespace {

namespace fs = std::filesystem;
using Expected::Cells;
using Expected::Line;
using Expected::Screen;

const std::vector<std::string> Extensions = {".BBS", ".CLR", ".RIP"};

// Each run starts as the first of its process: no lock held from before.
void SetUpRun() { TextFile::ReleaseWriteLock(); }

// The content a run's moments are given, made from the expected screen's
// values alone.
::Screen::Content ContentOf(const Screen& screen, std::string colourCode = "32") {
  ::Screen::Content content;
  content.baseName = screen.baseName;
  content.dateStamp = screen.date;
  content.ansiColourCode = std::move(colourCode);
  content.addClearScreen = screen.clearScreen;
  return content;
}

// Hands one line over as the editor leaves it, in the colour it was typed in.
void AppendLine(const Screen& screen, const Line& line) {
  ScreenFileSet::AppendLine(ContentOf(screen, line.colourCode), {line.cells, line.endedByEscape});
}

// Between the moments the program waits for a key: nothing may be open.
void ExpectAllClosed(int descriptorsBefore) {
  EXPECT_FALSE(ScreenFileSet::HandleOpen());
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// Whether another process (or another open of the file) could lock it now.
bool Lockable(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// One run as the driver plays it: headers, each line, footers. From the
// headers on, the one descriptor left open is the lock on the .BBS.
void PlayRun(const Screen& screen, WriteMode mode) {
  SetUpRun();
  const int descriptors = OpenDescriptorCount() + 1;
  ScreenFileSet::WriteHeaders(ContentOf(screen), mode);
  ExpectAllClosed(descriptors);
  EXPECT_FALSE(Lockable(screen.baseName + ".BBS")) << "the screen is not locked";
  for (const Line& line : screen.lines) {
    AppendLine(screen, line);
    ExpectAllClosed(descriptors);
  }
  const Stop stop = StopOf([&] { ScreenFileSet::WriteFooters(ContentOf(screen)); });
  EXPECT_EQ(stop.exitCode, -1) << "the footers return to the driver, which ends the run";
  EXPECT_EQ(stop.message, "");
  ExpectAllClosed(descriptors);
  TextFile::ReleaseWriteLock();
  EXPECT_TRUE(Lockable(screen.baseName + ".BBS"));
}

// A file's bytes, or what stands in its place.
std::string Contents(const std::string& name) {
  if (fs::is_directory(name)) return "(a directory)";
  if (!fs::exists(name)) return "(no file)";
  return ReadBytes(name);
}

void ExpectScreenFiles(const std::string& baseName, const std::function<std::string(const Expected::Form&)>& bytes) {
  for (const Expected::Form& form : Expected::Forms) {
    EXPECT_EQ(ReadBytes(baseName + form.extension), bytes(form)) << form.extension;
  }
}

Screen MakeScreen(std::string baseName, std::vector<Line> lines, bool clearScreen = false) {
  Screen screen;
  screen.baseName = std::move(baseName);
  screen.credit = std::string(CreditText);
  screen.clearScreen = clearScreen;
  screen.lines = std::move(lines);
  return screen;
}

std::vector<Line> NumberedLines(int count, bool lastByEscape) {
  std::vector<Line> lines;
  for (int n = 1; n <= count; ++n) lines.push_back({Cells("Line " + std::to_string(n) + " of the board news")});
  lines.back().endedByEscape = lastByEscape;
  return lines;
}

struct WholeRun {
  const char* name;
  Screen screen;
  std::size_t bbsSize;  // 0 where no size is stated
};
void PrintTo(const WholeRun& c, std::ostream* out) { *out << c.name; }

class WholeRuns : public RunStateTest, public ::testing::WithParamInterface<WholeRun> {
 protected:
  HeadlessConsole console;
  ScratchFolder folder;
};

TEST_P(WholeRuns, WriteEveryRowOfAllThreeFiles) {
  const WholeRun& run = GetParam();
  PlayRun(run.screen, WriteMode::Create);
  ExpectScreenFiles(run.screen.baseName, [&](const Expected::Form& form) { return Expected::File(form, run.screen); });
  if (run.bbsSize != 0) {
    EXPECT_EQ(fs::file_size(run.screen.baseName + ".BBS"), run.bbsSize);
  }
}

// Bytes the editor keeps: an extended key's 0 and scan code, control
// bytes, a 0x1A with text after it, and code page 437 bytes above 0x7F.
const std::string OddBytes = Cells(std::string("\0\x3B", 2) + "F1" + std::string("\0\x48", 2) + "\x1A" +
                                   "after Ctrl-Z \x80\x9B\xB3\xDB\xFF\x07\x1B[0m\x0D\x0A end");
// A full line whose last cell is 0x1A, so in the .RIP row of the line
// Escape ended it stands right before the CR LF.
const std::string FullLineEndingInCtrlZ = std::string(63, '\xC4') + "\x1A";

std::vector<Line> SixColours() {
  std::vector<Line> lines;
  for (const char* code : {"32", "36", "31", "35", "33", "37"}) {
    lines.push_back({Cells(std::string("In colour ") + code), false, code});
  }
  lines.back().endedByEscape = true;
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholeRuns,
    ::testing::Values(WholeRun{"FifteenLinesByEnter", MakeScreen("WELCOME2", NumberedLines(15, false)), 1863},
                      WholeRun{"FifteenLinesWithClearScreen", MakeScreen("WELCOME2", NumberedLines(15, false), true),
                               1864},
                      WholeRun{"EscapeOnLineFifteen", MakeScreen("WELCOME6", NumberedLines(15, true)), 1863},
                      WholeRun{"EscapeOnFirstLine", MakeScreen("WELCOME3", {{Cells(""), true}}), 729},
                      WholeRun{"EscapeOnFirstLineWithClearScreen", MakeScreen("WELCOME3", {{Cells(""), true}}, true),
                               730},
                      WholeRun{"ExtendedKeysControlAndHighBytes",
                               MakeScreen("WELCOME4", {{OddBytes}, {FullLineEndingInCtrlZ, true}}), 404 + 2 * 81 + 244},
                      WholeRun{"NewsletterFooter", MakeScreen("SFNWSLTR", NumberedLines(3, false)), 0},
                      WholeRun{"WelcomeFooter", MakeScreen("WELCOME9", NumberedLines(3, false)), 0},
                      WholeRun{"EachColourCode", MakeScreen("WELCOME5", SixColours()), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- earlier contents ----

struct EarlierContents {
  const char* name;
  WriteMode mode;
  std::string tail;  // added to each earlier file after its screen
  bool keepsEarlierScreen;
};
void PrintTo(const EarlierContents& c, std::ostream* out) { *out << c.name; }

class OverEarlierFiles : public RunStateTest, public ::testing::WithParamInterface<EarlierContents> {
 protected:
  HeadlessConsole console;
  ScratchFolder folder;
};

TEST_P(OverEarlierFiles, AppendAddsAWholeScreenAndTheOthersStartAfresh) {
  const EarlierContents& c = GetParam();
  Screen first = MakeScreen("WELCOME7", NumberedLines(2, false));
  PlayRun(first, WriteMode::Create);
  for (const std::string& extension : Extensions) {
    WriteBytes("WELCOME7" + extension, ReadBytes("WELCOME7" + extension) + c.tail);
  }

  Screen second = MakeScreen("WELCOME7", {{Cells("A later note"), true, "36"}}, true);
  second.date = "12-31-99";
  PlayRun(second, c.mode);

  ExpectScreenFiles("WELCOME7", [&](const Expected::Form& form) {
    return (c.keepsEarlierScreen ? Expected::File(form, first) : "") + Expected::File(form, second);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, OverEarlierFiles,
    ::testing::Values(EarlierContents{"AppendTwice", WriteMode::Append, "", true},
                      // An editor may have closed the file with end-of-file marks.
                      EarlierContents{"AppendAfterEndOfFileMarks", WriteMode::Append, "\x1A\x1A\x1A", true},
                      EarlierContents{"OverwriteEmptiesAllThree", WriteMode::Overwrite, std::string(3000, 'x'), false},
                      EarlierContents{"CreateEmptiesAllThree", WriteMode::Create, std::string(3000, 'x'), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stops ----

// Every file is checked, as the mode will open it, before the headers
// touch any: an earlier screen stays whole, and no file is made.
struct UnwritableFile {
  const char* name;
  WriteMode mode;
  const char* extension;
  bool directory;  // a directory of that name instead of no file at all
  int code;
};
void PrintTo(const UnwritableFile& c, std::ostream* out) { *out << c.name; }

class HeaderCheck : public RunStateTest, public ::testing::WithParamInterface<UnwritableFile> {
 protected:
  HeadlessConsole console;
  ScratchFolder folder;
};

TEST_P(HeaderCheck, StopsBeforeAnyFileIsTouched) {
  const UnwritableFile& c = GetParam();
  const Screen earlier = MakeScreen("WELCOME8", NumberedLines(1, false));
  PlayRun(earlier, WriteMode::Create);
  // End-of-file marks that an append would cut, to show that none is cut.
  for (const std::string& extension : Extensions) {
    WriteBytes("WELCOME8" + extension, ReadBytes("WELCOME8" + extension) + "\x1A");
  }
  // Create is the mode the dialog settles on when there is no .BBS file.
  if (c.mode == WriteMode::Create) fs::remove("WELCOME8.BBS");
  fs::remove(std::string("WELCOME8") + c.extension);
  if (c.directory) fs::create_directory(std::string("WELCOME8") + c.extension);
  std::vector<std::string> before;
  for (const std::string& extension : Extensions) before.push_back(Contents("WELCOME8" + extension));

  Screen again = earlier;
  again.clearScreen = true;
  SetUpRun();
  const int descriptors = OpenDescriptorCount();
  ExpectRuntimeError(StopOf([&] { ScreenFileSet::WriteHeaders(ContentOf(again), c.mode); }), c.code);

  ExpectAllClosed(descriptors);
  for (std::size_t i = 0; i < Extensions.size(); ++i) {
    EXPECT_EQ(Contents("WELCOME8" + Extensions[i]), before[i]) << Extensions[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeaderCheck,
    ::testing::Values(UnwritableFile{"AppendMissingRip", WriteMode::Append, ".RIP", false, TextFile::FileNotFound},
                      UnwritableFile{"AppendMissingClr", WriteMode::Append, ".CLR", false, TextFile::FileNotFound},
                      UnwritableFile{"AppendMissingBbs", WriteMode::Append, ".BBS", false, TextFile::FileNotFound},
                      UnwritableFile{"AppendRipIsADirectory", WriteMode::Append, ".RIP", true, TextFile::AccessDenied},
                      UnwritableFile{"OverwriteClrIsADirectory", WriteMode::Overwrite, ".CLR", true,
                                     TextFile::AccessDenied},
                      UnwritableFile{"OverwriteRipIsADirectory", WriteMode::Overwrite, ".RIP", true,
                                     TextFile::AccessDenied},
                      UnwritableFile{"CreateBbsIsADirectory", WriteMode::Create, ".BBS", true, TextFile::AccessDenied},
                      UnwritableFile{"CreateRipIsADirectory", WriteMode::Create, ".RIP", true, TextFile::AccessDenied}),
    [](const auto& info) { return std::string(info.param.name); });

// Another run writing the same screen holds its lock: whatever the mode,
// this one stops before any file is touched.
class HeldByAnotherRun : public RunStateTest, public ::testing::WithParamInterface<WriteMode> {
 protected:
  HeadlessConsole console;
  ScratchFolder folder;
};

TEST_P(HeldByAnotherRun, StopsWith5BeforeAnyFileIsTouched) {
  const Screen earlier = MakeScreen("WELCOME8", NumberedLines(1, false));
  PlayRun(earlier, WriteMode::Create);
  std::vector<std::string> before;
  for (const std::string& extension : Extensions) before.push_back(Contents("WELCOME8" + extension));
  const int other = ::open("WELCOME8.BBS", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  SetUpRun();
  const int descriptors = OpenDescriptorCount();
  ExpectRuntimeError(StopOf([&] { ScreenFileSet::WriteHeaders(ContentOf(earlier), GetParam()); }),
                     TextFile::AccessDenied);
  ExpectAllClosed(descriptors);
  for (std::size_t i = 0; i < Extensions.size(); ++i) {
    EXPECT_EQ(Contents("WELCOME8" + Extensions[i]), before[i]) << Extensions[i];
  }
  ::close(other);
}

INSTANTIATE_TEST_SUITE_P(Modes, HeldByAnotherRun,
                         ::testing::Values(WriteMode::Create, WriteMode::Overwrite, WriteMode::Append),
                         [](const auto& info) {
                           return std::string(info.param == WriteMode::Create      ? "Create"
                                              : info.param == WriteMode::Overwrite ? "Overwrite"
                                                                                   : "Append");
                         });

// The .CLR file on a full disk: /dev/full takes no byte.
struct FullDisk {
  const char* name;
  bool atLineTime;  // false: the disk is full from the headers on
};
void PrintTo(const FullDisk& c, std::ostream* out) { *out << c.name; }

class OnAFullDisk : public RunStateTest, public ::testing::WithParamInterface<FullDisk> {
 protected:
  HeadlessConsole console;
  ScratchFolder folder;
};

TEST_P(OnAFullDisk, StopsWith101AndTheBbsKeepsWhatWasWritten) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const FullDisk& c = GetParam();
  Screen screen = MakeScreen("WELCOME2", NumberedLines(1, false), true);
  SetUpRun();
  if (!c.atLineTime) fs::create_symlink("/dev/full", "WELCOME2.CLR");
  const int descriptors = OpenDescriptorCount() + 1;  // the lock

  Stop stop = StopOf([&] { ScreenFileSet::WriteHeaders(ContentOf(screen), WriteMode::Create); });
  if (c.atLineTime) {
    ASSERT_EQ(stop.exitCode, -1);
    fs::remove("WELCOME2.CLR");
    fs::create_symlink("/dev/full", "WELCOME2.CLR");
    stop = StopOf([&] { AppendLine(screen, screen.lines[0]); });
  }
  ExpectRuntimeError(stop, TextFile::DiskWriteError);
  ExpectAllClosed(descriptors);

  const Expected::Form& bbs = Expected::Forms[0];
  const Expected::Form& rip = Expected::Forms[2];
  std::string bbsHeader = "\x0C\x02\x03" + Expected::Joined(bbs.header(screen));
  if (c.atLineTime) {
    EXPECT_EQ(ReadBytes("WELCOME2.BBS"), bbsHeader + bbs.textRow(screen.lines[0]) + "\r\n");
    EXPECT_EQ(ReadBytes("WELCOME2.RIP"), "\x0C\x02\x03" + Expected::Joined(rip.header(screen)));
  } else {
    EXPECT_EQ(ReadBytes("WELCOME2.BBS"), bbsHeader);
    EXPECT_FALSE(fs::exists("WELCOME2.RIP"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OnAFullDisk,
                         ::testing::Values(FullDisk{"AtHeaderTime", false}, FullDisk{"AtLineTime", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second half of a stop's address names the set's call that failed, so
// a full disk at the headers, at a line and at the footers reads apart.
using FullDiskAddress = RunStateTest;

TEST_F(FullDiskAddress, TellsTheMomentApart) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const Screen screen = MakeScreen("WELCOME2", NumberedLines(1, true));
  const auto fullFromNowOn = [] {
    fs::remove("WELCOME2.CLR");
    fs::create_symlink("/dev/full", "WELCOME2.CLR");
  };
  std::vector<std::string> places;
  for (int moment = 0; moment < 3; ++moment) {
    HeadlessConsole console;
    ScratchFolder folder;
    SetUpRun();
    const Stop stop = StopOf([&] {
      if (moment == 0) fullFromNowOn();
      ScreenFileSet::WriteHeaders(ContentOf(screen), WriteMode::Create);
      if (moment == 1) fullFromNowOn();
      AppendLine(screen, screen.lines[0]);
      if (moment == 2) fullFromNowOn();
      ScreenFileSet::WriteFooters(ContentOf(screen));
    });
    ExpectRuntimeError(stop, TextFile::DiskWriteError);
    std::smatch place;
    ASSERT_TRUE(std::regex_search(stop.message, place, std::regex(":([0-9A-F]{4})"))) << stop.message;
    places.push_back(place[1]);
  }
  TextFile::ReleaseWriteLock();
  EXPECT_NE(places[0], places[1]);
  EXPECT_NE(places[1], places[2]);
  EXPECT_NE(places[0], places[2]);
}

}  // namespace
