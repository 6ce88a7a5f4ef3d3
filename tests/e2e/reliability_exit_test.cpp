// Every way out of the program gives the terminal back: its modes as they
// were, the cursor visible, the colours and the keypad reset; and the end
// is told by the documented exit code. A hang-up writes nothing more.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/form_driver.h"
#include "tests/support/process_probes.h"
#include "tests/support/screen_files.h"
#include "tests/support/terminal_output.h"
#include "tests/support/wrapped_run.h"

namespace e2e::reliability {
namespace {

// Where the program waits when the case acts.
enum class Place { Target, Existing, Colour, Clear, MidLine };

enum class Shows { ExitScreen, CaretC, RuntimeError, Nothing, HungUp };

struct ExitCase {
  const char* name;
  Place place;
  bool bbsExists;       // WELCOME2.BBS and .CLR are there before the run
  bool ripExists;       // and WELCOME2.RIP
  char existingAnswer;  // at the file-exists question, when asked
  std::string_view keys;
  int signal;  // sent to the program instead of keys
  const char* end;
  Shows shows;
  int errorCode = 0;
  const char* reason = "";  // the line on standard error
};
void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

const std::string OldBbs = "an older screen\r\n";
const std::string OldClr = "an older colour screen\r\n";
const std::string OldRip = "an older graphics screen\r\n";

class ExitPath : public ::testing::TestWithParam<ExitCase> {
 protected:
  void SetUp() override {
    const ExitCase& c = GetParam();
    if (c.bbsExists) {
      WriteFileBytes(work_ / "WELCOME2.BBS", OldBbs);
      WriteFileBytes(work_ / "WELCOME2.CLR", OldClr);
    }
    if (c.ripExists) WriteFileBytes(work_ / "WELCOME2.RIP", OldRip);
  }

  // Walks the setup to the case's place.
  ::testing::AssertionResult Reach(PtySession& s) {
    const ExitCase& c = GetParam();
    if (auto r = AwaitQuestion(s, TargetQuestion()); !r || c.place == Place::Target) return r;
    s.Send("2");
    if (c.bbsExists) {
      if (auto r = AwaitQuestion(s, ExistingQuestion()); !r || c.place == Place::Existing) return r;
      s.Send(std::string(1, c.existingAnswer));
    }
    if (auto r = AwaitQuestion(s, ColourQuestion(c.bbsExists)); !r || c.place == Place::Colour) return r;
    s.Send("3");
    if (auto r = AwaitQuestion(s, ClearQuestion(c.bbsExists)); !r || c.place == Place::Clear) return r;
    s.Send("n");
    if (auto r = AwaitEditor(s); !r) return r;
    return TypeLine(s, "half a li", 1);
  }

  ScratchDirectory work_;
};

TEST_P(ExitPath, EndsWithItsCodeAndGivesTheTerminalBack) {
  const ExitCase& c = GetParam();
  WrappedRun run(WrappedRun::In(work_.Path(), FakeTime));
  PtySession& s = run.S();
  ASSERT_TRUE(Reach(s));
  auto program = ProgramIn(s);
  ASSERT_TRUE(program.has_value()) << "the program's process was not found\n" << s.Dump();
  ASSERT_TRUE(AwaitIdle(s, *program, "at the case's place"));
  s.Pump(50ms);  // whatever is still on its way
  const std::size_t shownBefore = s.RawOutput().size();

  if (c.signal != 0) {
    ::kill(*program, c.signal);
  } else {
    s.Send(c.keys);
  }
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << "the program did not end\n" << s.Dump();
  EXPECT_EQ(end->Describe(), c.end);
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(OnlyMeantBytes(s.RawOutput()));

  // The normal end keeps its exit screen, cursor on row 7; every other way
  // out leaves the shell's prompt below the form.
  switch (c.shows) {
    case Shows::ExitScreen:
      EXPECT_TRUE(ExitScreenShown(s)) << s.Dump();
      break;
    case Shows::CaretC:
      EXPECT_TRUE(s.ScreenContains("^C")) << s.Dump();
      EXPECT_TRUE(PromptBelowTheForm(s));
      break;
    case Shows::RuntimeError:
      EXPECT_TRUE(RuntimeErrorShown(s, c.errorCode)) << s.Dump();
      EXPECT_TRUE(PromptBelowTheForm(s, c.reason));
      break;
    case Shows::Nothing:
      EXPECT_TRUE(PromptBelowTheForm(s));
      break;
    case Shows::HungUp:
      break;
  }
  if (c.shows == Shows::HungUp) {
    // A hang-up: not a byte more to the terminal, not even to tidy it.
    EXPECT_EQ(s.RawOutput().size(), shownBefore)
        << "written after the hang-up: " << HexDump(std::string_view(s.RawOutput()).substr(shownBefore));
  } else {
    EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  }

  // Leaving during the setup, or stopping before the headers, touches no file.
  if (c.place != Place::MidLine) {
    std::vector<std::string> files;
    if (c.bbsExists) files = {"WELCOME2.BBS", "WELCOME2.CLR"};
    if (c.ripExists) files.push_back("WELCOME2.RIP");
    EXPECT_EQ(work_.Entries(), files);
    if (c.bbsExists) {
      EXPECT_EQ(ReadOr(work_ / "WELCOME2.BBS"), OldBbs);
      EXPECT_EQ(ReadOr(work_ / "WELCOME2.CLR"), OldClr);
    }
    if (c.ripExists) {
      EXPECT_EQ(ReadOr(work_ / "WELCOME2.RIP"), OldRip);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitPath,
    ::testing::Values(
        ExitCase{"EscapeEndsTheText", Place::MidLine, false, false, 'O', Escape, 0, "exit code 0", Shows::ExitScreen},
        ExitCase{"EscapeAtTheFirstQuestion", Place::Target, false, false, 'O', Escape, 0, "exit code 0",
                 Shows::ExitScreen},
        ExitCase{"ExitAtTheFileExistsQuestion", Place::Existing, true, true, 'O', "e", 0, "exit code 0",
                 Shows::ExitScreen},
        ExitCase{"CtrlCAtTheFirstQuestion", Place::Target, false, false, 'O', CtrlC, 0, "exit code 255", Shows::CaretC},
        ExitCase{"CtrlCAtTheFileExistsQuestion", Place::Existing, true, true, 'O', CtrlC, 0, "exit code 255",
                 Shows::CaretC},
        ExitCase{"CtrlCAtTheColourQuestion", Place::Colour, true, true, 'O', CtrlC, 0, "exit code 255", Shows::CaretC},
        ExitCase{"CtrlCAtTheClearScreenQuestion", Place::Clear, false, false, 'O', CtrlC, 0, "exit code 255",
                 Shows::CaretC},
        ExitCase{"CtrlCInTheMiddleOfALine", Place::MidLine, false, false, 'O', CtrlC, 0, "exit code 255", Shows::CaretC},
        ExitCase{"TermAtTheFirstQuestion", Place::Target, false, false, 'O', "", SIGTERM, "exit code 143",
                 Shows::Nothing},
        ExitCase{"TermInALine", Place::MidLine, false, false, 'O', "", SIGTERM, "exit code 143", Shows::Nothing},
        ExitCase{"QuitAtTheColourQuestion", Place::Colour, false, false, 'O', "", SIGQUIT, "exit code 131",
                 Shows::Nothing},
        ExitCase{"QuitInALine", Place::MidLine, false, false, 'O', "", SIGQUIT, "exit code 131", Shows::Nothing},
        ExitCase{"InterruptAtTheFileExistsQuestion", Place::Existing, true, true, 'O', "", SIGINT, "exit code 130",
                 Shows::Nothing},
        ExitCase{"StopFromOutsideInALine", Place::MidLine, false, false, 'O', "", SIGTSTP, "exit code 148",
                 Shows::Nothing},
        ExitCase{"HangUpAtTheFirstQuestion", Place::Target, false, false, 'O', "", SIGHUP, "exit code 129",
                 Shows::HungUp},
        ExitCase{"HangUpInALine", Place::MidLine, false, false, 'O', "", SIGHUP, "exit code 129", Shows::HungUp},
        ExitCase{"RuntimeErrorWhenAnAppendFindsNoRip", Place::Clear, true, false, 'A', "n", 0, "exit code 2",
                 Shows::RuntimeError, 2, "vantrel: WELCOME2.RIP: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e::reliability

namespace e2e::reliability {
namespace {

// The terminal really goes: the test closes its side of the pty while the
// program waits at the first question. The program runs under strace,
// detached into a session of its own so that the hang-up does not reach it,
// and its log tells whether any write still went to the terminal.
TEST(HangUp, AClosedTerminalGetsNotAByteMoreAndTheProgramEndsWith129) {
  if (::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory work, logs;
  const std::string log = logs / "trace";
  PtySession::Options options;
  options.argv = {"strace", "-DDD", "-f", "-q", "-y", "-e", "trace=write,writev,pwrite64,pwritev,pwritev2",
                  "-e", "signal=SIGHUP", "-o", log, VANTREL_BINARY};
  options.workingDirectory = work.Path();
  // LeakSanitizer stops the process with ptrace at the end, which a
  // traced process cannot allow.
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  PtySession s(options);
  // strace -D leaves the program itself as our child.
  const pid_t pid = s.Pid();
  const bool asked = s.WaitFor(
      // The start-up's last write, xterm's key modes after the device
      // attributes answer, has gone out: nothing more is on its way.
      [&] {
        return s.RawOutput().find("Enter Number Of WELCOME Screen") != std::string::npos &&
               s.RawOutput().find("\x1b[>4;2m") != std::string::npos && BlockedForever(pid);
      },
      20s);
  ASSERT_TRUE(asked) << "the first question never came; output so far: " << s.RawOutput().size() << " bytes";

  s.CloseTerminal();
  const std::optional<ExitStatus> status = s.WaitForExit(20s);
  ASSERT_TRUE(status.has_value()) << "the program went on after its terminal was gone";
  ASSERT_FALSE(status->signalled) << "killed by signal " << status->signal;
  EXPECT_EQ(status->code, 129);

  // The tracer writes its last lines once the program is gone; on a busy
  // machine that may take a while, so the limit is only a guard.
  std::string trace;
  for (int tries = 0; tries < 3000 && trace.find("+++ exited with") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(10ms);
    trace = ReadOr(log);
  }
  ASSERT_NE(trace.find("+++ exited with 129 +++"), std::string::npos) << trace;
  std::istringstream lines(trace);
  std::string line;
  bool hungUp = false;
  int writesBefore = 0;
  while (std::getline(lines, line)) {
    if (line.find("--- SIGHUP") != std::string::npos) hungUp = true;
    const bool toTerminal = line.find("</dev/pts/") != std::string::npos || line.find("</dev/tty") != std::string::npos;
    const bool aWrite = line.find("write") != std::string::npos;
    if (!aWrite || !toTerminal) continue;
    EXPECT_FALSE(hungUp) << "written after the hang-up: " << line;
    EXPECT_EQ(line.find("EIO"), std::string::npos) << "written into the closed terminal: " << line;
    if (!hungUp) ++writesBefore;
  }
  EXPECT_TRUE(hungUp) << "the hang-up never reached the program:\n" << trace;
  EXPECT_GT(writesBefore, 0) << "the trace saw no write at all, so it proves nothing:\n" << trace;
}

}  // namespace
}  // namespace e2e::reliability

namespace e2e::reliability {
namespace {

// A terminal that takes no more output (a stalled link, a frozen window)
// must not keep the program from ending when it is told to: a signal, or a
// Ctrl-C typed, is acted on while the program waits to write, as while it
// waits for a key, and the terminal's modes are given back.
struct StallEnd {
  const char* name;
  int signal;  // 0: Ctrl-C typed
  int code;
  friend void PrintTo(const StallEnd& e, std::ostream* os) { *os << e.name; }
};

class StalledTerminal : public ::testing::TestWithParam<StallEnd> {};

TEST_P(StalledTerminal, AnEndingSignalOrTheBreakStillEndsTheProgram) {
  const StallEnd& e = GetParam();
  ScratchDirectory work;
  PtySession s(ProgramOptions(work.Path()));
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  const pid_t pid = s.Pid();
  const int terminal = ::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);

  // From here on the test reads nothing: every resize is a whole repaint,
  // until the terminal's buffer is full and the program waits in write().
  int stuck = 0;
  for (int i = 0; i < 5000 && stuck < 3; ++i) {
    s.Resize(80 + i % 2, 25);
    std::this_thread::sleep_for(2ms);
    stuck = BlockedIn(pid) == SyscallWrite ? stuck + 1 : 0;
  }
  ASSERT_EQ(stuck, 3) << "the terminal never filled up";

  if (e.signal != 0) {
    ::kill(pid, e.signal);
  } else {
    s.Send(CtrlC);
  }
  std::optional<int> status;
  for (int i = 0; i < 1000 && !status; ++i) {
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid) {
      status = raw;
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  termios modes{};
  ::tcgetattr(terminal, &modes);
  ::close(terminal);
  ASSERT_TRUE(status.has_value()) << e.name << " did not end the program while its terminal took no output";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), e.code);
  // Raw mode is left even though the last bytes could not go out.
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

INSTANTIATE_TEST_SUITE_P(Ends, StalledTerminal,
                         ::testing::Values(StallEnd{"Terminated", SIGTERM, 128 + SIGTERM},
                                           StallEnd{"Interrupted", SIGINT, 128 + SIGINT},
                                           StallEnd{"HungUp", SIGHUP, 128 + SIGHUP},
                                           StallEnd{"User1", SIGUSR1, 128 + SIGUSR1},
                                           StallEnd{"CtrlCTyped", 0, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e::reliability

namespace e2e::reliability {
namespace {

// The row below the form is there on a taller terminal: the cursor goes to
// it, and nothing scrolls.
TEST(PromptAfterAStop, OnATallerTerminalGoesBelowTheFormWithoutScrolling) {
  ScratchDirectory work;
  WrappedRun::Options options = WrappedRun::In(work.Path(), FakeTime);
  options.rows = 30;
  WrappedRun run(options);
  PtySession& s = run.S();
  ASSERT_TRUE(AwaitQuestion(s, TargetQuestion()));
  s.Send(CtrlC);
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 255");
  EXPECT_TRUE(TextShown(s, 3, 1, "VANTREL")) << "the form scrolled\n" << s.Dump();
  EXPECT_TRUE(TextShown(s, 67, 5, "^C")) << s.Dump();
  EXPECT_TRUE(CursorAt(s, 1, 26)) << s.Dump();
  EXPECT_TRUE(PromptBelowTheForm(s));
}

// While the window is too small the notice stands instead of the form: an
// end then leaves the prompt on the line below the notice, not after it.
TEST(PromptAfterAStop, InAWindowTooSmallGoesBelowTheNotice) {
  ScratchDirectory work;
  WrappedRun::Options options = WrappedRun::In(work.Path(), FakeTime);
  options.columns = 60;
  options.rows = 20;
  WrappedRun run(options);
  PtySession& s = run.S();
  ASSERT_TRUE(Await(s, [&] { return s.ScreenContains(TooSmallNotice); }, "the notice"));
  auto program = ProgramIn(s);
  ASSERT_TRUE(program.has_value());
  ASSERT_TRUE(AwaitIdle(s, *program, "under the notice"));
  ::kill(*program, SIGTERM);
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 143");
  int notice = 0;
  for (int row = 1; row <= s.Rows() && notice == 0; ++row) {
    if (s.RowText(row).find(TooSmallNotice) != std::string::npos) notice = row;
  }
  ASSERT_NE(notice, 0) << s.Dump();
  EXPECT_TRUE(CursorAt(s, 1, notice + 1)) << s.Dump();
  EXPECT_EQ(s.RowText(notice + 1), Repeat(60, ' '));
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
}

// The reason is written to standard error and nowhere else: with standard
// error sent to a file, the terminal shows the stop message alone.
TEST(PromptAfterAStop, TheReasonGoesToStandardErrorAlone) {
  ScratchDirectory work, tools;
  ASSERT_TRUE(std::filesystem::create_directory(work / "WELCOME2.CLR"));
  const std::string wrapper = tools / "errors-aside";
  WriteFileBytes(wrapper, "#!/bin/sh\nexec \"" + std::string(VANTREL_BINARY) + "\" 2>\"" + (tools / "stderr") + "\"\n");
  ::chmod(wrapper.c_str(), 0755);
  WrappedRun::Options options = WrappedRun::In(work.Path(), FakeTime);
  options.env["VANTREL"] = wrapper;
  WrappedRun run(options);
  PtySession& s = run.S();
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '1', 'N'));
  auto end = run.End();
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 5");
  EXPECT_TRUE(RuntimeErrorShown(s, 5)) << s.Dump();
  EXPECT_EQ(ReadOr(tools / "stderr"), "vantrel: WELCOME2.CLR: Is a directory\n");
  EXPECT_EQ(s.RawOutput().find("vantrel:"), std::string::npos);
  EXPECT_TRUE(PromptBelowTheForm(s));
  EXPECT_EQ(work.Entries(), std::vector<std::string>{"WELCOME2.CLR"});
}

}  // namespace
}  // namespace e2e::reliability
