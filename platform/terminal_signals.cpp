#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace TerminalSignals {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &number, 1);
  errno = saved;
}

// The tick's only work is to interrupt.
extern "C" void Tick(int) {}

// Those that end the program by default and come from outside it. A
// fault's own signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT) are left to their defaults, and to the sanitizers in the tests.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGINT,  SIGTSTP, SIGUSR1,   SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR, SIGSTKFLT};
constexpr int PictureSignals[] = {SIGWINCH, SIGCONT};

int TickSignal() { return SIGRTMIN + 2; }

timer_t ticks{};
bool ticking = false;

}  // namespace

bool Catch() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : EndingSignals) ::sigaction(signal, &action, nullptr);
  // The real-time signals end a process too, but for the write's tick.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (signal != TickSignal()) ::sigaction(signal, &action, nullptr);
  }
  action.sa_flags = SA_RESTART;
  for (int signal : PictureSignals) ::sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  action.sa_handler = Tick;
  action.sa_flags = 0;
  ::sigaction(TickSignal(), &action, nullptr);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = TickSignal();
  ticking = ::timer_create(CLOCK_MONOTONIC, &event, &ticks) == 0;
  return true;
}

int Fd() { return signalPipe[0]; }

std::vector<int> Take() {
  std::vector<int> taken;
  unsigned char numbers[64];
  for (;;) {
    const ssize_t n = ::read(signalPipe[0], numbers, sizeof numbers);
    if (n <= 0) break;
    taken.insert(taken.end(), numbers, numbers + n);
  }
  return taken;
}

WriteTicks::WriteTicks() {
  if (!ticking) return;
  constexpr long TenthNs = 100'000'000;
  const itimerspec every{{0, TenthNs}, {0, TenthNs}};
  ::timer_settime(ticks, 0, &every, nullptr);
}

WriteTicks::~WriteTicks() {
  if (!ticking) return;
  const itimerspec off{};
  ::timer_settime(ticks, 0, &off, nullptr);
}

}  // namespace TerminalSignals
