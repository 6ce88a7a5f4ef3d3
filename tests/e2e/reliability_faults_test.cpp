// A file that cannot be written stops the program with its error number:
// the code as exit code, "Runtime error N at XXXX:XXXX" on the terminal
// given back, and on disk nothing changed but what reached it before.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/e2e/reliability_support.h"

namespace e2e::reliability {
namespace {

namespace fs = std::filesystem;

const std::string Earlier = "an earlier screen\r\n";

Expected::Screen ScreenOf(const ScratchDirectory& work, std::string baseName) {
  Expected::Screen screen;
  screen.baseName = std::move(baseName);
  screen.date = std::string(FakeDateStamp);
  const std::string rip = work / (screen.baseName + ".RIP");
  if (fs::is_regular_file(rip)) {
    if (auto credit = CreditFromRip(ReadOr(rip))) screen.credit = *credit;
  }
  return screen;
}

std::string Header(const Expected::Form& form, const Expected::Screen& screen) {
  Expected::Screen headerOnly = screen;
  headerOnly.lines.clear();
  return UpToLastLine(form, headerOnly);
}

bool EmptyDirectory(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

bool LinkToDevFull(const std::string& path) {
  std::error_code error;
  return fs::is_symlink(path) && fs::read_symlink(path, error) == "/dev/full" && !error;
}

void Symlink(const std::string& target, const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  fs::create_symlink(target, path);
}

struct FaultCase {
  const char* name;
  void (*prepare)(const ScratchDirectory&);
  char existingAnswer;  // 0 when the file-exists question is not asked
  // Done while line 1 is being typed; the line then ends and is appended.
  void (*duringLine)(const ScratchDirectory&);
  int code;
  void (*check)(const ScratchDirectory&);
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Common to every file fault: the code, the message on the screen that the
// terminal was given back to, the terminal as it was.
class FileFault : public ::testing::TestWithParam<FaultCase> {
 protected:
  void Expect(WrappedRun& run, int code) {
    auto end = run.End();
    ASSERT_TRUE(end.has_value()) << "the program did not stop\n" << run.S().Dump();
    EXPECT_EQ(*end, "exit " + std::to_string(code)) << run.S().Dump();
    EXPECT_TRUE(RuntimeErrorShown(run.S(), code)) << run.S().Dump();
    EXPECT_TRUE(run.ModesRestored());
    EXPECT_TRUE(TerminalGivenBack(run.S().RawOutput()));
    EXPECT_TRUE(OnlyMeantBytes(run.S().RawOutput()));
  }

  ScratchDirectory work_;
};

TEST_P(FileFault, StopsWithItsCodeAndChangesNothingElse) {
  const FaultCase& c = GetParam();
  if (c.prepare != nullptr) c.prepare(work_);
  WrappedRun run(WrappedRun::In(work_.Path(), FakeTime));
  PtySession& s = run.S();
  ASSERT_TRUE(AnswerSetup(s, '2', c.existingAnswer != 0 ? std::optional<char>(c.existingAnswer) : std::nullopt,
                          '1', 'N'));
  if (c.duringLine != nullptr) {
    ASSERT_TRUE(AwaitEditor(s));
    ASSERT_TRUE(TypeLine(s, "lost in the disk", 1));
    c.duringLine(work_);
    s.Send(Enter);
  }
  ASSERT_NO_FATAL_FAILURE(Expect(run, c.code));
  c.check(work_);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFault,
    ::testing::Values(
        // The existence test opens a directory as it opens a file, so the
        // question is asked; creating the file then fails.
        FaultCase{"ADirectoryWhereTheBbsShouldBe",
                  [](const ScratchDirectory& w) { fs::create_directory(w / "WELCOME2.BBS"); }, 'O', nullptr, 5,
                  [](const ScratchDirectory& w) {
                    EXPECT_EQ(w.Entries(), std::vector<std::string>{"WELCOME2.BBS"});
                    EXPECT_TRUE(EmptyDirectory(w / "WELCOME2.BBS"));
                  }},
        // The .BBS and .CLR headers are written and closed before the .RIP
        // fails; they keep them.
        FaultCase{"ADirectoryWhereTheRipShouldBe",
                  [](const ScratchDirectory& w) { fs::create_directory(w / "WELCOME2.RIP"); }, 0, nullptr, 5,
                  [](const ScratchDirectory& w) {
                    const Expected::Screen screen = ScreenOf(w, "WELCOME2");
                    EXPECT_TRUE(SameBytes("WELCOME2.BBS", ReadOr(w / "WELCOME2.BBS"), Header(Expected::Forms[0], screen)));
                    EXPECT_TRUE(SameBytes("WELCOME2.CLR", ReadOr(w / "WELCOME2.CLR"), Header(Expected::Forms[1], screen)));
                    EXPECT_TRUE(EmptyDirectory(w / "WELCOME2.RIP"));
                    EXPECT_EQ(w.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"}));
                  }},
        FaultCase{"TheClrOnAFullDiskAtTheHeader",
                  [](const ScratchDirectory& w) { Symlink("/dev/full", w / "WELCOME2.CLR"); }, 0, nullptr, 101,
                  [](const ScratchDirectory& w) {
                    Expected::Screen screen;
                    screen.date = std::string(FakeDateStamp);
                    EXPECT_TRUE(SameBytes("WELCOME2.BBS", ReadOr(w / "WELCOME2.BBS"), Header(Expected::Forms[0], screen)));
                    EXPECT_TRUE(LinkToDevFull(w / "WELCOME2.CLR"));
                    EXPECT_EQ(w.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.CLR"}));
                  }},
        // The disk fills while a line is appended: the .BBS has the line,
        // the .RIP, never reached, keeps its header alone.
        FaultCase{"TheClrOnAFullDiskAtALine", nullptr, 0,
                  [](const ScratchDirectory& w) { Symlink("/dev/full", w / "WELCOME2.CLR"); }, 101,
                  [](const ScratchDirectory& w) {
                    Expected::Screen screen = ScreenOf(w, "WELCOME2");
                    EXPECT_TRUE(SameBytes("WELCOME2.RIP", ReadOr(w / "WELCOME2.RIP"), Header(Expected::Forms[2], screen)));
                    screen.lines = {Expected::Line{Expected::Cells("lost in the disk"), false, "36"}};
                    EXPECT_TRUE(SameBytes("WELCOME2.BBS", ReadOr(w / "WELCOME2.BBS"),
                                          UpToLastLine(Expected::Forms[0], screen)));
                    EXPECT_TRUE(LinkToDevFull(w / "WELCOME2.CLR"));
                  }},
        // Every file must open for appending before any is touched.
        FaultCase{"AnAppendWithTheClrMissing",
                  [](const ScratchDirectory& w) {
                    WriteFileBytes(w / "WELCOME2.BBS", Earlier);
                    WriteFileBytes(w / "WELCOME2.RIP", Earlier);
                  },
                  'A', nullptr, 2,
                  [](const ScratchDirectory& w) {
                    EXPECT_EQ(w.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.RIP"}));
                    EXPECT_EQ(ReadOr(w / "WELCOME2.BBS"), Earlier);
                    EXPECT_EQ(ReadOr(w / "WELCOME2.RIP"), Earlier);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The lowest descriptor number a process could open next.
int LowestFreeDescriptor(pid_t pid) {
  std::vector<int> open;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    open.push_back(std::stoi(entry.path().filename()));
  }
  int free = 0;
  while (std::find(open.begin(), open.end(), free) != open.end()) ++free;
  return free;
}

// The limit is lowered on the running program, at the first question, to
// exactly the descriptors it holds: it has started, and the next open, the
// screen file's, has no number left.
TEST_F(FileFault, TooManyOpenFilesStopsWith4AndWritesNothing) {
  WrappedRun::Options options = WrappedRun::In(work_.Path(), FakeTime);
  // The leak check at the end needs descriptors of its own, and there are
  // none left; with it the sanitizer, not the program, would set the code.
  // (faketime puts its own library first, so the link order is not checked.)
  options.env["ASAN_OPTIONS"] = SanitizerOptions("detect_leaks=0:verify_asan_link_order=0");
  WrappedRun run(options);
  PtySession& s = run.S();
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  auto program = ProgramIn(s);
  ASSERT_TRUE(program.has_value());
  ASSERT_TRUE(AwaitIdle(s, *program, "at the first question"));
  const rlimit limit{static_cast<rlim_t>(LowestFreeDescriptor(*program)),
                     static_cast<rlim_t>(LowestFreeDescriptor(*program))};
  ASSERT_EQ(::prlimit(*program, RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);

  // The existence test fails too, and counts as no file: no second question.
  s.Send("2");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  s.Send("1");
  ASSERT_TRUE(AwaitQuestion(s, ClearQuestion(false)));
  s.Send("N");
  ASSERT_NO_FATAL_FAILURE(Expect(run, 4)) << s.Dump();
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// A read-only file system: the scratch folder bound read-only over itself
// in a mount namespace of the run's own.

struct ReadOnlyCase {
  const char* name;
  bool earlierScreen;
  char existingAnswer;
};
void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlyFileSystem : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyFileSystem, StopsWith150AndLeavesEveryFileAsItWas) {
  const ReadOnlyCase& c = GetParam();
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mount namespace for a read-only folder here (unshare -m needs CAP_SYS_ADMIN)";
  }
  ScratchDirectory work;
  if (c.earlierScreen) {
    for (const Expected::Form& form : Expected::Forms) WriteFileBytes(work / (std::string("WELCOME2") + form.extension), Earlier);
  }
  WrappedRun::Options options = WrappedRun::In(work.Path(), FakeTime);
  options.launcher = {"unshare", "-m"};
  // cd again: the shell's folder is still the one under the new mount.
  options.prelude = "mount --bind \"$PWD\" \"$PWD\" && mount -o remount,bind,ro \"$PWD\" && cd \"$PWD\" && ! touch .w 2>/dev/null";
  WrappedRun run(options);
  PtySession& s = run.S();
  if (!s.WaitFor([&] { return TextShown(s, QuestionColumn, 5, AskTarget); })) {
    auto end = run.End();
    if (end && *end == "shell exit code 99") GTEST_SKIP() << "the folder could not be made read-only";
    FAIL() << "the first question never came\n" << s.Dump();
  }
  ASSERT_TRUE(AnswerSetup(s, '2', c.earlierScreen ? std::optional<char>(c.existingAnswer) : std::nullopt, '1', 'N'));
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(*end, "exit 150");
  EXPECT_TRUE(RuntimeErrorShown(s, 150)) << s.Dump();
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  if (c.earlierScreen) {
    EXPECT_EQ(work.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"}));
    for (const Expected::Form& form : Expected::Forms) {
      EXPECT_EQ(ReadOr(work / (std::string("WELCOME2") + form.extension)), Earlier) << form.extension;
    }
  } else {
    EXPECT_EQ(work.Entries(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Mounts, ReadOnlyFileSystem,
                         ::testing::Values(ReadOnlyCase{"NoScreenYet", false, 0},
                                           ReadOnlyCase{"OverwritingAnEarlierScreen", true, 'O'},
                                           ReadOnlyCase{"AppendingToAnEarlierScreen", true, 'A'}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A named pipe where a screen file should be, with nobody at its other
// end: an open that waited for one would hold the program where no key and
// no signal reaches it.

// The existence test opens it for reading as it opens any file: the name
// exists, and the question about it comes.
TEST(NamedPipe, WhereTheBbsShouldBeItCountsAsAnExistingFile) {
  ScratchDirectory work;
  ASSERT_EQ(::mkfifo((work / "WELCOME2.BBS").c_str(), 0666), 0);
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send("2");
  EXPECT_TRUE(AwaitQuestion(s, ExistingQuestion()))
      << "blocked in system call " << BlockedIn(s.Pid()).value_or(-1);
  s.Send("e");
  auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
}

// Writing to it finds no reader: the device is not ready (152), and the
// .BBS keeps the header written before.
TEST(NamedPipe, WhereTheClrShouldBeItStopsWith152) {
  ScratchDirectory work;
  ASSERT_EQ(::mkfifo((work / "WELCOME2.CLR").c_str(), 0666), 0);
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << "the program waits in system call " << BlockedIn(s.Pid()).value_or(-1) << "\n"
                               << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 152");
  EXPECT_TRUE(RuntimeErrorShown(s, 152)) << s.Dump();
  Expected::Screen screen;
  screen.date = std::string(FakeDateStamp);
  EXPECT_TRUE(SameBytes("WELCOME2.BBS", ReadOr(work / "WELCOME2.BBS"), Header(Expected::Forms[0], screen)));
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.CLR"}));
}

}  // namespace
}  // namespace e2e::reliability
