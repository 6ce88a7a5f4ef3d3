// Probes of the program's process from outside: which process in a
// session is the program, how many typed bytes it has not read yet, whether
// it sits blocked waiting for a key or in which system call, and typing
// that waits for it to keep up.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/pty_session.h"

namespace e2e {

using namespace std::chrono_literals;

// The bytes waiting to be read on a terminal descriptor, -1 if it cannot
// be asked. Typed bytes pass through a kernel work queue on their way to
// the terminal's input buffer, and a busy machine may hold them there for a
// long while; FIONREAD does not count them, so the reader would look idle
// with keys still to come. A poll that finds the buffer empty first waits
// for that queue to hand over what it holds.
inline int UnreadInput(int fd) {
  if (fd < 0) return -1;
  pollfd look{fd, POLLIN, 0};
  ::poll(&look, 1, 0);
  int count = 0;
  return ::ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// The process running `binary` in the session that `leader` leads: the
// program itself when a shell or a wrapper stands between.
inline std::optional<pid_t> ProcessInSession(pid_t leader, const std::string& binary) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(binary, error);
  // Processes come and go while the folder is read: a file that cannot be
  // read any more is a process that has gone.
  auto slurp = [](const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char bytes[1024];
    ssize_t n;
    while ((n = ::read(fd, bytes, sizeof bytes)) > 0) text.append(bytes, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
  };
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return std::nullopt;
  while (dirent* entry = ::readdir(proc.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const std::string stat = slurp("/proc/" + name + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    if (!(fields >> state >> parent >> group >> session) || session != leader || state == "Z") continue;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + name + "/exe", error);
    if (!error && exe == wanted) return static_cast<pid_t>(std::stol(name));
  }
  return std::nullopt;
}

// The program's process in a session, started straight on it or wrapped
// (faketime, for one, runs it as a child of its own).
inline std::optional<pid_t> ProgramIn(PtySession& s) {
  std::optional<pid_t> pid;
  s.WaitFor([&] {
    pid = ProcessInSession(s.Pid(), VANTREL_BINARY);
    return pid.has_value();
  });
  return pid;
}

// The program's side of the terminal, opened through the program's own
// standard input: how many typed bytes it has not read yet.
class InputQueue {
 public:
  explicit InputQueue(pid_t pid) {
    fd_ = ::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~InputQueue() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;
  bool Open() const { return fd_ >= 0; }
  int Unread() const { return UnreadInput(fd_); }

 private:
  int fd_ = -1;
};

// Blocked in poll() without a timeout: no key half-decoded and no Escape
// timeout running, the program waits for the next key (x86-64 numbers).
inline bool BlockedForever(pid_t pid) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/syscall").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char bytes[256];
  const ssize_t n = ::read(fd, bytes, sizeof bytes - 1);
  ::close(fd);
  if (n <= 0) return false;
  std::istringstream file(std::string(bytes, static_cast<std::size_t>(n)));
  std::string number, fds, count, timeout;
  if (!(file >> number >> fds >> count >> timeout)) return false;
  if (number == "7") return (std::stoull(timeout, nullptr, 16) & 0xFFFFFFFFu) == 0xFFFFFFFFu;  // poll
  if (number == "271") return std::stoull(timeout, nullptr, 16) == 0;                             // ppoll
  return false;
}

// The number of the system call a process is blocked in, if any.
inline constexpr long SyscallWrite = 1, SyscallOpenAt = 257;  // x86-64
inline std::optional<long> BlockedIn(pid_t pid) {
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/syscall").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char bytes[32] = {};
  const ssize_t n = ::read(fd, bytes, sizeof bytes - 1);
  ::close(fd);
  if (n <= 0 || !std::isdigit(static_cast<unsigned char>(bytes[0]))) return std::nullopt;
  return std::strtol(bytes, nullptr, 10);
}

// Pumps the screen until the program has read every byte typed and waits
// for the next key with nothing pending.
inline ::testing::AssertionResult AwaitIdle(PtySession& s, pid_t pid, std::string_view what,
                                            std::chrono::milliseconds limit = 30s) {
  InputQueue queue(pid);
  if (!queue.Open()) return ::testing::AssertionFailure() << "cannot open the program's terminal";
  int calm = 0;  // two looks in a row, so that a key read between them counts
  const bool idle = s.WaitFor(
      [&] {
        calm = queue.Unread() == 0 && BlockedForever(pid) ? calm + 1 : 0;
        return calm >= 2;
      },
      limit);
  if (idle) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program never sat waiting for a key " << what << " ("
                                       << queue.Unread() << " bytes unread)\n"
                                       << s.Dump();
}

// Types a long stream without ever blocking on a full terminal: a piece at
// a time, each once the program has read most of the one before, the
// screen pumped in between so that the program's output never backs up.
inline ::testing::AssertionResult Paste(PtySession& s, pid_t pid, std::string_view bytes,
                                        std::chrono::milliseconds limit = 120s) {
  InputQueue queue(pid);
  if (!queue.Open()) return ::testing::AssertionFailure() << "cannot open the program's terminal";
  constexpr std::size_t Piece = 1024;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!bytes.empty()) {
    const bool room = s.WaitFor([&] { return queue.Unread() >= 0 && queue.Unread() < 1024; },
                                std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::max(deadline - std::chrono::steady_clock::now(), std::chrono::nanoseconds(0))));
    if (!room || s.Exited())
      return ::testing::AssertionFailure() << "the program stopped reading with " << bytes.size()
                                           << " bytes still to type\n"
                                           << s.Dump();
    std::size_t n = std::min(Piece, bytes.size());
    // Never a piece that ends in ESC: the pause before the next one could
    // outlast the Escape timeout and make it a lone Escape.
    while (n < bytes.size() && bytes[n - 1] == '\x1b') ++n;
    s.Send(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
