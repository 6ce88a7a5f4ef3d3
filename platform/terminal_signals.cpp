#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace TerminalSignals {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &number, 1);
  errno = saved;
}

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP};
constexpr int PictureSignals[] = {SIGWINCH, SIGCONT};

}  // namespace

void Catch() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("vantrel: pipe");
    std::exit(1);
  }
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : EndingSignals) ::sigaction(signal, &action, nullptr);
  action.sa_flags = SA_RESTART;
  for (int signal : PictureSignals) ::sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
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

bool ForThePicture(int signal) { return signal == SIGWINCH || signal == SIGCONT; }

}  // namespace TerminalSignals
