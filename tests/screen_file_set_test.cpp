// Whole runs through the three moments, compared byte for byte with the
// screens built from the layouts' rows, and the ways a run can stop.
#include "screenfile/screen_file_set.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/expected_screen.h"
#include "tests/support/resource_limit.h"
#include "platform/console.h"
#include "tests/support/run_state_test.h"
#include "platform/headless_console.h"
#include "platform/screen_lock.h"
#include "platform/text_file.h"
#include "tests/support/process.h"
#include "tests/support/program_stop.h"
#include "tests/support/process.h"
#include "tests/support/scratch_folder.h"
#include "screenfile/screen_texts.h"

namespace {

namespace fs = std::filesystem;
using Expected::Cells;
using Expected::Line;
using Expected::Screen;

const std::vector<std::string> Extensions = {".BBS", ".CLR", ".RIP"};

// Each run starts as the first of its process: no lock held from before.
void SetUpRun() { ScreenLock::Release(); }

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

// Whether the screen is free for another run: no lock file made yet, or
// one another process could lock now.
bool Lockable(const std::string& baseName) {
  const std::string lock = ScreenLock::FileName(baseName);
  return !fs::exists(lock) || e2e::LockableByAnother(lock);
}

// One run as the driver plays it: headers, each line, footers. From the
// headers on, the one descriptor left open is the lock on the .BBS.
void PlayRun(const Screen& screen, WriteMode mode) {
  SetUpRun();
  const int descriptors = OpenDescriptorCount() + 1;
  ScreenFileSet::WriteHeaders(ContentOf(screen), mode);
  ExpectAllClosed(descriptors);
  EXPECT_FALSE(Lockable(screen.baseName)) << "the screen is not locked";
  for (const Line& line : screen.lines) {
    AppendLine(screen, line);
    ExpectAllClosed(descriptors);
  }
  const Stop stop = StopOf([&] { ScreenFileSet::WriteFooters(ContentOf(screen)); });
  EXPECT_EQ(stop.exitCode, -1) << "the footers return to the driver, which ends the run";
  EXPECT_EQ(stop.message, "");
  ExpectAllClosed(descriptors);
  ScreenLock::Release();
  EXPECT_TRUE(Lockable(screen.baseName));
}

// A file's bytes, or what stands in its place.
std::string Contents(const std::string& name) {
  if (fs::is_symlink(name)) return "(a link to " + fs::read_symlink(name).string() + ")";
  if (fs::is_directory(name)) return "(a directory)";
  if (fs::is_fifo(name)) return "(a named pipe)";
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
enum class InItsPlace { Nothing, Directory, Pipe, LinkToADevice, LinkToNowhere };

struct UnwritableFile {
  const char* name;
  WriteMode mode;
  const char* extension;
  InItsPlace standIn;  // what stands where the file should be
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
  const std::string faulty = std::string("WELCOME8") + c.extension;
  fs::remove(faulty);
  switch (c.standIn) {
    case InItsPlace::Nothing: break;
    case InItsPlace::Directory: fs::create_directory(faulty); break;
    case InItsPlace::Pipe: ::mkfifo(faulty.c_str(), 0666); break;
    case InItsPlace::LinkToADevice: fs::create_symlink("/dev/null", faulty); break;
    // Followed, the create would make a file in another folder.
    case InItsPlace::LinkToNowhere: fs::create_symlink("NO-SUCH-FOLDER/ELSEWHERE", faulty); break;
  }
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
    ::testing::Values(
        UnwritableFile{"AppendMissingRip", WriteMode::Append, ".RIP", InItsPlace::Nothing, TextFile::FileNotFound},
        UnwritableFile{"AppendMissingClr", WriteMode::Append, ".CLR", InItsPlace::Nothing, TextFile::FileNotFound},
        UnwritableFile{"AppendMissingBbs", WriteMode::Append, ".BBS", InItsPlace::Nothing, TextFile::FileNotFound},
        UnwritableFile{"AppendRipIsADirectory", WriteMode::Append, ".RIP", InItsPlace::Directory, TextFile::AccessDenied},
        UnwritableFile{"OverwriteClrIsADirectory", WriteMode::Overwrite, ".CLR", InItsPlace::Directory,
                       TextFile::AccessDenied},
        UnwritableFile{"OverwriteRipIsADirectory", WriteMode::Overwrite, ".RIP", InItsPlace::Directory,
                       TextFile::AccessDenied},
        UnwritableFile{"CreateBbsIsADirectory", WriteMode::Create, ".BBS", InItsPlace::Directory, TextFile::AccessDenied},
        UnwritableFile{"CreateRipIsADirectory", WriteMode::Create, ".RIP", InItsPlace::Directory, TextFile::AccessDenied},
        UnwritableFile{"AppendRipIsAPipe", WriteMode::Append, ".RIP", InItsPlace::Pipe, TextFile::DriveNotReady},
        UnwritableFile{"CreateClrIsAPipe", WriteMode::Create, ".CLR", InItsPlace::Pipe, TextFile::DriveNotReady},
        UnwritableFile{"OverwriteClrLinksToADevice", WriteMode::Overwrite, ".CLR", InItsPlace::LinkToADevice,
                       TextFile::DriveNotReady},
        UnwritableFile{"AppendRipLinksToADevice", WriteMode::Append, ".RIP", InItsPlace::LinkToADevice,
                       TextFile::DriveNotReady},
        UnwritableFile{"CreateRipLinksToNowhere", WriteMode::Create, ".RIP", InItsPlace::LinkToNowhere,
                       TextFile::FileNotFound},
        UnwritableFile{"OverwriteClrLinksToNowhere", WriteMode::Overwrite, ".CLR", InItsPlace::LinkToNowhere,
                       TextFile::FileNotFound}),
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
  // Whichever file is under the name: here a copy renamed over the .BBS.
  fs::copy_file("WELCOME8.BBS", "COPY");
  fs::rename("COPY", "WELCOME8.BBS");
  const int other = ::open(ScreenLock::FileName("WELCOME8").c_str(), O_RDONLY | O_CLOEXEC);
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

using e2e::ResourceLimit;

const char* ModeName(WriteMode mode) {
  return mode == WriteMode::Create ? "Create" : mode == WriteMode::Overwrite ? "Overwrite" : "Append";
}

// A file-size limit below what the run may write is known before it
// starts: at every limit up to the size of the whole screen the run is
// refused at the check with 101, every file as it was, byte for byte (a
// file that was not there is not there), the reason on standard error;
// with room for the most a screen can take, it ends whole. (A disk that
// fills half way, which no check foresees, is put back: the fault tests
// fill a real disk and inject ENOSPC at every write.)
class UnderAFileSizeLimit : public RunStateTest, public ::testing::WithParamInterface<WriteMode> {};

TEST_P(UnderAFileSizeLimit, EachRunIsRefusedAtTheCheckOrEndsWhole) {
  const WriteMode mode = GetParam();
  const Screen earlier = MakeScreen("WELCOME2", NumberedLines(1, false));
  Screen screen = MakeScreen("WELCOME2", {{Cells("Caf\x82 first")}, {Cells("second \x1A"), true}}, true);
  screen.date = "12-31-99";
  std::size_t largest = 0;
  for (const Expected::Form& form : Expected::Forms) largest = std::max(largest, Expected::File(form, screen).size());
  if (mode == WriteMode::Append) largest += Expected::File(Expected::Forms[1], earlier).size();
  std::vector<rlim_t> limits;
  for (std::size_t limit = 0; limit <= largest + 1; limit += 7) limits.push_back(limit);
  const rlim_t room = 64 * 1024;
  limits.push_back(room);
  for (const rlim_t limit : limits) {
    HeadlessConsole console;
    ScratchFolder folder;
    if (mode != WriteMode::Create) PlayRun(earlier, WriteMode::Create);
    std::vector<std::string> before;
    for (const std::string& extension : Extensions) before.push_back(Contents("WELCOME2" + extension));
    SetUpRun();
    Stop stop;
    {
      ResourceLimit full(RLIMIT_FSIZE, limit);
      stop = StopOf([&] {
        ScreenFileSet::WriteHeaders(ContentOf(screen), mode);
        for (const Line& line : screen.lines) AppendLine(screen, line);
        ScreenFileSet::WriteFooters(ContentOf(screen));
      });
    }
    ScreenLock::Release();
    SCOPED_TRACE("a limit of " + std::to_string(limit) + " bytes");
    if (limit == room) {
      EXPECT_EQ(stop.exitCode, -1) << stop.reason;
      ExpectScreenFiles("WELCOME2", [&](const Expected::Form& form) {
        return (mode == WriteMode::Append ? Expected::File(form, earlier) : "") + Expected::File(form, screen);
      });
      continue;
    }
    ExpectRuntimeError(stop, TextFile::DiskWriteError);
    for (std::size_t i = 0; i < Extensions.size(); ++i) {
      EXPECT_EQ(Contents("WELCOME2" + Extensions[i]), before[i]) << Extensions[i];
    }
    EXPECT_TRUE(std::regex_match(stop.reason, std::regex("vantrel: WELCOME2\\.(BBS|CLR|RIP): File too large: the file-size limit of " +
                                                              std::to_string(limit) +
                                                              " bytes is below the [0-9]+ this run may make it\n")))
        << stop.reason;
    if (HasFailure()) return;
  }
}

// The put-back may raise the limit only as far as its hard one: an earlier
// file larger than that could not be written back after a stop, so a run
// that would empty it is refused before it starts, though its own screen
// fits.
using UnderAHardFileSizeLimit = RunStateTest;

TEST_F(UnderAHardFileSizeLimit, AnOverwriteOfALargerFileIsRefusedAtTheCheck) {
  HeadlessConsole console;
  ScratchFolder folder;
  const Screen earlier = MakeScreen("WELCOME2", NumberedLines(1, false));
  PlayRun(earlier, WriteMode::Create);
  const std::string large = Contents("WELCOME2.CLR") + std::string(60000, 'x');
  WriteBytes("WELCOME2.CLR", large);
  SetUpRun();
  Stop stop;
  e2e::FlushBeforeFork();
  const pid_t child = ::fork();
  if (child == 0) {
    // The hard limit cannot be raised again: it is lowered in a child.
    const rlimit limit{30000, 30000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    stop = StopOf([&] { ScreenFileSet::WriteHeaders(ContentOf(earlier), WriteMode::Overwrite); });
    const bool refused = stop.exitCode == TextFile::DiskWriteError &&
                         stop.reason ==
                             "vantrel: WELCOME2.CLR: File too large: the file-size limit of 30000 bytes would keep its " +
                                 std::to_string(large.size()) + " from being put back\n";
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Contents("WELCOME2.CLR"), large);
  EXPECT_EQ(Contents("WELCOME2.BBS"), Expected::File(Expected::Forms[0], earlier));
}

INSTANTIATE_TEST_SUITE_P(Modes, UnderAFileSizeLimit,
                         ::testing::Values(WriteMode::Create, WriteMode::Overwrite, WriteMode::Append),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

// A stop once the lock is taken (here: no descriptor left for the header)
// leaves no file the run made.
using AfterTheLock = RunStateTest;

TEST_F(AfterTheLock, AStopLeavesNoFileTheRunMade) {
  HeadlessConsole console;
  ScratchFolder folder;
  // The sanitizer checks the console's type through a pipe the first time
  // the program ends through it; with no descriptor free that would fail.
  StopOf([] { Console::EndProgram(0); });
  SetUpRun();
  const Screen screen = MakeScreen("WELCOME2", NumberedLines(1, false));
  Stop stop;
  {
    ResourceLimit roomForTheLockAlone(RLIMIT_NOFILE, e2e::LowestFreeDescriptor() + 1);
    stop = StopOf([&] { ScreenFileSet::WriteHeaders(ContentOf(screen), WriteMode::Create); });
  }
  ScreenLock::Release();
  ExpectRuntimeError(stop, TextFile::TooManyOpenFiles);
  EXPECT_EQ(stop.reason, "vantrel: WELCOME2.BBS: Too many open files; the three files are as they were\n");
  EXPECT_TRUE(folder.Entries().empty());
}

// A .CLR swapped during the run for a link to some other file is no file
// the run read: a stop leaves that other file without the earlier .CLR's
// bytes or a cut, and says the .CLR could not be put back.
using ALinkPutInThePlace = RunStateTest;

TEST_F(ALinkPutInThePlace, IsNotGivenTheEarlierBytes) {
  HeadlessConsole console;
  ScratchFolder folder;
  const Screen earlier = MakeScreen("WELCOME2", NumberedLines(1, false));
  PlayRun(earlier, WriteMode::Create);
  const std::string other(4000, 'o');
  WriteBytes("OTHER.DAT", other);
  SetUpRun();
  const Screen screen = MakeScreen("WELCOME2", NumberedLines(1, false));
  const Stop stop = StopOf([&] {
    ScreenFileSet::WriteHeaders(ContentOf(screen), WriteMode::Append);
    fs::remove("WELCOME2.CLR");
    fs::create_symlink("OTHER.DAT", "WELCOME2.CLR");
    fs::remove("WELCOME2.RIP");
    AppendLine(screen, screen.lines.front());
  });
  ScreenLock::Release();
  ExpectRuntimeError(stop, TextFile::FileNotFound);
  EXPECT_EQ(stop.reason.substr(0, stop.reason.find('\n')),
            "vantrel: WELCOME2.RIP: No such file or directory; WELCOME2.CLR could not be put back: not the file this "
            "run found there");
  EXPECT_TRUE(ReadBytes("OTHER.DAT").starts_with(other)) << "the other file was cut and written over";
  EXPECT_EQ(ReadBytes("WELCOME2.BBS"), Expected::File(Expected::Forms[0], earlier));
  EXPECT_EQ(ReadBytes("WELCOME2.RIP"), Expected::File(Expected::Forms[2], earlier));
}

// The second half of a stop's address names the set's call that failed, so
// a full disk at the headers, at a line and at the footers reads apart.
using FullDiskAddress = RunStateTest;

TEST_F(FullDiskAddress, TellsTheMomentApart) {
  const Screen screen = MakeScreen("WELCOME2", NumberedLines(1, true));
  // Full from the largest file's present end on.
  const auto fullFromNowOn = [] {
    std::uintmax_t largest = 0;
    for (const std::string& extension : Extensions) {
      if (fs::exists("WELCOME2" + extension)) largest = std::max(largest, fs::file_size("WELCOME2" + extension));
    }
    return std::make_unique<ResourceLimit>(RLIMIT_FSIZE, static_cast<rlim_t>(largest));
  };
  std::vector<std::string> places;
  for (int moment = 0; moment < 3; ++moment) {
    HeadlessConsole console;
    ScratchFolder folder;
    SetUpRun();
    std::unique_ptr<ResourceLimit> full;
    const Stop stop = StopOf([&] {
      if (moment == 0) full = fullFromNowOn();
      ScreenFileSet::WriteHeaders(ContentOf(screen), WriteMode::Create);
      if (moment == 1) full = fullFromNowOn();
      AppendLine(screen, screen.lines[0]);
      if (moment == 2) full = fullFromNowOn();
      ScreenFileSet::WriteFooters(ContentOf(screen));
    });
    full.reset();
    ExpectRuntimeError(stop, TextFile::DiskWriteError);
    EXPECT_TRUE(folder.Entries().empty()) << "moment " << moment;
    std::smatch place;
    ASSERT_TRUE(std::regex_search(stop.message, place, std::regex(":([0-9A-F]{4})"))) << stop.message;
    places.push_back(place[1]);
  }
  ScreenLock::Release();
  EXPECT_NE(places[0], places[1]);
  EXPECT_NE(places[1], places[2]);
  EXPECT_NE(places[0], places[2]);
}

// ---- names in another case ----

// A DOS board sees welcome2.bbs and WELCOME2.BBS as one file: the set
// finds each file in whatever case the folder spells it and writes it
// under that name, and makes no second file beside it.
class NamesInAnotherCase : public RunStateTest, public ::testing::WithParamInterface<WriteMode> {
 protected:
  HeadlessConsole console;
  ScratchFolder folder;
};

TEST_P(NamesInAnotherCase, AreTheScreensOwnFiles) {
  const WriteMode mode = GetParam();
  const std::vector<std::string> names = {"welcome2.bbs", "Welcome2.Clr", "WELCOME2.rip"};
  for (const std::string& name : names) WriteBytes(name, "copied from a DOS disk\r\n");
  EXPECT_TRUE(ScreenFileSet::Exists("WELCOME2"));
  const Screen screen = MakeScreen("WELCOME2", NumberedLines(2, true));
  PlayRun(screen, mode);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ReadBytes(names[i]), (mode == WriteMode::Append ? "copied from a DOS disk\r\n" : std::string()) +
                                       Expected::File(Expected::Forms[i], screen))
        << names[i];
  }
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"WELCOME2.rip", "Welcome2.Clr", "welcome2.bbs"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, NamesInAnotherCase,
                         ::testing::Values(WriteMode::Create, WriteMode::Overwrite, WriteMode::Append),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

// Two names side by side that the board takes for one: the run stops with
// 5, naming both, before it touches any file; for the .BBS already at the
// existence test.
using TwoNamesSideBySide = RunStateTest;

TEST_F(TwoNamesSideBySide, StopWith5BeforeAnythingIsTouched) {
  for (const char* pair : {".BBS", ".RIP"}) {
    HeadlessConsole console;
    ScratchFolder folder;
    SetUpRun();
    const std::string upper = std::string("WELCOME2") + pair;
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
    for (const std::string& extension : Extensions) WriteBytes("WELCOME2" + extension, "earlier " + extension);
    WriteBytes(lower, "the copy beside it");
    const std::string reason = "vantrel: " + upper + " and " + lower + ": names a DOS board takes for one file\n";
    if (upper.ends_with(".BBS")) {
      const Stop atTheTest = StopOf([] { ScreenFileSet::Exists("WELCOME2"); });
      ExpectRuntimeError(atTheTest, TextFile::AccessDenied);
      EXPECT_EQ(atTheTest.reason, reason);
    }
    const Screen screen = MakeScreen("WELCOME2", NumberedLines(1, false));
    for (WriteMode mode : {WriteMode::Create, WriteMode::Overwrite, WriteMode::Append}) {
      const Stop stop = StopOf([&] { ScreenFileSet::WriteHeaders(ContentOf(screen), mode); });
      ExpectRuntimeError(stop, TextFile::AccessDenied);
      EXPECT_EQ(stop.reason, reason) << ModeName(mode);
      for (const std::string& extension : Extensions) {
        EXPECT_EQ(ReadBytes("WELCOME2" + extension), "earlier " + extension) << ModeName(mode);
      }
      EXPECT_EQ(ReadBytes(lower), "the copy beside it");
      EXPECT_TRUE(Lockable("WELCOME2")) << "no lock taken";
    }
  }
}

}  // namespace
