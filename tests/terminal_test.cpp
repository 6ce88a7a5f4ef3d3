// The terminal backend in a pseudo-terminal: keys in, the way out, the
// terminal's modes afterwards. Each case runs the backend in a forked child
// whose controlling terminal is a fresh pty (the tests' one pty session);
// the test holds the other end.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/dos_keys.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

// A child on a pty of the given size (the one test harness), running body
// with the pty as its standard input, output and error and as its
// controlling terminal. Key codes the child reports come back through a
// pipe. The test holds the terminal open as a shell would.
class PtyChild {
 public:
  PtyChild(const char* term, int columns, int rows, std::function<void(int report)> body)
      : session_(Options(term, columns, rows, std::move(body))), output(session_.RawOutput()) {}

  void Send(std::string_view bytes) { session_.Send(bytes); }
  void Signal(int signal) { session_.Signal(signal); }
  void Resize(int columns, int rows) { session_.Resize(columns, rows); }

  // Reads what the child wrote until `until` appears in the output seen so
  // far (or the time is up); gives whether it did.
  bool AwaitOutput(std::string_view until, std::chrono::milliseconds limit = 5s) {
    return session_.WaitFor([&] { return output.find(until) != std::string::npos; }, limit);
  }

  // The key codes the child has reported, waiting for at least `count`.
  std::vector<int> Reported(std::size_t count, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (codes_.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{session_.ReportFd(), POLLIN, 0};
      if (::poll(&fd, 1, 20) > 0) {
        int code;
        if (::read(session_.ReportFd(), &code, sizeof code) != sizeof code) break;
        codes_.push_back(code);
      }
      session_.Pump();
    }
    return codes_;
  }

  // The child's end: its exit code, or 1000 + the signal that killed it.
  int Wait(std::chrono::milliseconds limit = 5s) {
    const std::optional<e2e::ExitStatus> status = session_.WaitForExit(limit);
    if (!status) return -1;
    return status->signalled ? 1000 + status->signal : status->code;
  }

  bool ModesRestored() const { return session_.ModesAsOpened(); }
  // Bytes typed at the terminal that nobody has read yet.
  int PendingInput() const { return session_.PendingInput(); }
  termios Modes() const { return session_.Modes(); }

 private:
  static e2e::PtySession::Options Options(const char* term, int columns, int rows,
                                          std::function<void(int)> body) {
    e2e::PtySession::Options options;
    options.columns = columns;
    options.rows = rows;
    options.term = term != nullptr ? std::optional<std::string>(term) : std::nullopt;
    options.body = std::move(body);
    options.holdTerminal = true;
    return options;
  }

  e2e::PtySession session_;
  std::vector<int> codes_;

 public:
  const std::string& output;
};

// The child's part: the console on the terminal, every key code reported.
void ReportKeys(int report) {
  Console::UseBackend(Terminal::Open().backend);
  Console::Reset();
  Console::Write("ready");
  for (;;) {
    const int code = Console::ReadKeyCode();
    [[maybe_unused]] auto n = ::write(report, &code, sizeof code);
  }
}

// The same with a time limit on each read: NoKey reported too.
void ReportKeysWithin(int report) {
  Console::UseBackend(Terminal::Open().backend);
  Console::Reset();
  Console::Write("ready");
  for (;;) {
    const int code = Console::ReadKeyCodeWithin(30);
    [[maybe_unused]] auto n = ::write(report, &code, sizeof code);
  }
}

void SleepLong(int) {
  Console::UseBackend(Terminal::Open().backend);
  Console::Reset();
  Console::Write("asleep");
  Console::Wait(60000);
  Console::EndProgram(0);
}

constexpr std::string_view Xterm256Finish = "\x1b(B\x1b[m\x1b[?7h\x1b[?12l\x1b[?25h\x1b[?1l\x1b>";
// After the terminal is given back on a way out other than the normal end:
// to the row below the form, for the shell's prompt (the line feed now goes
// through the terminal's own output processing).
const std::string Xterm256FinishBelow = std::string(Xterm256Finish) + "\x1b[25;1H\r\n";

TEST(Terminal, RawModeGivesTheKeysAsDosCodesAndTheModesComeBack) {
  PtyChild child("xterm-256color", 80, 25, ReportKeys);
  ASSERT_TRUE(child.AwaitOutput("ready")) << child.output;
  // Raw: no echo, no signals from keys, CR as CR, output untranslated.
  const termios raw = child.Modes();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  // Keypad transmit and auto-margins off went out with the first picture.
  EXPECT_NE(child.output.find("\x1b[?1h\x1b="), std::string::npos);
  EXPECT_NE(child.output.find("\x1b[?7l"), std::string::npos);

  child.Send("a\r\x1aé\x7f");
  child.Send("\x1bOA");  // what the Up key sends in keypad transmit mode
  child.Send("\x1b[1;5C\x13\x11\x1c");
  EXPECT_EQ(child.Reported(12), (std::vector<int>{'a', 13, 26, 0x82, 8, 0, 72, 0, 116, 19, 17, 28}));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
  EXPECT_TRUE(child.ModesRestored());
  EXPECT_TRUE(child.output.ends_with(Xterm256FinishBelow)) << ::testing::PrintToString(child.output.substr(child.output.size() - 40));
}

TEST(Terminal, ARefusedCharacterRingsTheBellAndStoresNothing) {
  PtyChild child("xterm-256color", 80, 25, ReportKeys);
  ASSERT_TRUE(child.AwaitOutput("ready"));
  const std::size_t before = child.output.size();
  child.Send("€");
  ASSERT_TRUE(child.AwaitOutput("\a"));
  EXPECT_NE(child.output.find('\a', before), std::string::npos);
  child.Send("x");
  EXPECT_EQ(child.Reported(1), (std::vector<int>{'x'}));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
}

// Two Escapes in one read are how a terminal sends Alt+Escape.
TEST(Terminal, ALoneEscapeComesAloneAndEscapeEscapeAsAltEscape) {
  PtyChild child("xterm-256color", 80, 25, ReportKeys);
  ASSERT_TRUE(child.AwaitOutput("ready"));
  child.Send("\x1b");
  EXPECT_EQ(child.Reported(1, 1s), (std::vector<int>{27}));
  child.Send("\x1b\x1b");
  EXPECT_EQ(child.Reported(3, 1s), (std::vector<int>{27, 0, 1}));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
}

// The keys a ReportKeysWithin child reports, without its NoKeys.
struct KeysWithout {
  PtyChild& child;
  std::size_t seen = 0;
  int noKeys = 0;
  // The next count keys, waited for.
  std::vector<int> Next(std::size_t count) {
    std::vector<int> keys;
    while (keys.size() < count) {
      const std::vector<int> codes = child.Reported(seen + 1, 2s);
      if (codes.size() <= seen) break;
      for (; seen < codes.size() && keys.size() < count; ++seen) {
        if (codes[seen] == Console::NoKey) ++noKeys;
        else keys.push_back(codes[seen]);
      }
    }
    return keys;
  }
};

// The time runs out with nothing typed; whatever is typed comes whole: a
// sequence is not cut by the time limit, a lone Escape is not lost, and a
// refused character rings the bell and gives nothing.
TEST(Terminal, AKeyReadWithinATimeGivesEveryKeyWholeAndNoKeyBetween) {
  PtyChild child("xterm-256color", 80, 25, ReportKeysWithin);
  ASSERT_TRUE(child.AwaitOutput("ready"));
  EXPECT_EQ(child.Reported(3), (std::vector<int>{Console::NoKey, Console::NoKey, Console::NoKey}));
  KeysWithout keys{child};
  child.Send("a\x1bOA\x1b[1;5C");
  EXPECT_EQ(keys.Next(5), (std::vector<int>{'a', 0, 72, 0, 116}));
  child.Send("\x1b");
  EXPECT_EQ(keys.Next(1), std::vector<int>{27});
  const std::size_t before = child.output.size();
  child.Send("€");
  ASSERT_TRUE(child.AwaitOutput("\a"));
  EXPECT_NE(child.output.find('\a', before), std::string::npos);
  child.Send("x");
  EXPECT_EQ(keys.Next(1), std::vector<int>{'x'});
  EXPECT_GE(keys.noKeys, 3);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
}

struct SignalCase {
  const char* name;
  int signal;
  void (*body)(int);
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

// Whether it waits for a key or sleeps, a signal from outside ends the
// program with 128 + the signal, the terminal given back.
TEST_P(EndingSignal, EndsWith128PlusTheSignalAndGivesTheTerminalBack) {
  const SignalCase& c = GetParam();
  PtyChild child("xterm-256color", 80, 25, c.body);
  ASSERT_TRUE(child.AwaitOutput(c.body == SleepLong ? "asleep" : "ready"));
  child.Signal(c.signal);
  EXPECT_EQ(child.Wait(), 128 + c.signal);
  EXPECT_TRUE(child.ModesRestored());
  EXPECT_TRUE(child.output.ends_with(Xterm256FinishBelow));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"TermInRead", SIGTERM, ReportKeys},
                                           SignalCase{"TermInWait", SIGTERM, SleepLong},
                                           SignalCase{"Quit", SIGQUIT, ReportKeys},
                                           SignalCase{"Interrupt", SIGINT, ReportKeys},
                                           SignalCase{"Stop", SIGTSTP, ReportKeys},
                                           // Every other signal that ends a process by default.
                                           SignalCase{"User1", SIGUSR1, ReportKeys},
                                           SignalCase{"User2InWait", SIGUSR2, SleepLong},
                                           SignalCase{"Alarm", SIGALRM, SleepLong},
                                           SignalCase{"VirtualAlarm", SIGVTALRM, ReportKeys},
                                           SignalCase{"Profiling", SIGPROF, ReportKeys},
                                           SignalCase{"CpuLimit", SIGXCPU, ReportKeys},
                                           SignalCase{"Io", SIGIO, ReportKeys},
                                           SignalCase{"Power", SIGPWR, SleepLong},
                                           SignalCase{"StackFault", SIGSTKFLT, ReportKeys},
                                           SignalCase{"RealTime", SIGRTMIN, ReportKeys},
                                           SignalCase{"RealTimeLast", SIGRTMAX, SleepLong}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Terminal, AHangUpEndsWith129AndWritesNothingMore) {
  PtyChild child("xterm-256color", 80, 25, SleepLong);
  ASSERT_TRUE(child.AwaitOutput("asleep"));
  const std::size_t before = child.output.size();
  child.Signal(SIGHUP);
  EXPECT_EQ(child.Wait(), 129);
  EXPECT_EQ(child.output.size(), before) << child.output.substr(before);
  EXPECT_TRUE(child.ModesRestored());
}

TEST(Terminal, AnUncaughtExceptionGivesTheTerminalBack) {
  PtyChild child("xterm-256color", 80, 25, [](int) {
    Console::UseBackend(Terminal::Open().backend);
    Console::Wait(1);
    // Through a pointer the compiler cannot see into, as from deep in the program.
    void (*volatile fail)() = [] { throw std::logic_error("unexpected"); };
    [&]() noexcept { fail(); }();
  });
  EXPECT_EQ(child.Wait(), 1000 + SIGABRT);
  EXPECT_TRUE(child.ModesRestored());
  EXPECT_NE(child.output.find(Xterm256Finish), std::string::npos);
}

// Keys typed while the window is too small are not acted on blind: each is
// dropped with the bell.
TEST(Terminal, ASmallWindowShowsTheNoticeDropsTheKeysAndRepaintsWhenItGrows) {
  PtyChild child("xterm-256color", 60, 20, ReportKeys);
  ASSERT_TRUE(child.AwaitOutput(Terminal::TooSmallNotice));
  EXPECT_EQ(child.output.find("ready"), std::string::npos);
  const std::size_t small = child.output.size();
  child.Send("k\x1b[1;5C");
  ASSERT_TRUE(child.AwaitOutput("\a\a"));
  EXPECT_NE(child.output.find("\a\a", small), std::string::npos);
  const std::size_t before = child.output.size();
  child.Resize(100, 30);
  ASSERT_TRUE(child.AwaitOutput("ready"));
  EXPECT_NE(child.output.find("\x1b[H\x1b[2J", before), std::string::npos);  // cleared first
  child.Send("m");
  EXPECT_EQ(child.Reported(1), (std::vector<int>{'m'}));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
}

TEST(Terminal, AnUnknownTerminalTypeIsDrivenAsAnXterm) {
  for (const char* term : {"no-such-terminal", static_cast<const char*>(nullptr)}) {
    PtyChild child(term, 80, 25, ReportKeys);
    ASSERT_TRUE(child.AwaitOutput("ready")) << child.output;
    child.Send("\x1b[D");
    EXPECT_EQ(child.Reported(2), (std::vector<int>{0, 75}));
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(), 128 + SIGTERM);
    EXPECT_TRUE(child.ModesRestored());
  }
}

// The terminal's own strings from its terminfo entry win over the built-in
// forms of the same bytes: rxvt lists ESC O A … as Ctrl+Shift+arrows, which
// is Ctrl+arrow on the PC; rxvt-unicode lists nothing there, and the same
// bytes stay the arrow.
TEST(Terminal, KeysAreReadAsTheTerminfoEntrySaysFirst) {
  struct Case {
    const char* term;
    std::string bytes;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"rxvt", "\x1bOA\x1bOD\x1bOa", {0, DosKeys::Scan::CtrlUp, 0, DosKeys::Scan::CtrlLeft, 0, DosKeys::Scan::CtrlUp}},
      {"rxvt-unicode-256color", "\x1bOA\x1bOd", {0, DosKeys::Scan::Up, 0, DosKeys::Scan::CtrlLeft}},
      // iTerm2's entry sends Alt as xterm's Meta modifier.
      {"iterm2", "\x1b[1;9F\x1b[1;13H\x1b[1;10B", {0, DosKeys::Scan::AltEnd, 0, DosKeys::Scan::AltHome, 0, DosKeys::Scan::AltDown}},
  };
  for (const Case& c : cases) {
    PtyChild child(c.term, 80, 25, ReportKeys);
    ASSERT_TRUE(child.AwaitOutput("ready")) << c.term;
    child.Send(c.bytes);
    EXPECT_EQ(child.Reported(c.codes.size()), c.codes) << c.term;
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(), 128 + SIGTERM);
  }
}

TEST(Terminal, ATerminalThatCannotPlaceItsCursorIsRefusedUntouched) {
  PtyChild child("dumb", 80, 25, [](int) {
    const Terminal::Opening opening = Terminal::Open();
    if (opening.backend != nullptr) std::_Exit(0);
    std::fputs(opening.refusal.c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(1);
  });
  EXPECT_EQ(child.Wait(), 1);
  EXPECT_EQ(child.output, "the terminal (TERM=dumb) cannot place its cursor");
  EXPECT_TRUE(child.ModesRestored());
}

}  // namespace

namespace {

// A line that reports no size at all (0 × 0) is taken to fit, not shut out
// by terminfo's 24-line default.
TEST(Terminal, ALineThatReportsNoSizeIsTakenToFit) {
  PtyChild child("xterm-256color", 0, 0, ReportKeys);
  ASSERT_TRUE(child.AwaitOutput("ready")) << child.output;
  EXPECT_EQ(child.output.find(Terminal::TooSmallNotice), std::string::npos);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
}

}  // namespace

namespace {

// What was typed or pasted but never read must not reach the shell that
// takes the terminal back: it would run as a command line.
TEST(Terminal, KeysNeverReadAreDroppedNotLeftForTheShell) {
  PtyChild child("xterm-256color", 80, 25, SleepLong);
  ASSERT_TRUE(child.AwaitOutput("asleep"));
  // Keys typed during a wait are read (a break among them must take effect
  // after it) and kept for the program; ended before it uses them, none is
  // left for the shell to run.
  child.Send("echo left over\r");
  for (int i = 0; i < 40; ++i) std::this_thread::sleep_for(5ms);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
  EXPECT_EQ(child.PendingInput(), 0);
  EXPECT_TRUE(child.ModesRestored());
}

}  // namespace
