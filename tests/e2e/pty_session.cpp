/*
 * Runs a child program on a pseudo-terminal and feeds what it prints to a libvterm emulator, so
 * that callers can inspect the resulting screen cell by cell. The constructor forks the child.
 * From then on nothing arrives by itself: WaitFor and WaitForExit pump the terminal, reap the
 * child and, once it has ended, drain its last output. The screen queries read only what has been
 * pumped so far, with columns and rows counted from 1. RunWithoutTerminal is the counterpart with
 * no terminal, collecting both output streams through temporary files. Small helpers convert DOS
 * glyphs and colours and handle scratch files.
 */
#include "tests/e2e/pty_session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vterm.h>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Code page 437 as a DOS screen shows it, one glyph per byte.
constexpr std::array<char32_t, 256> Cp437Table = {
    // 0x00–0x1F: the picture glyphs of the control bytes; 0x00 is a blank.
    U' ', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 0x20–0x7F: ASCII, and the house for 0x7F.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    // 0x80–0xAF: accented letters, currency, punctuation.
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0–0xDF: shades, boxes and blocks.
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0–0xFF: Greek letters and mathematics.
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The pointers refer to the strings' own buffers, so the vector must outlive them and stay
// unchanged until exec. The closing null is the end mark that the exec calls require.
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
  const char* home = std::getenv("HOME");
  env["HOME"] = home ? home : "/tmp";
  // Sanitizer settings are copied only when set, so an unset variable stays absent from the
  // child's environment.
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

// A file that cannot be opened reads as an empty string; ReadFileBytes tells the two cases apart.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The wait calls here do not ask for stopped children, so a status that is not a signal death is a
// normal exit.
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
  if (signalled) return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "exit code " + std::to_string(code);
}

// DOS has blue in bit 0 and red in bit 2, while the ANSI order has them the other way round; bit 3
// is brightness in both. DOS 9 gives Ansi[1] + 8 = 12, and DOS 4 gives 1. Higher bits are ignored.
int PaletteIndexOfDosColour(int dosColour) {
  static constexpr int Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return Ansi[dosColour & 7] + (dosColour & 8);
}

// The unsigned parameter keeps the index within the 256 entries, even for bytes that a signed char
// would hold as negative.
char32_t Cp437Glyph(unsigned char byte) { return Cp437Table[byte]; }

// The ranges follow the UTF-8 lengths of one to four bytes. U+2592 takes the third branch: 0xE0 |
// 2, 0x80 | 0x16 and 0x80 | 0x12 give E2 96 92.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) out += Utf8Of(Cp437Glyph(static_cast<unsigned char>(b)));
  return out;
}

PtySession::PtySession(Options options) : columns_(options.columns), rows_(options.rows) {
  if (options.argv.empty()) throw std::invalid_argument("PtySession needs a program to run");

  std::vector<std::string> argv;
  // With a fake clock the program becomes an argument of faketime, which starts it in turn.
  if (options.fakeTime) {
    argv = {"faketime", *options.fakeTime};
  }
  argv.insert(argv.end(), options.argv.begin(), options.argv.end());

  auto env = BaseEnvironment();
  env["TERM"] = options.term;
  env["LANG"] = options.lang;
  if (options.fakeTime) {
    // The fake clock comes in by LD_PRELOAD, ahead of the sanitizer runtime,
    // which would refuse to start otherwise.
    std::string& asan = env["ASAN_OPTIONS"];
    // Options are separated by colons, so inherited ones are kept: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
  }
  // The caller's entries go in last and so replace any value set above, ASAN_OPTIONS included.
  for (const auto& [name, value] : options.env) env[name] = value;
  auto envStrings = EnvironmentStrings(env);

  // Everything the child needs is built before the fork.
  auto argvPointers = PointersTo(argv);
  auto envPointers = PointersTo(envStrings);
  const std::string directory = options.workingDirectory;

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);

  // In the child the new terminal becomes standard input, output and error, so the error messages
  // below show up on the emulated screen.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // A blocked signal mask and ignored signals survive exec. Without this reset, a runner that
    // ignores SIGINT would start a child that ignores it too.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGWINCH, SIGCHLD}) std::signal(sig, SIG_DFL);
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "chdir %s: %s\r\n", directory.c_str(), std::strerror(errno));
      // _exit skips the exit handlers and buffered output inherited from the test runner, which
      // would otherwise run or be written twice.
      _exit(126);
    }
    // Returns only on failure. A name without a slash is looked up in the PATH of this process,
    // not in the one passed to the child.
    execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    std::fprintf(stderr, "exec %s: %s\r\n", argvPointers[0], std::strerror(errno));
    _exit(127);
  }

  // ReadAvailable reads until nothing is left, so the descriptor must not block. Close-on-exec
  // keeps the master end out of programs that later children exec.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  // Answers to the program's queries (cursor position, device attributes)
  // go back to it, as from a real terminal.
  vterm_output_set_callback(vt_, &PtySession::OnEmulatorOutput, this);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  // Without this libvterm's screen layer ignores a program's switch to the alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // Once exit_ is set the process has been reaped and its number may belong to another one, so it
  // must not be signalled. Otherwise the wait after SIGKILL keeps a zombie from staying behind.
  if (pid_ > 0 && !exit_) {
    // The child leads its own session and process group: end the group,
    // then the child itself should it have left the group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

// Static because libvterm takes a plain function pointer; user carries the session. It also runs
// inside vterm_input_write, so replies go out while ReadAvailable is still reading. Partial writes
// continue where they stopped, a full terminal is waited for, and other errors drop the rest.
void PtySession::OnEmulatorOutput(const char* bytes, size_t length, void* user) {
  auto* self = static_cast<PtySession*>(user);
  if (self->master_ < 0) return;
  while (length > 0) {
    ssize_t n = write(self->master_, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{self->master_, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void PtySession::Send(std::string_view bytes) { OnEmulatorOutput(bytes.data(), bytes.size(), this); }

// The emulator encodes the key according to the modes the program has set, and the bytes reach the
// child through OnEmulatorOutput.
void PtySession::Press(VTermKey key) { vterm_keyboard_key(vt_, key, VTERM_MOD_NONE); }

// Reads until the terminal is empty, keeping each chunk in raw_ as well as feeding the emulator.
// The result tells only whether bytes came; the end of the terminal is noted in eof_.
bool PtySession::ReadAvailable() {
  bool any = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      raw_.append(buffer, static_cast<size_t>(n));
      vterm_input_write(vt_, buffer, static_cast<size_t>(n));
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno == EIO)) eof_ = true;  // no writer left on the terminal
    return any;
  }
}

void PtySession::Pump(std::chrono::milliseconds timeout) {
  // After the end, poll would return at once each time, so callers have to sleep instead.
  if (!eof_) {
    pollfd p{master_, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready > 0) ReadAvailable();
  }
}

void PtySession::Reap(bool block) {
  // A child can be waited for only once; later calls keep the stored status.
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
  auto quietSince = Clock::now();
  // A process left behind by the child can hold the terminal open, so eof_ may never come; the 300
  // ms of silence end the loop then.
  while (!eof_ && Clock::now() - quietSince < 300ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && ReadAvailable()) quietSince = Clock::now();
  }
}

// The predicate is tested at least once, even with a zero timeout. If the child ends first, it
// gets one last test on the drained screen, and the result comes back without waiting for the
// deadline.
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
    // A child may close its terminal and keep running. Pump would return at once then, so sleeping
    // avoids a busy loop.
    if (eof_) {
      std::this_thread::sleep_for(std::min(left, 10ms));
    } else {
      // The short wait lets the next round notice an exit that came without output.
      Pump(std::min(left, 20ms));
    }
  }
}

// Output is read while waiting, since a child blocked on a full terminal would never exit. On
// timeout the child keeps running and the call can be repeated.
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

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The kernel's size and the emulator's are both set before the signal, so a handler that asks
  // for the size gets the new one.
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vt_, rows, columns);
  Signal(SIGWINCH);
}

char32_t PtySession::GlyphAt(int column, int row) const {
  VTermScreenCell cell{};
  // A position off the screen gives U'\0', distinct from the space returned for an empty cell.
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return U'\0';
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

CellLook PtySession::LookAt(int column, int row) const {
  VTermScreenCell cell{};
  CellLook look;
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return look;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  auto indexOf = [this](const VTermColor& colour, bool foreground) {
    // The default is tested first because a default colour also carries an ordinary colour value.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return DefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
    // A colour sent as RGB counts as the palette entry it equals.
    for (int i = 0; i < 256; ++i) {
      VTermColor entry;
      vterm_state_get_palette_color(state_, i, &entry);
      vterm_state_convert_color_to_rgb(state_, &entry);
      // When palette entries share a value, the lowest index wins.
      if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
          entry.rgb.blue == colour.rgb.blue)
        return i;
    }
    return -2;  // an RGB colour outside the palette
  };
  look.foreground = indexOf(cell.fg, true);
  look.background = indexOf(cell.bg, false);
  look.bold = cell.attrs.bold;
  look.blink = cell.attrs.blink;
  // The cell stores its colours unswapped; swapping them here reports what a viewer would see.
  if (cell.attrs.reverse) std::swap(look.foreground, look.background);
  return look;
}

// The length counts cells, not bytes: one shade glyph adds three bytes. Text is cut at the right
// edge.
std::string PtySession::TextAt(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= columns_; ++c) out += Utf8Of(GlyphAt(c, row));
  return out;
}

std::string PtySession::RowText(int row) const { return TextAt(1, row, columns_); }

int PtySession::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool PtySession::ScreenContains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r) {
    if (RowText(r).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::string PtySession::Dump() const {
  std::ostringstream out;
  out << "screen " << columns_ << "x" << rows_ << ", cursor at column " << CursorColumn() << " row " << CursorRow()
      << (exit_ ? ", child " + exit_->Describe() : std::string(", child running")) << ", " << raw_.size()
      << " bytes received\n";
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", r);
    out << number << "|" << RowText(r) << "|\n";
  }
  return out.str();
}

DetachedRun RunWithoutTerminal(const std::vector<std::string>& argvIn, const std::string& workingDirectory,
                               std::chrono::milliseconds timeout) {
  DetachedRun result;
  // mkstemp replaces the X characters in place, so these must be writable arrays; they hold the
  // real names afterwards. Files, unlike pipes, cannot fill up and block a child while the parent
  // only waits.
  char outPath[] = "/tmp/vantrel-e2e-out-XXXXXX";
  char errPath[] = "/tmp/vantrel-e2e-err-XXXXXX";
  int outFd = mkstemp(outPath);
  int errFd = mkstemp(errPath);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");

  std::vector<std::string> argv = argvIn;
  auto env = BaseEnvironment();
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  auto envStrings = EnvironmentStrings(env);
  auto argvPointers = PointersTo(argv);
  auto envPointers = PointersTo(envStrings);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();  // no controlling terminal to fall back on
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    // No PATH search takes place here, so the first argument must be a path to the program. A
    // failure shows only as exit code 127.
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    _exit(127);
  }
  close(outFd);
  close(errFd);

  const auto deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result.status = StatusOf(status);
      break;
    }
    // On timeout the status stays empty, but the output written so far is still returned.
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
  return result;
}

}  // namespace e2e

namespace e2e {

ScratchDirectory::ScratchDirectory() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp then fills in the pattern in place, which makes it
  // the real path.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantrel-e2e-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  // Directory order is unspecified; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file gives nullopt, an empty one an empty string.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the previous contents. A failed open leaves the stream in a failed state, so the check
// after the write catches it too.
void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace e2e
