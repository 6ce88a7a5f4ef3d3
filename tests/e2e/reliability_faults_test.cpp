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
class StopsOnAFault : public ::testing::Test {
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

class FileFault : public StopsOnAFault, public ::testing::WithParamInterface<FaultCase> {};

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
        // A device is no screen file, even one that takes the bytes (or
        // none, as /dev/full): refused before any file is made.
        FaultCase{"TheClrALinkToADeviceAtTheHeader",
                  [](const ScratchDirectory& w) { Symlink("/dev/full", w / "WELCOME2.CLR"); }, 0, nullptr, 152,
                  [](const ScratchDirectory& w) {
                    EXPECT_TRUE(LinkToDevFull(w / "WELCOME2.CLR"));
                    EXPECT_EQ(w.Entries(), (std::vector<std::string>{"WELCOME2.CLR"}));
                  }},
        // Put in the .CLR's place while a line is typed: the line's open
        // refuses it, and the files the run made go again. The link is not
        // the run's to remove.
        FaultCase{"TheClrALinkToADeviceAtALine", nullptr, 0,
                  [](const ScratchDirectory& w) { Symlink("/dev/full", w / "WELCOME2.CLR"); }, 152,
                  [](const ScratchDirectory& w) {
                    EXPECT_TRUE(LinkToDevFull(w / "WELCOME2.CLR"));
                    EXPECT_EQ(w.Entries(), (std::vector<std::string>{"WELCOME2.CLR"}));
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

// A write-only file passes no check either: the lines after the header
// open every file for reading as well, to find an end-of-file mark.
enum class Unwritable { FolderInItsPlace, ReadOnlyFile, ReadOnlyFolder, WriteOnlyFile };
// The answer to the file-exists question, or none when no .BBS is there.
enum class WriteMode { Create, Overwrite };

struct UnwritableCase {
  WriteMode mode;
  const char* extension;
  Unwritable kind;
};

std::string NameOf(const UnwritableCase& c) {
  static const char* const Kinds[] = {"AFolderInItsPlace", "ReadOnly", "InAReadOnlyFolder", "WriteOnly"};
  return std::string(c.mode == WriteMode::Create ? "Create" : "Overwrite") + "_" + (c.extension + 1) + "_" +
         Kinds[static_cast<int>(c.kind)];
}
void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << NameOf(c); }

// Overwrite needs a .BBS that can be read: a folder in its place counts as
// no screen (that is Create), and a read-only folder does not keep a
// program from writing a file that exists. Those two cells have no fault;
// a write-only .BBS cannot be read either, so it is Create's cell.
std::vector<UnwritableCase> UnwritableCases() {
  std::vector<UnwritableCase> cases;
  for (WriteMode mode : {WriteMode::Create, WriteMode::Overwrite}) {
    for (const char* extension : {".BBS", ".CLR", ".RIP"}) {
      for (Unwritable kind : {Unwritable::FolderInItsPlace, Unwritable::ReadOnlyFile, Unwritable::ReadOnlyFolder,
                              Unwritable::WriteOnlyFile}) {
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
    case Unwritable::WriteOnlyFile:
      WriteFileBytes(work_ / faulty, Earlier);
      HandOver(work_ / faulty);
      ::chmod((work_ / faulty).c_str(), 0222);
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
// the descriptors it holds and `spare` more: with none, the check's first
// open has no number left; with one, the lock takes it (making the .BBS),
// and the header's open has none, a stop the run must leave no file after.
class TooManyOpenFiles : public StopsOnAFault, public ::testing::WithParamInterface<int> {};

TEST_P(TooManyOpenFiles, StopsWith4AndLeavesNoFile) {
  const int spare = GetParam();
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
  const auto descriptors = static_cast<rlim_t>(LowestFreeDescriptor(*program) + spare);
  const rlimit limit{descriptors, descriptors};
  ASSERT_EQ(::prlimit(*program, RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);

  // With no spare the existence test fails too, and counts as no file: no
  // second question either way.
  s.Send("2");
  ASSERT_TRUE(AwaitQuestion(s, ColourQuestion(false)));
  s.Send("1");
  ASSERT_TRUE(AwaitQuestion(s, ClearQuestion(false)));
  s.Send("N");
  ASSERT_NO_FATAL_FAILURE(Expect(run, 4)) << s.Dump();
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{});
  if (spare == 1) {
    EXPECT_TRUE(s.ScreenContains("Too many open files; the three files are as they were")) << s.Dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Spare, TooManyOpenFiles, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "AtTheCheck" : "AfterTheLock"); });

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

// ---------------------------------------------------------------------------
// Faults no check can foresee, made by strace: the k-th call of one system
// call on the three screen files fails, for every k of a run in turn. A run
// either ends whole (the same files as the run without the fault) or stops
// with a run-time error and leaves the folder as it was, byte for byte; a
// stop once files were changed says so, and no file is left unmended.

enum class Answer { Create, Overwrite, Append };

const char* AnswerName(Answer a) { return a == Answer::Create ? "Create" : a == Answer::Overwrite ? "Overwrite" : "Append"; }

// The two lines of every injected run: the second ended by Escape.
constexpr std::string_view InjectedInput = "first line\nsecond \xC3\xA9\n";

void EarlierScreenIn(const ScratchDirectory& work, Answer answer) {
  if (answer == Answer::Create) return;
  // End-of-file marks that an append cuts, and that a stop must put back.
  WriteFileBytes(work / "WELCOME2.BBS", "older plain screen\r\n\x1a");
  WriteFileBytes(work / "WELCOME2.CLR", "older colour screen\r\n\x1a\x1a");
  WriteFileBytes(work / "WELCOME2.RIP", "older graphics screen\r\n");
}

// strace around the program: only calls on the three files are traced,
// named as the program opens them and as their descriptors show them; with
// when > 0 the when-th traced call fails with `error`.
std::vector<std::string> Traced(const ScratchDirectory& work, const std::string& call, const std::string& error,
                                int when, const std::string& log) {
  std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", log, "-e", "trace=" + call};
  for (const char* extension : {".BBS", ".CLR", ".RIP"}) {
    for (const std::string& name : {std::string("WELCOME2") + extension, work / (std::string("WELCOME2") + extension)}) {
      argv.insert(argv.end(), {"-P", name});
    }
  }
  // The screen's lock file, which carries the run's flock.
  argv.insert(argv.end(), {"-P", work / ".WELCOME2.vantrel-lock", "-P", ".WELCOME2.vantrel-lock"});
  if (when > 0) argv.insert(argv.end(), {"-e", "inject=" + call + ":error=" + error + ":when=" + std::to_string(when)});
  return argv;
}

std::vector<std::string> BatchArguments(Answer answer) {
  std::vector<std::string> args = {VANTREL_BINARY, "--batch", "--screen=2", "--colour=3", "--clear"};
  if (answer == Answer::Overwrite) args.push_back("--mode=overwrite");
  if (answer == Answer::Append) args.push_back("--mode=append");
  return args;
}

// The traced calls of a log, in order.
std::vector<std::string> CallsIn(const std::string& log, const std::string& call) {
  std::vector<std::string> calls;
  for (const std::string& line : Split(ReadOr(log), '\n')) {
    // Each line starts with the process id, padded with blanks.
    const std::size_t at = line.find_first_not_of(' ', line.find(' '));
    if (at != std::string::npos && line.compare(at, call.size() + 1, call + "(") == 0) calls.push_back(line);
  }
  return calls;
}

DetachedOptions InjectedRunOptions() {
  DetachedOptions options;
  options.input = std::string(InjectedInput);
  options.fakeTime = FakeTime;
  options.timeout = 20s;
  // The leak check cannot run under ptrace.
  options.env["ASAN_OPTIONS"] = SanitizerOptions("detect_leaks=0:verify_asan_link_order=0");
  return options;
}

struct Injection {
  Answer answer;
  const char* call;
  const char* error;
  bool stops = true;  // false: the run goes on without what failed
};
std::string NameOf(const Injection& c) { return std::string(AnswerName(c.answer)) + "_" + c.call + "_" + c.error; }
void PrintTo(const Injection& c, std::ostream* out) { *out << NameOf(c); }

class EveryCallFailsInTurn : public ::testing::TestWithParam<Injection> {
 protected:
  void SetUp() override {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  }
  ScratchDirectory logs_;
};

TEST_P(EveryCallFailsInTurn, EachRunEndsWholeOrLeavesTheFolderAsItWas) {
  const Injection& c = GetParam();
  // The run without a fault: what a whole run leaves, and its calls.
  ScratchDirectory clean;
  EarlierScreenIn(clean, c.answer);
  const std::string cleanLog = logs_ / "clean";
  const DetachedRun reference = RunWithoutTerminal(
      [&] {
        auto argv = Traced(clean, c.call, c.error, 0, cleanLog);
        for (const std::string& a : BatchArguments(c.answer)) argv.push_back(a);
        return argv;
      }(),
      clean.Path(), InjectedRunOptions());
  ASSERT_TRUE(reference.status);
  ASSERT_EQ(reference.status->Describe(), "exit code 0") << reference.standardError;
  const auto whole = Snapshot(clean);
  const std::vector<std::string> calls = CallsIn(cleanLog, c.call);
  ASSERT_FALSE(calls.empty()) << ReadOr(cleanLog);

  int stops = 0;
  for (int when = 1; when <= static_cast<int>(calls.size()); ++when) {
    SCOPED_TRACE("call " + std::to_string(when) + ": " + calls[static_cast<std::size_t>(when - 1)]);
    // A .BBS the existence test cannot open counts as none (and an append
    // becomes a new screen), as the dialog's rules say: no stop to check.
    if (calls[static_cast<std::size_t>(when - 1)].find("O_RDONLY") != std::string::npos) continue;
    ScratchDirectory work;
    EarlierScreenIn(work, c.answer);
    const auto before = Snapshot(work);
    auto argv = Traced(work, c.call, c.error, when, logs_ / "run");
    for (const std::string& a : BatchArguments(c.answer)) argv.push_back(a);
    const DetachedRun run = RunWithoutTerminal(argv, work.Path(), InjectedRunOptions());
    ASSERT_TRUE(run.status) << "the run did not end";
    ASSERT_FALSE(run.status->signalled) << run.status->Describe();
    if (run.status->code == 0) {
      EXPECT_EQ(Snapshot(work), whole) << "a run that ended whole";
      continue;
    }
    ++stops;
    EXPECT_TRUE(std::regex_search(run.standardOutput, std::regex("^Runtime error [0-9]+ at [0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
        << run.standardOutput;
    EXPECT_EQ(Snapshot(work), before) << run.standardError;
    EXPECT_EQ(run.standardError.find("could not be put back"), std::string::npos) << run.standardError;
    // Once the files were put back, the lines given so far follow the reason.
    const std::size_t mended = run.standardError.find("; the three files are as they were\n");
    if (mended != std::string::npos) {
      const std::string typed = run.standardError.substr(run.standardError.find('\n', mended) + 1);
      EXPECT_TRUE(typed == "" || typed == "first line\n" || typed == "first line\nsecond \xC3\xA9\n") << typed;
    }
    if (HasFailure()) return;
  }
  if (c.stops) {
    EXPECT_GT(stops, 0);
  } else {
    EXPECT_EQ(stops, 0);
  }
}

std::vector<Injection> Injections() {
  std::vector<Injection> cases;
  for (Answer answer : {Answer::Create, Answer::Overwrite, Answer::Append}) {
    for (const auto& [call, error] : std::vector<std::pair<const char*, const char*>>{{"write", "ENOSPC"},
                                                                                      {"write", "EIO"},
                                                                                      {"openat", "ENFILE"},
                                                                                      {"close", "EIO"},
                                                                                      {"ftruncate", "EIO"},
                                                                                      {"pread64", "EIO"},
                                                                                      {"newfstatat", "EIO"},
                                                                                      {"flock", "ENOLCK"}}) {
      // A file system that keeps no locks is no reason to refuse the screen.
      cases.push_back({answer, call, error, call != std::string("flock")});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Batch, EveryCallFailsInTurn, ::testing::ValuesIn(Injections()),
                         [](const auto& info) { return NameOf(info.param); });

// The same in the form, in a terminal: in each mode, a write, an open and
// a close fail at the first, a middle and the last such call of the run
// (the existence test's open aside). The terminal is given back, the files
// are as they were, and after the last call's fault the reason says so and
// the lines typed stand below it.
struct FormInjection {
  const char* call;
  const char* error;
  int code;
  const char* words;  // the system's words in the reason
};

class EveryCallFailsInTheForm : public EveryCallFailsInTurn {
 protected:
  // The form run with the answers and the two lines, the when-th call
  // failing (none for 0), to its end.
  std::unique_ptr<PtySession> Play(const ScratchDirectory& work, Answer answer, const FormInjection& c, int when,
                                   const std::string& log) {
    PtySession::Options options = ProgramOptions(work.Path());
    options.argv = Traced(work, c.call, c.error, when, log);
    options.argv.push_back(VANTREL_BINARY);
    options.env["ASAN_OPTIONS"] = SanitizerOptions("detect_leaks=0:verify_asan_link_order=0");
    auto s = std::make_unique<PtySession>(options);
    const bool asked = AnswerSetup(*s, '2', answer == Answer::Create ? std::nullopt
                                           : std::optional<char>(answer == Answer::Append ? 'A' : 'O'),
                                   '3', 'Y');
    // A fault at the existence test ends the run before the questions
    // are all asked, one in the headers before the editor comes.
    if (asked && s->WaitFor([&] { return CursorAt(*s, TextColumn, TextRow(1)); }, 5s)) s->Send("first line\r");
    if (asked && s->WaitFor([&] { return CursorAt(*s, TextColumn, TextRow(2)); }, 5s)) s->Send("second \xC3\xA9\x1b");
    end_ = s->WaitForExit(15s);
    return s;
  }
  std::optional<ExitStatus> end_;
};

TEST_F(EveryCallFailsInTheForm, LeavesEveryFileAsItWasAndShowsTheLinesTyped) {
  for (const FormInjection& c : {FormInjection{"write", "ENOSPC", 101, "No space left on device"},
                                 FormInjection{"openat", "ENFILE", 4, "Too many open files in system"},
                                 FormInjection{"close", "EIO", 162, "Input/output error"}}) {
    for (Answer answer : {Answer::Create, Answer::Overwrite, Answer::Append}) {
      ScratchDirectory counted;
      EarlierScreenIn(counted, answer);
      Play(counted, answer, c, 0, logs_ / "count");
      ASSERT_TRUE(end_ && end_->Describe() == "exit code 0");
      std::vector<int> eligible;
      const std::vector<std::string> calls = CallsIn(logs_ / "count", c.call);
      for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].find("O_RDONLY") == std::string::npos) eligible.push_back(static_cast<int>(i) + 1);
      }
      ASSERT_FALSE(eligible.empty());
      for (int when : {eligible.front(), eligible[eligible.size() / 2], eligible.back()}) {
        SCOPED_TRACE(std::string(AnswerName(answer)) + ", " + c.call + " " + std::to_string(when) + " of " +
                     std::to_string(calls.size()));
        ScratchDirectory work;
        EarlierScreenIn(work, answer);
        const auto before = Snapshot(work);
        const auto played = Play(work, answer, c, when, logs_ / "form");
        const PtySession& s = *played;
        ASSERT_TRUE(end_.has_value()) << s.Dump();
        EXPECT_EQ(end_->Describe(), "exit code " + std::to_string(c.code)) << s.Dump();
        EXPECT_TRUE(RuntimeErrorShown(s, c.code)) << s.Dump();
        EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
        EXPECT_EQ(Snapshot(work), before);
        EXPECT_FALSE(s.ScreenContains("could not be put")) << s.Dump();
        if (when != eligible.back()) continue;
        int reasonRow = 0;
        for (int row = 1; row <= s.Rows(); ++row) {
          if (s.RowText(row).find(std::string(c.words) + "; the three files") != std::string::npos) {
            reasonRow = row;
          }
        }
        ASSERT_NE(reasonRow, 0) << s.Dump();
        // The reason may take two rows of the terminal.
        const int first = s.RowText(reasonRow + 1).starts_with("first line ") ? reasonRow + 1 : reasonRow + 2;
        EXPECT_TRUE(s.RowText(first).starts_with("first line ")) << s.Dump();
        EXPECT_TRUE(s.RowText(first + 1).starts_with("second \xC3\xA9 ")) << s.Dump();
      }
    }
  }
}

// A file-size limit below a file's size (ulimit -f 1, a 1.5 KiB .CLR) is
// known before anything is touched: the run is refused at the check with
// 101 and the reason, and every file stays byte for byte as it was. A run
// in Create mode meets the .CLR that was left without its .BBS.
class FileSizeLimit : public ::testing::TestWithParam<Answer> {};

TEST_P(FileSizeLimit, IsRefusedAtTheCheckWithEveryFileAsItWas) {
  ScratchDirectory work;
  EarlierScreenIn(work, GetParam());
  std::string colour = "older colour screen\r\n";
  while (colour.size() < 1536) colour += colour;
  WriteFileBytes(work / "WELCOME2.CLR", colour);
  const auto before = Snapshot(work);
  std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\""};
  for (const std::string& a : BatchArguments(GetParam())) argv.push_back(a);
  DetachedOptions options;
  options.input = std::string(InjectedInput);
  options.fakeTime = FakeTime;
  const DetachedRun run = RunWithoutTerminal(argv, work.Path(), options);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->Describe(), "exit code 101") << run.standardError;
  EXPECT_EQ(Snapshot(work), before);
  EXPECT_NE(run.standardError.find(": File too large: the file-size limit of "), std::string::npos)
      << run.standardError;
  EXPECT_EQ(run.standardError.find("put back"), std::string::npos) << "nothing was touched, so nothing is put back";
}

INSTANTIATE_TEST_SUITE_P(Modes, FileSizeLimit, ::testing::Values(Answer::Create, Answer::Overwrite, Answer::Append),
                         [](const auto& info) {
                           return info.param == Answer::Create ? "Create" : info.param == Answer::Overwrite ? "Overwrite" : "Append";
                         });

// ---------------------------------------------------------------------------
// A disk that is really full: a small tmpfs in a mount namespace of the
// run's own, filled up before the run. Appending fifteen lines to an
// earlier .BBS of `earlier` bytes needs a new page of the disk in the
// headers, in the lines or in the footers; the stop that follows writes
// every file back as it was, into the room the run had taken.

class ReallyFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(ReallyFullDisk, LeavesEveryFileAsItWas) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mount namespace for a small disk here (unshare -m needs CAP_SYS_ADMIN)";
  }
  ScratchDirectory work;
  ::mkdir((work / "before").c_str(), 0755);
  ::mkdir((work / "after").c_str(), 0755);
  WriteFileBytes(work / "before/WELCOME2.BBS", std::string(static_cast<std::size_t>(GetParam()), 'b') + "\r\n\x1a");
  WriteFileBytes(work / "before/WELCOME2.CLR", "older colour screen\r\n");
  WriteFileBytes(work / "before/WELCOME2.RIP", "older graphics screen\r\n");
  std::string input;
  for (int n = 1; n <= 15; ++n) input += "A line of the news that fills most of the cells, number " + std::to_string(n) + "\n";
  const std::string script =
      "mkdir disk && mount -t tmpfs -o size=64k tmpfs disk || exit 99\n"
      "cp -p before/* disk/ && cd disk && { head -c 1048576 /dev/zero >fill; } 2>/dev/null\n"
      "df -B1 . | tail -1 | awk '{ if ($4 != 0) exit 1 }' || exit 98\n"
      "\"$@\"; status=$?\n"
      "for f in *; do [ \"$f\" = fill ] || cp -p \"$f\" ../after/; done\n"
      "exit $status\n";
  std::vector<std::string> argv = {"unshare", "-m", "/bin/sh", "-c", script, "sh"};
  for (const std::string& a : BatchArguments(Answer::Append)) argv.push_back(a);
  DetachedOptions options;
  options.input = input;
  options.fakeTime = FakeTime;
  const DetachedRun run = RunWithoutTerminal(argv, work.Path(), options);
  ASSERT_TRUE(run.status);
  if (run.status->Describe() == "exit code 99") GTEST_SKIP() << "no tmpfs could be mounted: " << run.standardError;
  ASSERT_NE(run.status->Describe(), "exit code 98") << "the small disk was not full";
  EXPECT_EQ(run.status->Describe(), "exit code 101") << run.standardError;
  EXPECT_TRUE(run.standardError.find("No space left on device; the three files are as they were\n") != std::string::npos)
      << run.standardError;
  for (const char* name : {"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"}) {
    EXPECT_TRUE(SameBytes(name, ReadOr(work / (std::string("after/") + name)), ReadOr(work / (std::string("before/") + name))));
  }
}

// The .BBS's first page is full at the header, after a few lines, and
// near the footers.
INSTANTIATE_TEST_SUITE_P(EarlierBbsSizes, ReallyFullDisk, ::testing::Values(4000, 3000, 2300),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// A .RIP that is a named pipe someone holds open and never reads: written
// to, it would hold the program in write() out of reach of every signal.
// It is refused at the check; one put in its place after the check is
// refused at the open, and the other files are put back.

class StalledPipe : public ::testing::Test {
 protected:
  void MakePipe() {
    ASSERT_EQ(::mkfifo((work_ / "WELCOME2.RIP").c_str(), 0666), 0);
    reader_ = ::open((work_ / "WELCOME2.RIP").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader_, 0);
  }
  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
  }
  // The program must end by itself; a SIGTERM shows whether it still could.
  void ExpectEndsWith152(PtySession& s) {
    auto end = s.WaitForExit(10s);
    if (!end) {
      s.Signal(SIGTERM);
      end = s.WaitForExit(1s);
      FAIL() << "the program did not end by itself; after SIGTERM: " << (end ? end->Describe() : "still running")
             << "\n" << s.Dump();
    }
    EXPECT_EQ(end->Describe(), "exit code 152") << s.Dump();
    EXPECT_TRUE(RuntimeErrorShown(s, 152)) << s.Dump();
    EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  }

  ScratchDirectory work_;
  int reader_ = -1;
};

TEST_F(StalledPipe, AtTheCheckIsRefusedBeforeAnyFileIsMade) {
  ASSERT_NO_FATAL_FAILURE(MakePipe());
  PtySession s(ProgramOptions(work_.Path()));
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWith152(s));
  EXPECT_EQ(work_.Entries(), std::vector<std::string>{"WELCOME2.RIP"});
}

TEST_F(StalledPipe, PutInThePlaceOfTheRipAtALineIsRefusedAndTheRestPutBack) {
  EarlierScreenIn(work_, Answer::Overwrite);
  const std::string bbs = ReadOr(work_ / "WELCOME2.BBS"), clr = ReadOr(work_ / "WELCOME2.CLR");
  PtySession s(ProgramOptions(work_.Path()));
  ASSERT_TRUE(AnswerSetup(s, '2', 'O', '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  ASSERT_TRUE(TypeLine(s, "kept on standard error", 1));
  ::unlink((work_ / "WELCOME2.RIP").c_str());
  ASSERT_NO_FATAL_FAILURE(MakePipe());
  s.Send(Enter);
  ASSERT_NO_FATAL_FAILURE(ExpectEndsWith152(s));
  EXPECT_EQ(ReadOr(work_ / "WELCOME2.BBS"), bbs);
  EXPECT_EQ(ReadOr(work_ / "WELCOME2.CLR"), clr);
  EXPECT_TRUE(s.ScreenContains("WELCOME2.RIP could not be put")) << s.Dump();
}

// ---------------------------------------------------------------------------
// Names in another case, as files copied from a DOS disk come.

TEST(NamesInAnotherCase, TheExistenceTestFindsTheScreen) {
  ScratchDirectory work;
  WriteFileBytes(work / "welcome2.bbs", "copied from a DOS disk\r\n");
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send("2");
  ASSERT_TRUE(AwaitQuestion(s, ExistingQuestion()));
  s.Send("e");
  auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->Describe(), "exit code 0");
}

TEST(NamesInAnotherCase, AnAppendWritesEachUnderItsOwnName) {
  ScratchDirectory upper, lower;
  EarlierScreenIn(upper, Answer::Append);
  const std::map<std::string, std::string> renamed = {
      {"WELCOME2.BBS", "welcome2.bbs"}, {"WELCOME2.CLR", "Welcome2.Clr"}, {"WELCOME2.RIP", "welcome2.RIP"}};
  for (const auto& [from, to] : renamed) WriteFileBytes(lower / to, ReadOr(upper / from));
  DetachedOptions options;
  options.input = std::string(InjectedInput);
  options.fakeTime = FakeTime;
  for (const ScratchDirectory* work : {&upper, &lower}) {
    const DetachedRun run = RunWithoutTerminal(BatchArguments(Answer::Append), work->Path(), options);
    ASSERT_TRUE(run.status);
    ASSERT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  }
  EXPECT_EQ(lower.Entries(), (std::vector<std::string>{"Welcome2.Clr", "welcome2.RIP", "welcome2.bbs"}));
  for (const auto& [from, to] : renamed) EXPECT_TRUE(SameBytes(to, ReadOr(lower / to), ReadOr(upper / from)));
}

// Two names a DOS board takes for one: nothing is touched, both are named.
TEST(NamesInAnotherCase, TwoSideBySideStopWith5) {
  for (const char* lowerName : {"welcome2.bbs", "welcome2.rip"}) {
    ScratchDirectory work;
    EarlierScreenIn(work, Answer::Append);
    WriteFileBytes(work / lowerName, "the copy beside it");
    const auto before = Snapshot(work);
    DetachedOptions options;
    options.input = std::string(InjectedInput);
    const DetachedRun run = RunWithoutTerminal(BatchArguments(Answer::Append), work.Path(), options);
    ASSERT_TRUE(run.status);
    EXPECT_EQ(run.status->Describe(), "exit code 5");
    std::string upperName = lowerName;
    for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(run.standardError, "vantrel: " + upperName + " and " + lowerName + ": names a DOS board takes for one file\n");
    EXPECT_EQ(Snapshot(work), before);
  }
}

// ---------------------------------------------------------------------------
// A break and an ending signal are no error: the lines saved before them
// stay in the files, as at a kill; nothing is put back.

class EndedFromOutside : public ::testing::TestWithParam<int> {};  // 0: Ctrl-C, else the signal

TEST_P(EndedFromOutside, KeepsTheLinesSavedBefore) {
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '4', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  ASSERT_TRUE(TypeLine(s, "saved before the end", 1));
  ASSERT_TRUE(EndLine(s, 1));
  ASSERT_TRUE(TypeLine(s, "half a li", 2));
  if (GetParam() == 0) {
    s.Send(CtrlC);
  } else {
    s.Signal(GetParam());
  }
  auto end = s.WaitForExit();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), GetParam() == 0 ? "exit code 255" : "exit code " + std::to_string(128 + GetParam()));
  Expected::Screen screen;
  screen.baseName = "WELCOME2";
  screen.date = std::string(FakeDateStamp);
  screen.lines = {Expected::Line{Expected::Cells("saved before the end"), false, "33"}};
  if (auto credit = CreditFromRip(ReadOr(work / "WELCOME2.RIP"))) screen.credit = *credit;
  EXPECT_TRUE(FilesHold(work, screen, false));
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedFromOutside, ::testing::Values(0, SIGTERM, SIGHUP),
                         [](const auto& info) { return info.param == 0 ? std::string("CtrlC") : "Signal" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e::reliability
