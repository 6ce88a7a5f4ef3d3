// A file that cannot be written stops the program with its error number:
// the code as exit code, "Runtime error N at XXXX:XXXX" on the terminal
// given back, and on disk nothing changed but what reached it before.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/form_driver.h"
#include "tests/support/process_probes.h"
#include "tests/support/screen_files.h"
#include "tests/support/terminal_output.h"
#include "tests/support/wrapped_run.h"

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
    EXPECT_EQ(end->Describe(), "exit code " + std::to_string(code)) << run.S().Dump();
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

// ---------------------------------------------------------------------------
// Create and Overwrite with one of the three files unwritable: every file is
// checked before any is created or emptied, so the stop leaves each as it
// was, byte for byte, and makes none.

enum class Unwritable { FolderInItsPlace, ReadOnlyFile, ReadOnlyFolder };
// The answer to the file-exists question, or none when no .BBS is there.
enum class WriteMode { Create, Overwrite };

struct UnwritableCase {
  WriteMode mode;
  const char* extension;
  Unwritable kind;
};

std::string NameOf(const UnwritableCase& c) {
  static const char* const Kinds[] = {"AFolderInItsPlace", "ReadOnly", "InAReadOnlyFolder"};
  return std::string(c.mode == WriteMode::Create ? "Create" : "Overwrite") + "_" + (c.extension + 1) + "_" +
         Kinds[static_cast<int>(c.kind)];
}
void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << NameOf(c); }

// Overwrite needs a .BBS that can be read: a folder in its place counts as
// no screen (that is Create), and a read-only folder does not keep a
// program from writing a file that exists. Those two cells have no fault.
std::vector<UnwritableCase> UnwritableCases() {
  std::vector<UnwritableCase> cases;
  for (WriteMode mode : {WriteMode::Create, WriteMode::Overwrite}) {
    for (const char* extension : {".BBS", ".CLR", ".RIP"}) {
      for (Unwritable kind : {Unwritable::FolderInItsPlace, Unwritable::ReadOnlyFile, Unwritable::ReadOnlyFolder}) {
        if (mode == WriteMode::Overwrite && kind != Unwritable::ReadOnlyFile && extension == std::string(".BBS")) {
          continue;
        }
        cases.push_back({mode, extension, kind});
      }
    }
  }
  return cases;
}

// What a folder holds: each entry's kind, permission bits and bytes.
std::map<std::string, std::string> Snapshot(const ScratchDirectory& dir) {
  std::map<std::string, std::string> entries;
  for (const std::string& name : dir.Entries()) {
    const std::string path = dir / name;
    struct stat info {};
    ::lstat(path.c_str(), &info);
    std::ostringstream entry;
    entry << (S_ISDIR(info.st_mode) ? "folder " : "file ") << std::oct << (info.st_mode & 07777);
    if (S_ISREG(info.st_mode)) entry << " " << HexDump(ReadOr(path));
    entries[name] = entry.str();
  }
  return entries;
}

// The program run as nobody where the tests run as root, for whom no file
// or folder is read-only: a wrapper that gives up root and becomes it.
constexpr uid_t Nobody = 65534;

class UnwritableFile : public ::testing::TestWithParam<UnwritableCase> {
 protected:
  void SetUp() override {
    if (::geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "running as root without setpriv: no way to give up root, for whom nothing is read-only";
    }
  }

  // Owned by nobody, so that everything but the fault is writable for it.
  void HandOver(const std::string& path) {
    if (::geteuid() != 0) return;
    ASSERT_EQ(::lchown(path.c_str(), Nobody, Nobody), 0) << path;
  }

  WrappedRun::Options AsNobody() {
    WrappedRun::Options options = WrappedRun::In(work_.Path(), FakeTime);
    if (::geteuid() == 0) {
      const std::string wrapper = tools_ / "as-nobody";
      WriteFileBytes(wrapper, "#!/bin/sh\nexec setpriv --reuid=" + std::to_string(Nobody) + " --regid=" +
                                  std::to_string(Nobody) + " --clear-groups \"" + VANTREL_BINARY + "\"\n");
      ::chmod(wrapper.c_str(), 0755);
      ::chmod(tools_.Path().c_str(), 0755);
      options.env["VANTREL"] = wrapper;
    }
    return options;
  }

  ScratchDirectory work_, tools_;
};

TEST_P(UnwritableFile, StopsWith5AndLeavesEveryFileAsItWas) {
  const UnwritableCase& c = GetParam();
  const std::string faulty = std::string("WELCOME2") + c.extension;
  const bool overwrite = c.mode == WriteMode::Overwrite;
  for (const Expected::Form& form : Expected::Forms) {
    const std::string name = std::string("WELCOME2") + form.extension;
    // Create is what the dialog settles on when there is no .BBS.
    if (name == faulty || (!overwrite && name == "WELCOME2.BBS")) continue;
    WriteFileBytes(work_ / name, Earlier);
    HandOver(work_ / name);
  }
  switch (c.kind) {
    case Unwritable::FolderInItsPlace:
      fs::create_directory(work_ / faulty);
      HandOver(work_ / faulty);
      break;
    case Unwritable::ReadOnlyFile:
      WriteFileBytes(work_ / faulty, Earlier);
      HandOver(work_ / faulty);
      // A .BBS that can be read is a screen that exists: for Create it must
      // not even be readable.
      ::chmod((work_ / faulty).c_str(), !overwrite && faulty == "WELCOME2.BBS" ? 0000 : 0444);
      break;
    case Unwritable::ReadOnlyFolder:
      break;
  }
  HandOver(work_.Path());
  ::chmod(work_.Path().c_str(), c.kind == Unwritable::ReadOnlyFolder ? 0555 : 0755);
  const auto before = Snapshot(work_);

  WrappedRun run(AsNobody());
  PtySession& s = run.S();
  ASSERT_TRUE(AnswerSetup(s, '2', overwrite ? std::optional<char>('O') : std::nullopt, '1', 'N'));
  auto end = run.End();
  ::chmod(work_.Path().c_str(), 0755);
  ASSERT_TRUE(end.has_value()) << "the program did not stop\n" << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 5") << s.Dump();
  EXPECT_TRUE(RuntimeErrorShown(s, 5)) << s.Dump();
  // The first file found unwritable is named, with the system's words. In a
  // read-only folder, Create meets the missing .BBS first.
  const bool bbsFirst = !overwrite && c.kind == Unwritable::ReadOnlyFolder;
  const std::string reason = "vantrel: " + (bbsFirst ? std::string("WELCOME2.BBS") : faulty) + ": " +
                             (c.kind == Unwritable::FolderInItsPlace ? "Is a directory" : "Permission denied");
  EXPECT_TRUE(PromptBelowTheForm(s, reason));
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  EXPECT_EQ(Snapshot(work_), before);
}

INSTANTIATE_TEST_SUITE_P(Matrix, UnwritableFile, ::testing::ValuesIn(UnwritableCases()),
                         [](const auto& info) { return NameOf(info.param); });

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
    if (end && end->Describe() == "the program never ran: the shell's exit code 99") GTEST_SKIP() << "the folder could not be made read-only";
    FAIL() << "the first question never came\n" << s.Dump();
  }
  ASSERT_TRUE(AnswerSetup(s, '2', c.earlierScreen ? std::optional<char>(c.existingAnswer) : std::nullopt, '1', 'N'));
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 150");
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

// Writing to it would find no reader: the device is not ready (152), found
// before any file is made.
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
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"WELCOME2.CLR"}));
}

}  // namespace
}  // namespace e2e::reliability
