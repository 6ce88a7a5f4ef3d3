// What the reliability tests share: the program started on a fresh
// terminal or wrapped so that the terminal's modes and the program's exact
// end are recorded, the program's own process inside it, a look at whether
// it has taken every key and sits waiting, the checks that the terminal was
// given back and that nothing but well-formed sequences reached it, the
// console picture built from the painter's rules, and the screen files
// built from the layouts'.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "tests/support/pty_session.h"
#include "tests/support/wrapped_run.h"
#include "tests/support/expected_screen.h"

namespace e2e::reliability {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Keys as a terminal sends them.

inline constexpr std::string_view Escape = "\x1b";
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view CtrlC = "\x03";

// ---------------------------------------------------------------------------
// Fixed texts and places of the program's screen.

inline constexpr std::string_view AskTarget = "Enter Number Of WELCOME Screen 2-9 Or Enter N For SFNWSLTR:  ";
inline constexpr std::string_view AskExisting = "File Exists... Overwrite/Append/Restart/Exit? [O/A/R/E]  ";
inline constexpr std::string_view AskColour = "Enter Foreground Color (ANSI/RIP Screens) (";
inline constexpr std::string_view AskClear = "Add Clear Screen Character To Beginning?  [Y/N]  ";
inline constexpr std::string_view WritingBarStart = "< ESC=Exit >";
inline constexpr std::string_view ThanksText = "Thanks for using VANTREL for Spitfire!";
inline constexpr std::string_view TooSmallNotice = "Please make this window at least 80 x 25.";
inline constexpr int QuestionColumn = 6;
inline constexpr int TargetEcho = 67;
inline constexpr int ExistingEcho = 63;
inline constexpr int ColourEcho = 71;
inline constexpr int ClearEcho = 55;
inline constexpr int TextColumn = 7;  // cell 1 of every typed line
inline int TextRow(int line) { return 5 + line; }

// A fixed clock, so that the date stamp is known: 7 March 1995.
inline constexpr const char* FakeTime = "1995-03-07 12:00:00";
inline constexpr std::string_view FakeDateStamp = "03-07-95";

inline std::string Repeat(int count, char byte) { return std::string(static_cast<std::size_t>(count), byte); }

// The sanitizer options of the tests themselves, and more.
inline std::string SanitizerOptions(std::string_view more) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + std::string(more);
}

// The program started straight on a fresh terminal, its clock at FakeTime
// (preloaded: nothing stands between as its parent to hide how it ended).
inline PtySession::Options ProgramOptions(const std::string& workingDirectory, int columns = 80, int rows = 25) {
  PtySession::Options options;
  options.argv = {VANTREL_BINARY};
  options.workingDirectory = workingDirectory;
  options.columns = columns;
  options.rows = rows;
  options.fakeTime = FakeTime;
  return options;
}

// ---------------------------------------------------------------------------
// Waiting on the emulated screen.

inline ::testing::AssertionResult Await(PtySession& s, const std::function<bool()>& shown, std::string_view what,
                                        std::chrono::milliseconds limit = 15s) {
  if (s.WaitFor(shown, limit)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "timed out waiting for " << what << "\n" << s.Dump();
}

inline bool TextShown(const PtySession& s, int column, int row, std::string_view ascii) {
  return s.TextAt(column, row, static_cast<int>(ascii.size())) == ascii;
}

inline bool CursorAt(const PtySession& s, int column, int row) {
  return s.CursorColumn() == column && s.CursorRow() == row;
}

inline bool ExitScreenShown(const PtySession& s) {
  return s.RowText(1).find(ThanksText) != std::string::npos && CursorAt(s, 1, 7);
}

// After every way out but the normal end: the form stands as the program
// left it (scrolled up where the terminal had no row below it), a reason
// from standard error follows on the row right below the form's last row,
// and the cursor waits at column 1 of the next row, which holds nothing:
// that is where the shell's prompt lands. The status bar on the form's row
// 24 tells where the form now stands.
inline ::testing::AssertionResult PromptBelowTheForm(const PtySession& s, std::string_view reason = {}) {
  int bar = 0;
  for (int row = 1; row <= s.Rows() && bar == 0; ++row) {
    const std::string text = s.RowText(row);
    if (text.find("15 Lines Max") != std::string::npos || text.find("< ESC=Exit >") != std::string::npos) bar = row;
  }
  if (bar == 0) return ::testing::AssertionFailure() << "no status bar on the screen\n" << s.Dump();
  int row = bar + 2;
  if (!reason.empty()) {
    if (!s.RowText(row).starts_with(reason)) {
      return ::testing::AssertionFailure() << "\"" << reason << "\" is not on row " << row << ", right below the form\n"
                                           << s.Dump();
    }
    ++row;
  }
  if (!CursorAt(s, 1, row) || s.RowText(row) != Repeat(s.Columns(), ' ')) {
    return ::testing::AssertionFailure() << "the cursor is not at column 1 of a blank row " << row
                                         << " below the form\n"
                                         << s.Dump();
  }
  return ::testing::AssertionSuccess();
}

// "Runtime error N at XXXX:XXXX" on some row of the screen.
inline bool RuntimeErrorShown(const PtySession& s, int code) {
  const std::regex message("Runtime error " + std::to_string(code) + " at [0-9A-F]{4}:[0-9A-F]{4}");
  for (int row = 1; row <= s.Rows(); ++row) {
    if (std::regex_search(s.RowText(row), message)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The program's process, and whether it has taken everything typed.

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
  // Typed bytes pass through a kernel work queue on their way to the
  // terminal's input buffer, and a busy machine may hold them there for a
  // long while; FIONREAD does not count them, so the program would look
  // idle with keys still to come. A poll that finds the buffer empty first
  // waits for that queue to hand over what it holds.
  int Unread() const {
    if (fd_ < 0) return -1;
    pollfd look{fd_, POLLIN, 0};
    ::poll(&look, 1, 0);
    int count = 0;
    return ::ioctl(fd_, FIONREAD, &count) == 0 ? count : -1;
  }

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

// ---------------------------------------------------------------------------
// Walking the setup questions. Each step waits for the question (its text
// and the cursor on its echo column), then answers it.

struct Question {
  std::string_view text;
  int row;
  int echoColumn;
};

inline ::testing::AssertionResult AwaitQuestion(PtySession& s, const Question& q) {
  return Await(
      s, [&] { return TextShown(s, QuestionColumn, q.row, q.text) && CursorAt(s, q.echoColumn, q.row); },
      "the question \"" + std::string(q.text) + "\" on row " + std::to_string(q.row));
}

inline Question TargetQuestion() { return {AskTarget, 5, TargetEcho}; }
inline Question ExistingQuestion() { return {AskExisting, 7, ExistingEcho}; }
inline Question ColourQuestion(bool existed) { return {AskColour, existed ? 9 : 7, ColourEcho}; }
inline Question ClearQuestion(bool existed) { return {AskClear, existed ? 11 : 9, ClearEcho}; }

inline ::testing::AssertionResult AwaitEditor(PtySession& s) {
  return Await(
      s, [&] { return TextShown(s, 3, 24, WritingBarStart) && CursorAt(s, TextColumn, TextRow(1)); },
      "the writing screen with the cursor on line 1");
}

// From the first question to the editor's first line; `existing` answers
// the file-exists question too.
inline ::testing::AssertionResult AnswerSetup(PtySession& s, char target, std::optional<char> existing, char colour,
                                              char clear) {
  const bool existed = existing.has_value();
  if (auto r = AwaitQuestion(s, TargetQuestion()); !r) return r;
  s.Send(std::string(1, target));
  if (existed) {
    if (auto r = AwaitQuestion(s, ExistingQuestion()); !r) return r;
    s.Send(std::string(1, *existing));
  }
  if (auto r = AwaitQuestion(s, ColourQuestion(existed)); !r) return r;
  s.Send(std::string(1, colour));
  if (auto r = AwaitQuestion(s, ClearQuestion(existed)); !r) return r;
  s.Send(std::string(1, clear));
  return ::testing::AssertionSuccess();
}

// Printable text typed into the editor at once; waits until the cursor
// stands after it.
inline ::testing::AssertionResult TypeLine(PtySession& s, std::string_view text, int line) {
  s.Send(text);
  const int column = TextColumn + static_cast<int>(text.size());
  return Await(
      s, [&] { return CursorAt(s, column, TextRow(line)) && TextShown(s, TextColumn, TextRow(line), text); },
      "the echo of \"" + std::string(text) + "\" on line " + std::to_string(line));
}

// Ends a line with Enter; a full line refuses the first one, as it refuses
// any 65th key, and takes the second.
inline ::testing::AssertionResult EndLine(PtySession& s, int line, bool full = false) {
  if (full) s.Send(Enter);
  s.Send(Enter);
  return Await(s, [&] { return CursorAt(s, TextColumn, TextRow(line + 1)); },
               "the cursor at the start of line " + std::to_string(line + 1));
}

// ---------------------------------------------------------------------------
// The terminal's output, read as a terminal would.

struct Sequence {
  std::size_t offset;
  char introducer;  // '[' CSI, ']' OSC, or the byte after ESC
  std::string parameters;
  std::string intermediates;
  char final = 0;
};

struct OutputReading {
  std::vector<Sequence> sequences;
  std::vector<std::string> problems;  // bytes no writer of ours means to send
};

inline std::string HexByte(unsigned char b) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// Splits the output into escape sequences and text. Outside well-formed
// CSI and OSC sequences, the charset designations of sgr0, the keypad
// modes and the two-byte cursor moves of terminfo, only BEL, BS, LF, CR and SI may stand among the C0 bytes; the rest
// must be UTF-8 without C1 controls (U+0080–U+009F) or DEL.
inline OutputReading ReadOutput(std::string_view out) {
  OutputReading reading;
  auto problem = [&](std::size_t at, const std::string& what) {
    if (reading.problems.size() < 20) reading.problems.push_back("offset " + std::to_string(at) + ": " + what);
  };
  std::size_t i = 0;
  while (i < out.size()) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      if (i + 1 >= out.size()) {
        problem(i, "a lone ESC at the end");
        break;
      }
      const char second = out[i + 1];
      Sequence seq{i, second, "", "", 0};
      if (second == '[') {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3F) seq.parameters += out[j++];
        while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x2F) seq.intermediates += out[j++];
        if (j >= out.size() || out[j] < 0x40 || out[j] > 0x7E) {
          problem(i, "a broken CSI sequence");
          i = j;
          continue;
        }
        seq.final = out[j];
        reading.sequences.push_back(seq);
        i = j + 1;
      } else if (second == ']') {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] != '\a' && !(out[j] == 0x1B && j + 1 < out.size() && out[j + 1] == '\\')) {
          seq.parameters += out[j++];
        }
        if (j >= out.size()) {
          problem(i, "an OSC sequence without its end");
          break;
        }
        reading.sequences.push_back(seq);
        i = j + (out[j] == '\a' ? 1 : 2);
      } else if ((second == '(' || second == ')') && i + 2 < out.size()) {
        seq.final = out[i + 2];
        reading.sequences.push_back(seq);
        i += 3;
      } else if (std::string_view("=>DEM78").find(second) != std::string_view::npos) {
        // Keypad modes; index, next line and reverse index (the cursor moves
        // of screen, tmux and PuTTY); cursor save and restore.
        reading.sequences.push_back(seq);
        i += 2;
      } else {
        problem(i, "ESC followed by " + HexByte(static_cast<unsigned char>(second)));
        i += 2;
      }
      continue;
    }
    if (b < 0x20) {
      // SI ends the sgr0 of the Linux console and the VT100 (back to the G0
      // character set).
      if (b != '\a' && b != '\b' && b != '\n' && b != '\r' && b != 0x0F) problem(i, "the control byte " + HexByte(b));
      ++i;
      continue;
    }
    if (b == 0x7F) {
      problem(i, "DEL");
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    // UTF-8, strictly.
    std::size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    if (length == 0 || i + length > out.size()) {
      problem(i, "not UTF-8: " + HexByte(b));
      ++i;
      continue;
    }
    // The code page's strict reader: no overlong form, no surrogate.
    const std::optional<std::u32string> one = Codepage::DecodeUtf8(out.substr(i, length));
    if (!one || one->size() != 1) {
      problem(i, "not UTF-8 from " + HexByte(b));
      ++i;
      continue;
    }
    const char32_t c = one->front();
    if (c >= 0x80 && c <= 0x9F) problem(i, "the C1 control U+00" + HexByte(static_cast<unsigned char>(c)).substr(2));
    i += length;
  }
  return reading;
}

inline ::testing::AssertionResult OnlyMeantBytes(std::string_view out) {
  const OutputReading reading = ReadOutput(out);
  if (reading.problems.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "the terminal received bytes no writer means to send:\n";
  for (const std::string& p : reading.problems) failure << "  " << p << "\n";
  return failure;
}

inline std::vector<std::string> Split(std::string_view text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(by, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The terminal as the output leaves it: the pen after every SGR, the DEC
// private modes, the keypad, the scrolling region; each must be back at the
// terminal's default once the program is done.
inline ::testing::AssertionResult TerminalGivenBack(std::string_view out) {
  const OutputReading reading = ReadOutput(out);
  bool foreground = false, background = false;  // a colour other than the default is set
  std::map<int, bool> attributes;               // SGR attribute number → on
  std::map<int, bool> modes;                    // DEC private mode → set
  bool keypadApplication = false, region = false;
  for (const Sequence& seq : reading.sequences) {
    if (seq.introducer == '=' || seq.introducer == '>') {
      keypadApplication = seq.introducer == '=';
      continue;
    }
    if (seq.introducer != '[' || !seq.intermediates.empty()) continue;
    if (seq.final == 'r' && (seq.parameters.empty() || seq.parameters[0] != '?')) {
      region = !seq.parameters.empty();
      continue;
    }
    if ((seq.final == 'h' || seq.final == 'l') && !seq.parameters.empty() && seq.parameters[0] == '?') {
      for (const std::string& p : Split(std::string_view(seq.parameters).substr(1), ';')) {
        if (!p.empty()) modes[std::stoi(p)] = seq.final == 'h';
      }
      continue;
    }
    if (seq.final != 'm' || (!seq.parameters.empty() && seq.parameters[0] >= '<')) continue;
    const std::vector<std::string> params = Split(seq.parameters, ';');
    for (std::size_t k = 0; k < params.size(); ++k) {
      const std::string head = params[k].substr(0, params[k].find(':'));
      const int n = head.empty() ? 0 : std::stoi(head);
      if (n == 0) {
        foreground = background = false;
        attributes.clear();
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        foreground = true;
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
        background = true;
      } else if (n == 38 || n == 48) {
        (n == 38 ? foreground : background) = true;
        if (params[k].find(':') == std::string::npos && k + 1 < params.size()) {
          k += params[k + 1] == "5" ? 2 : params[k + 1] == "2" ? 4 : 1;
        }
      } else if (n == 39) {
        foreground = false;
      } else if (n == 49) {
        background = false;
      } else if (n == 22) {
        attributes.erase(1);
        attributes.erase(2);
      } else if (n >= 23 && n <= 29) {
        attributes.erase(n - 20);
      } else if (n >= 1 && n <= 9) {
        attributes[n] = true;
      }
    }
  }
  std::ostringstream left;
  if (foreground || background) left << "  colours are left set\n";
  for (const auto& [n, on] : attributes) left << "  SGR attribute " << n << " is left on\n";
  // Modes the program may touch, with the terminal's default.
  static const std::map<int, bool> Defaults = {{1, false},     {7, true},      {25, true},     {47, false},
                                               {1047, false},  {1049, false},  {1000, false},  {1002, false},
                                               {1003, false},  {1006, false},  {2004, false}};
  for (const auto& [mode, set] : modes) {
    auto d = Defaults.find(mode);
    if (d != Defaults.end() && d->second != set) left << "  DEC private mode " << mode << " is left " << (set ? "set" : "reset") << "\n";
  }
  if (keypadApplication) left << "  the keypad is left in application mode\n";
  if (region) left << "  a scrolling region is left set\n";
  if (left.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal is not given back:\n" << left.str();
}

// ---------------------------------------------------------------------------
// The console picture, from the screen painter's rules.

// The painted screen under the writing status bar.
inline Picture WritingPicture(std::string_view date, std::string_view baseName) {
  return Expected::WritingScreen(baseName, date);
}

inline ::testing::AssertionResult ScreenShows(const PtySession& s, const Picture& want) {
  auto result = SamePicture(want, s.Snapshot());
  if (!result) result << s.Dump();
  return result;
}

// A fresh terminal emulator fed only the given bytes: what they paint on
// their own, without anything shown before them (the glyphs).
inline ::testing::AssertionResult RepaintsOnItsOwn(std::string_view bytes, int columns, int rows,
                                                   const Picture& want) {
  Emulator replay(columns, rows);
  replay.Feed(bytes);
  auto result = SamePicture(want, replay.Snapshot(), Compared{.colours = false, .cursor = false});
  if (!result) result << "(the " << bytes.size() << " bytes sent since the resize, drawn on a blank terminal)";
  return result;
}

// ---------------------------------------------------------------------------
// The three screen files, from the layouts' rules.

inline std::string ReadOr(const std::string& path) { return ReadFileBytes(path).value_or(std::string()); }

// The credit text stands in the .RIP header after this command (and it is
// the one text of the files whose wording is the program's own).
inline std::optional<std::string> CreditFromRip(std::string_view rip) {
  constexpr std::string_view Before = "!|w0609211110|c00|@7B8N";
  const std::size_t at = rip.find(Before);
  if (at == std::string_view::npos || at + Before.size() + 42 > rip.size()) return std::nullopt;
  return std::string(rip.substr(at + Before.size(), 42));
}

// What a file holds while the program waits for a key after these lines:
// the form feed if chosen, LeadIn, the header and every finished line.
inline std::string UpToLastLine(const Expected::Form& form, const Expected::Screen& screen) {
  std::string bytes = screen.clearScreen ? "\x0C" : "";
  bytes += "\x02\x03" + Expected::Joined(form.header(screen));
  for (const Expected::Line& line : screen.lines) bytes += form.textRow(line) + "\r\n";
  return bytes;
}

inline std::string HexDump(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) out += HexByte(b).substr(2) + " ";
  return out;
}

inline ::testing::AssertionResult SameBytes(std::string_view what, std::string_view actual,
                                            std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at < 16 ? 0 : at - 16;
  return ::testing::AssertionFailure() << what << ": " << actual.size() << " bytes, want " << expected.size()
                                       << "; first difference at offset " << at << "\n  actual   from " << from
                                       << ": " << HexDump(actual.substr(std::min(from, actual.size()), 40))
                                       << "\n  expected from " << from << ": "
                                       << HexDump(expected.substr(std::min(from, expected.size()), 40));
}

// The three files of a screen against the same screen built from the rules.
inline ::testing::AssertionResult FilesHold(const ScratchDirectory& dir, const Expected::Screen& screen,
                                            bool footers, std::string_view before = {}) {
  for (const Expected::Form& form : Expected::Forms) {
    const std::string name = screen.baseName + form.extension;
    const std::string want =
        std::string(before) + (footers ? Expected::File(form, screen) : UpToLastLine(form, screen));
    if (auto same = SameBytes(name, ReadOr(dir / name), want); !same) return same;
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// The line editor's rules, for keys whose codes the test knows: what a line
// holds after them. Kept characters go in order; a Backspace takes the last
// one back; the 65th key, and every one after it but a Backspace, Enter or
// Escape, is refused.

struct EditedLine {
  std::string kept;
  int refusals = 0;
};

inline EditedLine EditByRules(const std::vector<int>& codes) {
  EditedLine line;
  bool refusing = false;  // the line is full and its 65th key was refused
  for (int code : codes) {
    if (line.kept.size() == 64 && !refusing) {
      refusing = true;
      ++line.refusals;
      continue;
    }
    if (refusing && code != 8 && code != 13 && code != 27) {
      ++line.refusals;
      continue;
    }
    refusing = false;
    if (code == 8) {
      if (!line.kept.empty()) line.kept.pop_back();
    } else {
      line.kept += static_cast<char>(code);
    }
  }
  return line;
}

}  // namespace e2e::reliability
