// How often a run reads its folder (and its files' ends), counted with
// strace: a board's display folder holds its other screens and menus by
// the thousand, and a run that read it for every open paid for all of them
// on every line. The screen's
// names are looked up once at the check (a batch run takes its existence
// test's look-up for it) and kept for the run's later opens.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/form_driver.h"
#include "tests/support/screen_files.h"
#include "tests/support/terminal_output.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

bool StraceWorks() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

std::vector<std::string> Traced(const std::string& log) {
  return {"strace", "-f", "-qq", "-o", log, "-e", "trace=getdents64"};
}

// The folder reads in a trace: each reads the entries to their end, where
// getdents64 gives nothing more.
int FolderReads(const std::string& log) {
  int reads = 0;
  for (const std::string& line : Split(ReadOr(log), '\n'))
    if (line.find("getdents64(") != std::string::npos && line.ends_with("= 0")) ++reads;
  return reads;
}

// The folder's last change put an hour back, as a board's folder stands
// between runs: a change in the same tick as a read could not be told
// from one after it, and would be read again.
void SettleFolder(const std::string& folder) {
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

DetachedOptions TracedOptions(const std::string& input) {
  DetachedOptions options;
  options.input = input;
  options.fakeTime = FakeTime;
  // The leak check cannot run under ptrace.
  options.env["ASAN_OPTIONS"] = SanitizerOptions("detect_leaks=0:verify_asan_link_order=0");
  return options;
}

constexpr const char* FifteenLines =
    "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve\nthirteen\nfourteen\nfifteen\n";

struct BatchCase {
  const char* name;
  const char* mode;    // --mode=…, or nothing for a new screen
  bool earlier;        // a screen there before
  int others;          // other files in the folder
};
void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class BatchFolderReads : public ::testing::TestWithParam<BatchCase> {};

// One read, whatever the mode and however many other files the folder
// holds; and in a folder of 10,000 files the same three files, byte for
// byte, as in an empty one.
TEST_P(BatchFolderReads, OneReadAndTheSameFilesWhateverTheFolderHolds) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const BatchCase& c = GetParam();
  ScratchDirectory logs, alone, crowded;
  for (const ScratchDirectory* work : {&alone, &crowded}) {
    if (c.earlier) {
      for (const char* extension : {".BBS", ".CLR", ".RIP"})
        WriteFileBytes(*work / (std::string("WELCOME2") + extension), "older screen\r\n");
    }
  }
  for (int i = 0; i < c.others; ++i) WriteFileBytes(crowded / ("MENU" + std::to_string(i) + ".ANS"), "");
  std::map<std::string, std::string> written[2];
  int at = 0;
  for (const ScratchDirectory* work : {&alone, &crowded}) {
    SettleFolder(work->Path());
    const std::string log = logs / ("trace" + std::to_string(at));
    std::vector<std::string> argv = Traced(log);
    for (const char* a : {VANTREL_BINARY, "--batch", "--screen=2", "--colour=3"}) argv.push_back(a);
    if (c.mode[0] != '\0') argv.push_back(c.mode);
    const DetachedRun run = RunWithoutTerminal(argv, work->Path(), TracedOptions(FifteenLines));
    ASSERT_TRUE(run.status);
    ASSERT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
    EXPECT_EQ(FolderReads(log), 1) << ReadOr(log);
    for (const char* extension : {".BBS", ".CLR", ".RIP"}) {
      const std::string name = std::string("WELCOME2") + extension;
      written[at][name] = ReadOr(*work / name);
    }
    ++at;
  }
  for (const auto& [name, bytes] : written[0]) EXPECT_TRUE(SameBytes(name, written[1][name], bytes));
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchFolderReads,
                         ::testing::Values(BatchCase{"NewScreen", "", false, 0},
                                           BatchCase{"Overwrite", "--mode=overwrite", true, 0},
                                           BatchCase{"Append", "--mode=append", true, 0},
                                           BatchCase{"NewScreenAmong10000Files", "", false, 10000},
                                           BatchCase{"OverwriteAmong10000Files", "--mode=overwrite", true, 10000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run in a folder that has stood still for two seconds keeps a record of
// its read in the screen's lock file, and the runs after it read the folder
// no more while it stands so; any change to it (a name renamed, a name
// put beside another) is read again, and found. Run on the real clock,
// against which the record is judged.
TEST(RecordedLookUp, SparesTheReadUntilTheFolderChanges) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory logs, work;
  for (const char* extension : {".BBS", ".CLR", ".RIP"})
    WriteFileBytes(work / (std::string("WELCOME2") + extension), "older screen\r\n");
  for (int i = 0; i < 200; ++i) WriteFileBytes(work / ("MENU" + std::to_string(i) + ".ANS"), "");
  DetachedOptions options = TracedOptions(FifteenLines);
  options.fakeTime.reset();
  int at = 0;
  auto run = [&](int wantReads, const std::string& wantExit = "exit code 0") {
    const std::string log = logs / ("trace" + std::to_string(at++));
    std::vector<std::string> argv = Traced(log);
    argv.insert(argv.end(), {VANTREL_BINARY, "--batch", "--screen=2", "--colour=3", "--mode=overwrite"});
    const DetachedRun ran = RunWithoutTerminal(argv, work.Path(), options);
    EXPECT_EQ(ran.status ? ran.status->Describe() : "no end", wantExit) << ran.standardError;
    EXPECT_EQ(FolderReads(log), wantReads) << ReadOr(log);
    return ran;
  };
  // The first run makes the lock file, a change like any other.
  run(1);
  std::this_thread::sleep_for(2100ms);
  run(1);
  const std::string written = ReadOr(work / "WELCOME2.CLR");
  run(0);
  EXPECT_TRUE(SameBytes("WELCOME2.CLR", ReadOr(work / "WELCOME2.CLR"), written)) << "the same files";

  // A tool renames the .CLR as a DOS disk leaves it: the run finds it.
  ASSERT_EQ(::rename((work / "WELCOME2.CLR").c_str(), (work / "welcome2.clr").c_str()), 0);
  std::this_thread::sleep_for(2100ms);
  run(1);
  EXPECT_EQ(work.Entries().size(), 203u) << "no WELCOME2.CLR made beside welcome2.clr";
  EXPECT_TRUE(SameBytes("welcome2.clr", ReadOr(work / "welcome2.clr"), written));
  run(0);

  // And a second .CLR copied in beside it is refused, as a first read refuses it.
  WriteFileBytes(work / "WELCOME2.CLR", "copied in\r\n");
  const DetachedRun refused = run(1, "exit code 5");
  EXPECT_NE(refused.standardError.find("WELCOME2.CLR and welcome2.clr"), std::string::npos) << refused.standardError;
}

// The same for the ends of the files: an open for appending reads a file's
// last 128 bytes for an end-of-file mark, but the lines after the first
// meet the end the run itself left, known without reading it: one read of
// each file's end a run, whatever the mode.
TEST(LineOpens, ReadEachFilesEndOnce) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  for (const char* mode : {"--mode=overwrite", "--mode=append"}) {
    SCOPED_TRACE(mode);
    ScratchDirectory logs, work;
    for (const char* extension : {".BBS", ".CLR", ".RIP"})
      WriteFileBytes(work / (std::string("WELCOME2") + extension), "older screen\r\n\x1A");
    const std::string log = logs / "trace";
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", log, "-e", "trace=pread64"};
    for (const char* extension : {".BBS", ".CLR", ".RIP"}) argv.insert(argv.end(), {"-P", std::string("WELCOME2") + extension});
    argv.insert(argv.end(), {VANTREL_BINARY, "--batch", "--screen=2", "--colour=3", mode});
    const DetachedRun run = RunWithoutTerminal(argv, work.Path(), TracedOptions(FifteenLines));
    ASSERT_TRUE(run.status);
    ASSERT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
    // Reads of a file's end ask for at most 128 bytes; the check's reads
    // of the whole files ask for more.
    int reads = 0;
    const std::regex endRead(R"(pread64\(.*, ([0-9]+), [0-9]+\) = )");
    for (const std::string& line : Split(ReadOr(log), '\n')) {
      std::smatch m;
      if (std::regex_search(line, m, endRead) && std::stoul(m[1]) <= 128) ++reads;
    }
    EXPECT_EQ(reads, 3) << ReadOr(log);
    EXPECT_EQ(ReadOr(work / "WELCOME2.BBS").find('\x1A'), std::string::npos) << "the earlier mark cut";
  }
}

// --list reads the folder once for the nine screens' names, and lists the
// screens copied in another case under their screen names.
TEST(ListFolderReads, OneReadForEveryScreen) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory logs, work;
  for (const char* screen : {"--screen=2", "--screen=5"}) {
    const DetachedRun made =
        RunWithoutTerminal({VANTREL_BINARY, "--batch", screen}, work.Path(), TracedOptions("a line\n"));
    ASSERT_EQ(made.status->Describe(), "exit code 0") << made.standardError;
  }
  ASSERT_EQ(::rename((work / "WELCOME5.CLR").c_str(), (work / "welcome5.clr").c_str()), 0);
  const std::string log = logs / "trace";
  std::vector<std::string> argv = Traced(log);
  argv.insert(argv.end(), {VANTREL_BINARY, "--list"});
  const DetachedRun list = RunWithoutTerminal(argv, work.Path(), TracedOptions(""));
  ASSERT_TRUE(list.status);
  EXPECT_EQ(list.status->Describe(), "exit code 0") << list.standardError;
  EXPECT_EQ(list.standardOutput.substr(0, 21), "WELCOME2  BBS CLR RIP") << list.standardOutput;
  EXPECT_NE(list.standardOutput.find("WELCOME5  BBS CLR RIP"), std::string::npos) << list.standardOutput;
  EXPECT_EQ(FolderReads(log), 1) << ReadOr(log);
}

// The form reads the folder at the existence test and, unless the
// questions were answered at once, again at the check; the lines typed
// read it no more.
TEST(FormFolderReads, TheExistenceTestAndTheCheckAloneReadTheFolder) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory logs, work;
  const std::string log = logs / "trace";
  PtySession::Options options = ProgramOptions(work.Path());
  options.argv = Traced(log);
  options.argv.push_back(VANTREL_BINARY);
  options.env["ASAN_OPTIONS"] = SanitizerOptions("detect_leaks=0:verify_asan_link_order=0");
  PtySession s(options);
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  for (int line = 1; line <= 3; ++line) {
    ASSERT_TRUE(TypeLine(s, "line " + std::to_string(line), line));
    ASSERT_TRUE(EndLine(s, line));
  }
  s.Send(Escape);
  ASSERT_TRUE(s.WaitForExit());
  const int reads = FolderReads(log);
  EXPECT_GE(reads, 1) << ReadOr(log);
  EXPECT_LE(reads, 2) << ReadOr(log);
}

}  // namespace
}  // namespace e2e
