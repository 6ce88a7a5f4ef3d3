#include "tests/support/pty_session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>


#include "tests/support/process.h"
#include "tests/support/process_probes.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the strings themselves, so the vector must outlive the exec call and stay
// unchanged. The null at the end is how exec finds the end of the list.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The small, fixed environment every child starts from, so that nothing of
// the test runner's own terminal or locale leaks in.
std::map<std::string, std::string> BaseEnvironment() {
  std::map<std::string, std::string> env;
  env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  // getenv gives null for an unset name, and a std::string must not be built from null.
  const char* home = std::getenv("HOME");
  env["HOME"] = home ? home : "/tmp";
  // No test reads the developer's own config file; a test that wants one
  // sets its own folder.
  env["XDG_CONFIG_HOME"] = "/nonexistent/vantrel-tests";
  // Lets a sanitized child run under the runner's settings; a variable that is not set is left out
  // rather than passed on empty.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  return env;
}

std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& env) {
  std::vector<std::string> strings;
  for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
  return strings;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Expects the status of a child that has ended: waitpid is called here without asking for stopped
// children, so whatever was not killed by a signal has exited.
ExitStatus StatusOf(int waitStatus) {
  ExitStatus status;
  if (WIFSIGNALED(waitStatus)) {
    status.signalled = true;
    status.signal = WTERMSIG(waitStatus);
  } else {
    status.code = WEXITSTATUS(waitStatus);
  }
  return status;
}

}  // namespace

std::string ExitStatus::Describe() const {
  if (!notRun.empty()) return notRun;
  if (signalled) return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "exit code " + std::to_string(code);
}

// The process id keeps test processes running side by side apart, and the count keeps the clocks
// within one apart: the second clock of process 4321 ends in "4321_2". O_EXCL makes a leftover
// name an error instead of joining an old clock.
FakeClock::FakeClock(std::string when) : when_(std::move(when)) {
  static int count = 0;
  const std::string unique = std::to_string(::getpid()) + "_" + std::to_string(++count);
  semaphore_ = "/vantrel_tests_clock_sem_" + unique;
  memory_ = "/vantrel_tests_clock_shm_" + unique;
  // Starts at 1, so the first process to wait on it gets through and later ones queue behind it.
  sem_t* semaphore = ::sem_open(semaphore_.c_str(), O_CREAT | O_EXCL, 0666, 1);
  if (semaphore == SEM_FAILED) throw std::runtime_error("sem_open " + semaphore_ + ": " + std::strerror(errno));
  ::sem_close(semaphore);
  const int memory = ::shm_open(memory_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
  if (memory < 0) throw std::runtime_error("shm_open " + memory_ + ": " + std::strerror(errno));
  // The clock's record (its ticks) starts at zero.
  const bool made = ::ftruncate(memory, sizeof(std::uint64_t)) == 0;
  ::close(memory);
  if (!made) throw std::runtime_error("ftruncate " + memory_ + ": " + std::strerror(errno));
  // Whatever the umask, another user's process must open them too.
  for (const std::string& name : {"/dev/shm/sem." + semaphore_.substr(1), "/dev/shm/" + memory_.substr(1)})
    ::chmod(name.c_str(), 0666);
}

FakeClock::~FakeClock() {
  ::sem_unlink(semaphore_.c_str());
  ::shm_unlink(memory_.c_str());
}

// Must run before the environment is turned into strings. It adds to LD_PRELOAD and ASAN_OPTIONS
// instead of replacing them, with a colon between entries only where something was there already.
void FakeClock::AddTo(std::map<std::string, std::string>& env) const {
  std::string& preload = env["LD_PRELOAD"];
  preload = VANTREL_LIBFAKETIME + (preload.empty() ? "" : ":" + preload);
  // The "@" makes the clock start at that time and run on; without it libfaketime would hold the
  // time still.
  env["FAKETIME"] = "@" + when_;
  env["FAKETIME_SHARED"] = semaphore_ + " " + memory_;
  std::string& asan = env["ASAN_OPTIONS"];
  asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
}

PtyPair::PtyPair() {
  if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
}

PtyPair::~PtyPair() {
  ::close(terminal_);
  ::close(master_);
}

PtySession::PtySession(Options options) : columns_(options.columns), rows_(options.rows) {
  if (options.argv.empty() && !options.body) throw std::invalid_argument("PtySession needs a program to run");

  std::vector<std::string> argv = options.argv;

  auto env = BaseEnvironment();
  if (options.term) env["TERM"] = *options.term;
  env["LANG"] = options.lang;
  if (options.fakeTime) {
    clock_ = std::make_unique<FakeClock>(*options.fakeTime);
    clock_->AddTo(env);
  }
  for (const auto& [name, value] : options.env) env[name] = value;
  auto envStrings = EnvironmentStrings(env);

  // Everything the child needs is built before the fork.
  auto argvPointers = PointersTo(argv);
  auto envPointers = PointersTo(envStrings);
  const std::string directory = options.workingDirectory;

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);

  int terminal = -1;
  if (openpty(&master_, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  tcgetattr(terminal, &opened_);
  int reportPipe[2] = {-1, -1};
  if (options.body && pipe(reportPipe) != 0) throw std::runtime_error("pipe failed");

  FlushBeforeFork();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The terminal becomes the child's controlling terminal and its
    // standard input, output and error, in a session of its own.
    close(master_);
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    for (int fd : {0, 1, 2}) dup2(terminal, fd);
    if (terminal > 2) close(terminal);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGWINCH, SIGCHLD}) std::signal(sig, SIG_DFL);
    if (options.body) {
      close(reportPipe[0]);
      if (options.term) {
        setenv("TERM", options.term->c_str(), 1);
      } else {
        unsetenv("TERM");
      }
      for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
      options.body(reportPipe[1]);
      _exit(99);
    }
    for (int fd : options.keepOpen) fcntl(fd, F_SETFD, 0);
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "chdir %s: %s\r\n", directory.c_str(), std::strerror(errno));
      _exit(126);
    }
    execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    std::fprintf(stderr, "exec %s: %s\r\n", argvPointers[0], std::strerror(errno));
    _exit(127);
  }
  if (options.holdTerminal) {
    held_ = terminal;
    fcntl(held_, F_SETFD, FD_CLOEXEC);
  } else {
    close(terminal);
  }
  if (options.body) {
    close(reportPipe[1]);
    report_ = reportPipe[0];
  }

  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  // A line that reports no size still gets a screen to draw on.
  Emulator::Options screen;
  screen.columns = columns_ > 0 ? columns_ : 80;
  screen.rows = rows_ > 0 ? rows_ : 25;
  screen.alternateScreen = true;
  screen.keyboardProtocol = options.keyboardProtocol;
  screen.xtermKeyModes = options.xtermKeyModes;
  screen.secondaryAttributes = options.secondaryAttributes;
  linkDelay_ = options.linkDelay;
  bitsPerSecond_ = options.bitsPerSecond;
  stallAfter_ = options.stallAfter;
  stallFor_ = options.stallFor;
  screen.modifyOtherKeysResource = options.modifyOtherKeys;
  columns_ = screen.columns;
  rows_ = screen.rows;
  emulator_ = std::make_unique<Emulator>(screen);
  // Answers to the program's queries (cursor position, device attributes)
  // go back to it, as from a real terminal.
  emulator_->OnOutput([this](std::string_view bytes) { WriteToChild(bytes); });
}

PtySession::~PtySession() {
  Kill();
  for (int fd : {master_, held_, report_}) {
    if (fd >= 0) close(fd);
  }
}

// Does nothing once the child has been reaped, as its pid may by then belong to another process.
void PtySession::Kill() {
  if (pid_ <= 0 || exit_) return;
  // The child leads its own session and process group: end the group,
  // then the child itself should it have left the group.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  Reap(true);
}

// With master_ at -1 later writes are dropped, and with eof_ set Pump returns -1 at once. The
// child may still be running, so its end has to be waited for separately.
void PtySession::CloseTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  eof_ = true;
}

// Without a held terminal the master is asked, which on Linux reports the modes of the terminal's
// side.
termios PtySession::Modes() const {
  termios now{};
  tcgetattr(held_ >= 0 ? held_ : master_, &now);
  return now;
}

// Compares the flags and control characters; line speeds are left out.
bool PtySession::ModesAsOpened() const {
  const termios now = Modes();
  return now.c_iflag == opened_.c_iflag && now.c_oflag == opened_.c_oflag && now.c_cflag == opened_.c_cflag &&
         now.c_lflag == opened_.c_lflag && std::memcmp(now.c_cc, opened_.c_cc, sizeof now.c_cc) == 0;
}

int PtySession::PendingInput() const { return held_ < 0 ? 0 : std::max(0, UnreadInput(held_)); }

void PtySession::WriteToChild(std::string_view text) {
  const bool stalls = stallFor_ > 0ms && sentToChild_ + text.size() > stallAfter_;
  if (linkDelay_ == 0ms && bitsPerSecond_ == 0 && !stalls) {
    sentToChild_ += text.size();
    return WriteNow(text);
  }
  const auto now = Clock::now();
  if (bitsPerSecond_ == 0 && !stalls) {
    sentToChild_ += text.size();
    inTransit_.emplace_back(now + linkDelay_, std::string(text));
    DeliverDue();
    return;
  }
  const auto byteTime =
      bitsPerSecond_ == 0 ? std::chrono::microseconds(0) : std::chrono::microseconds(10'000'000 / bitsPerSecond_);
  auto at = now + linkDelay_;
  for (char byte : text) {
    // A byte goes on the line once the one before it has gone.
    if (!inTransit_.empty()) at = std::max(at, inTransit_.back().first);
    at += byteTime;
    if (stallFor_ > 0ms && sentToChild_ == stallAfter_) at += stallFor_;
    ++sentToChild_;
    inTransit_.emplace_back(at, std::string(1, byte));
  }
  DeliverDue();
}

int PtySession::DeliverDue() {
  const auto now = Clock::now();
  while (!inTransit_.empty() && inTransit_.front().first <= now) {
    WriteNow(inTransit_.front().second);
    inTransit_.pop_front();
  }
  if (inTransit_.empty()) return -1;
  // Rounded up, so that a poll for this long does not wake just before the byte is due: 1.04 ms
  // becomes 2.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(inTransit_.front().first - now).count());
}

// A write may take only part of the text, so the loop goes on from where it stopped. When the
// terminal's input is full it waits for room and tries again; any other error drops the rest, as
// does a closed master.
void PtySession::WriteNow(std::string_view text) {
  if (master_ < 0) return;
  const char* bytes = text.data();
  size_t length = text.size();
  while (length > 0) {
    ssize_t n = write(master_, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void PtySession::Send(std::string_view bytes) { WriteToChild(bytes); }

// The bytes for the key come back through the OnOutput callback, so they pass over the slow link
// like those of Send.
void PtySession::Press(VTermKey key) { emulator_->Press(key); }

std::size_t PtySession::ReadAvailable() {
  std::size_t got = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      chunks_.push_back({Clock::now(), static_cast<size_t>(n)});
      raw_.append(buffer, static_cast<size_t>(n));
      // Feeding can make the emulator answer a query, which writes to the child from inside this
      // loop.
      emulator_->Feed(std::string_view(buffer, static_cast<size_t>(n)));
      got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno == EIO)) eof_ = true;  // no writer left on the terminal
    return got;
  }
}

// Delivers due input and polls at least once, even with a zero timeout. Bytes read together with
// the end of output are counted first; the -1 comes on the next call.
long PtySession::Pump(std::chrono::milliseconds timeout) {
  if (eof_) return -1;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Bytes on the slow link fall due while the output is waited for.
    const int due = DeliverDue();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Sleeps until the next queued byte or the deadline, whichever is sooner: with 20 ms left and
    // a byte due in 2, it waits 2, delivers, and goes round again.
    const int wait = due >= 0 && due < left ? due : static_cast<int>(std::max<long long>(left, 0));
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, wait);
    const long got = ready > 0 ? static_cast<long>(ReadAvailable()) : 0;
    if (got > 0 || eof_ || Clock::now() >= deadline || ready < 0) return got == 0 && eof_ ? -1 : got;
  }
}

// Collects the child's status once and keeps it in exit_. Without block, a child still running
// leaves exit_ empty.
void PtySession::Reap(bool block) {
  if (exit_ || pid_ <= 0) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) exit_ = StatusOf(status);
}

void PtySession::Drain() {
  // After the child has gone its last bytes may still sit in the terminal;
  // read until the terminal reports that nobody writes any more, or it stays
  // quiet for a while.
  if (held_ >= 0) {
    // Nobody can still be writing: what the child wrote is all there.
    pollfd p{master_, POLLIN, 0};
    while (!eof_ && poll(&p, 1, 0) > 0 && ReadAvailable() > 0) {
    }
    return;
  }
  // A process the child left behind can keep the terminal open, so the end may not be reported;
  // 300 ms without a byte, counted afresh after each read, ends the wait instead.
  auto quietSince = Clock::now();
  while (!eof_ && Clock::now() - quietSince < 300ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && ReadAvailable()) quietSince = Clock::now();
  }
}

// The predicate is tried before the child's end is looked at, and once more after Drain, because
// the text waited for may be in the program's last output.
bool PtySession::WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Pump(0ms);
    if (predicate()) return true;
    Reap(false);
    if (exit_) {
      Drain();
      return predicate();
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    // Pump returns at once after the end of output, so a short sleep keeps this from spinning
    // until the child can be reaped.
    if (eof_) {
      std::this_thread::sleep_for(std::min(left, 10ms));
    } else {
      // Short slices let the child's end be noticed even when it writes nothing more.
      Pump(std::min(left, 20ms));
    }
  }
}

// Output is read all the while: a child blocked on a full terminal would otherwise never get to
// its end.
std::optional<ExitStatus> PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Pump(0ms);
    Reap(false);
    if (exit_) {
      Drain();
      return exit_;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return std::nullopt;
    if (eof_) {
      std::this_thread::sleep_for(std::min(left, 10ms));
    } else {
      Pump(std::min(left, 20ms));
    }
  }
}

void PtySession::Signal(int signalNumber) {
  if (pid_ > 0 && !exit_) kill(pid_, signalNumber);
}

// The signal goes last, so a program that asks for the size on SIGWINCH gets the new one and
// redraws onto an emulator already resized. It is sent even if the size is unchanged.
void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
  emulator_->Resize(columns, rows);
  Signal(SIGWINCH);
}

char32_t PtySession::GlyphAt(int column, int row) const { return emulator_->GlyphAt(column, row); }

CellLook PtySession::LookAt(int column, int row) const { return emulator_->LookAt(column, row); }

// Length counts cells, not bytes, and stops at the right edge: on 80 columns, five cells from
// column 78 give columns 78 to 80.
std::string PtySession::TextAt(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= columns_; ++c) out += Utf8Of(GlyphAt(c, row));
  return out;
}

std::string PtySession::RowText(int row) const { return TextAt(1, row, columns_); }

int PtySession::CursorColumn() const { return emulator_->CursorColumn(); }

int PtySession::CursorRow() const { return emulator_->CursorRow(); }

// Searches row by row, so text that wraps onto the next row is not found.
bool PtySession::ScreenContains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (RowText(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

Picture PtySession::Snapshot() const { return emulator_->Snapshot(); }

std::string PtySession::Dump() const {
  std::ostringstream out;
  out << "child " << (exit_ ? exit_->Describe() : std::string("running")) << ", " << raw_.size()
      << " bytes received, screen ";
  PrintTo(Snapshot(), &out);
  return out.str();
}

DetachedRun RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory,
                               std::chrono::milliseconds timeout, const std::map<std::string, std::string>& env) {
  DetachedOptions options;
  options.timeout = timeout;
  options.env = env;
  return RunWithoutTerminal(argv, workingDirectory, options);
}

DetachedRun RunWithoutTerminal(const std::vector<std::string>& argvIn, const std::string& workingDirectory,
                               const DetachedOptions& options) {
  DetachedRun result;
  char outPath[] = "/tmp/vantrel-e2e-out-XXXXXX";
  char errPath[] = "/tmp/vantrel-e2e-err-XXXXXX";
  char inPath[] = "/tmp/vantrel-e2e-in-XXXXXX";
  int outFd = mkstemp(outPath);
  int errFd = mkstemp(errPath);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
  std::string inputPath = options.inputPath;
  if (options.input) {
    const int inFd = mkstemp(inPath);
    if (inFd < 0) throw std::runtime_error("mkstemp failed");
    close(inFd);
    WriteFileBytes(inPath, *options.input);
    inputPath = inPath;
  }

  std::vector<std::string> argv = argvIn;
  auto env = BaseEnvironment();
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  std::optional<FakeClock> clock;
  if (options.fakeTime) {
    clock.emplace(*options.fakeTime);
    clock->AddTo(env);
  }
  for (const auto& [name, value] : options.env) env[name] = value;
  auto envStrings = EnvironmentStrings(env);
  auto argvPointers = PointersTo(argv);
  auto envPointers = PointersTo(envStrings);

  FlushBeforeFork();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();  // no controlling terminal to fall back on
    int in = open(inputPath.c_str(), O_RDONLY);
    if (in < 0) _exit(125);
    dup2(in, 0);
    if (options.outputPath) {
      const int out = open(options.outputPath->c_str(), O_WRONLY);
      if (out < 0) _exit(125);
      dup2(out, outFd);
    }
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    _exit(127);
  }
  close(outFd);
  close(errFd);

  const auto deadline = Clock::now() + options.timeout;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result.status = StatusOf(status);
      break;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  result.standardOutput = ReadWholeFile(outPath);
  result.standardError = ReadWholeFile(errPath);
  unlink(outPath);
  unlink(errPath);
  if (options.input) unlink(inPath);
  return result;
}

}  // namespace e2e
