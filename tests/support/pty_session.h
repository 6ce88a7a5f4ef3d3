// A program running in a fresh pseudo-terminal, watched through a real
// terminal emulator (libvterm). The end-to-end tests drive the built binary
// with it as a person at a terminal would: keys go in as the bytes a
// terminal sends, and the picture is read back cell by cell.
#pragma once

#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include <vterm_keycodes.h>

#include "tests/support/emulator.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace e2e {

using namespace std::chrono_literals;

// How a run ended: its exit code, or the signal that killed it. Every test
// says and checks an end one way, by Describe: "exit code 0", "killed by
// signal 9 (Killed)", or why a wrapped program never ran.
struct ExitStatus {
  bool signalled = false;
  int code = 0;    // exit code when !signalled
  int signal = 0;  // signal number when signalled
  std::string notRun;  // why the program never ran, when it did not
  std::string Describe() const;
};

// A fake clock for everything one run starts, started at `when`
// ("YYYY-MM-DD hh:mm:ss"): libfaketime, preloaded (ahead of the sanitizer
// runtime, which would refuse to start otherwise), with the semaphore and
// shared memory its processes keep the clock in made here, open to every
// user and removed with the clock. Left to itself, libfaketime (and the
// faketime command) names them after a process id and leaves them behind
// when the process is killed; a later process with that id, the program
// run as another user above all, then fails to start.
class FakeClock {
 public:
  explicit FakeClock(std::string when);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  void AddTo(std::map<std::string, std::string>& env) const;

 private:
  std::string when_, semaphore_, memory_;
};

// A bare pseudo-terminal for a test that plays the terminal itself, on the
// master side, against a piece of the program run in the test's own
// process on the other side.
class PtyPair {
 public:
  PtyPair();  // throws std::runtime_error when no pty can be had
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  int Master() const { return master_; }
  int Terminal() const { return terminal_; }

 private:
  int master_ = -1, terminal_ = -1;
};

class PtySession {
 public:
  struct Options {
    std::vector<std::string> argv;
    // Added to (or replacing entries of) the small clean environment the
    // child gets: PATH, HOME, TERM, LANG and the sanitizer options.
    std::map<std::string, std::string> env;
    std::string workingDirectory = ".";
    int columns = 80;
    int rows = 25;
    // Nothing: no TERM at all.
    std::optional<std::string> term = "xterm-256color";
    std::string lang = "C.UTF-8";
    // When set ("YYYY-MM-DD hh:mm:ss"), the session's clock starts there
    // (libfaketime preloaded).
    std::optional<std::string> fakeTime;
    // When set, the child runs this instead of a program (argv is not
    // used), in the test's own image with TERM and env set as above; it
    // gets the write end of a pipe whose other end is ReportFd(). A return
    // from it ends the child with 99.
    std::function<void(int report)> body;
    // The test holds the terminal open as the shell a program runs from
    // would: its modes and the input nobody has read stay to be looked at
    // after the child has gone (Modes, PendingInput). A terminal held open
    // reports no end of its output, so waits end once it has been quiet.
    bool holdTerminal = false;
    // Descriptors the program keeps across its exec.
    std::vector<int> keepOpen;
    // The terminal speaks the keyboard protocol (see Emulator::Options);
    // either way it answers the device attributes request.
    bool keyboardProtocol = false;
    // The terminal has xterm's key modes (see Emulator::Options), with
    // modifyOtherKeys at this level before the program changes it.
    bool xtermKeyModes = false;
    int modifyOtherKeys = 0;
    // The terminal's answer to the secondary device attributes request
    // (see Emulator::Options); empty: libvterm's.
    std::string secondaryAttributes = {};
    // A slow link between the terminal and the program: what the terminal
    // sends (keys, answers) reaches the program this much later, and, with
    // a rate, byte by byte at that many bits a second (ten bits a byte).
    // What the program writes reaches the terminal at once.
    std::chrono::milliseconds linkDelay{0};
    int bitsPerSecond = 0;
    // The link stalls once, for stallFor, after the first stallAfter bytes
    // the terminal sends: a cut put where a test wants it, as a busy link
    // (or a busy test machine) may put one anywhere.
    std::size_t stallAfter = 0;
    std::chrono::milliseconds stallFor{0};
  };

  explicit PtySession(Options options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }

  // Writes bytes to the terminal as typed keys.
  void Send(std::string_view bytes);
  // Whether everything sent has reached the program over the slow link.
  bool LinkIdle() const { return inTransit_.empty(); }

  // Presses a key on the emulated keyboard: the terminal sends the bytes
  // that this key sends in the modes the program has set (cursor keys in
  // application mode, say).
  void Press(VTermKey key);

  // Feeds whatever output arrives within timeout into the emulator; gives
  // the number of bytes read, -1 once nobody writes to the terminal.
  long Pump(std::chrono::milliseconds timeout = 0ms);

  // Pumps output until predicate holds (true) or the timeout passes, or the
  // child has ended and its last output has been read (false unless the
  // predicate then holds).
  bool WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = 10s);

  // Waits for the child to end, reads its last output, and tells how it
  // ended; nothing if it is still running after timeout.
  std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout = 10s);
  bool Exited() const { return exit_.has_value(); }

  void Signal(int signalNumber);
  // Ends the child and everything it started at once.
  void Kill();
  // The test's side of the terminal goes, as when a terminal window is
  // closed: the child gets the hang-up.
  void CloseTerminal();
  bool TerminalClosed() const { return eof_; }
  // New window size: TIOCSWINSZ on the terminal and SIGWINCH to the child.
  void Resize(int columns, int rows);

  // Screen queries; columns and rows count from 1.
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  char32_t GlyphAt(int column, int row) const;
  CellLook LookAt(int column, int row) const;
  // The glyphs of a row (or of a stretch of it) as UTF-8; empty cells are
  // blanks.
  std::string RowText(int row) const;
  std::string TextAt(int column, int row, int length) const;
  int CursorColumn() const;
  int CursorRow() const;
  // True if text appears anywhere on the screen.
  bool ScreenContains(std::string_view utf8) const;
  // Every row, numbered, and the cursor: for failure messages.
  std::string Dump() const;
  // The whole screen as it stands, glyphs, colours and cursor.
  Picture Snapshot() const;

  // Every byte the program wrote to the terminal, and when each read of
  // them came.
  const std::string& RawOutput() const { return raw_; }
  struct Chunk {
    std::chrono::steady_clock::time_point at;
    std::size_t bytes;
  };
  const std::vector<Chunk>& Chunks() const { return chunks_; }

  // The read end of the body's report pipe; -1 without a body.
  int ReportFd() const { return report_; }
  // With holdTerminal: the terminal's modes now and when it was opened,
  // and the bytes typed that nobody has read.
  termios Modes() const;
  bool ModesAsOpened() const;
  int PendingInput() const;
  // The terminal emulator it wrote them to.
  const Emulator& Terminal() const { return *emulator_; }

 private:
  void WriteToChild(std::string_view bytes);
  void WriteNow(std::string_view bytes);
  // Hands the program what the slow link has carried by now; gives how
  // long until the next byte is due (-1: none is on its way).
  int DeliverDue();
  std::size_t ReadAvailable();  // the bytes that came
  void Reap(bool block);
  void Drain();

  int columns_;
  int rows_;
  int master_ = -1;
  int held_ = -1;    // the terminal's own side, with holdTerminal
  int report_ = -1;  // with a body
  termios opened_{};
  pid_t pid_ = -1;
  bool eof_ = false;
  std::optional<ExitStatus> exit_;
  std::string raw_;
  std::vector<Chunk> chunks_;
  std::unique_ptr<Emulator> emulator_;
  std::unique_ptr<FakeClock> clock_;
  std::chrono::milliseconds linkDelay_{0};
  int bitsPerSecond_ = 0;
  std::size_t stallAfter_ = 0;
  std::chrono::milliseconds stallFor_{0};
  std::size_t sentToChild_ = 0;  // bytes the terminal has sent so far
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> inTransit_;
};

// A program run without any terminal: standard input from /dev/null (or
// the given bytes, or file), standard output and error caught in files, no
// controlling terminal.
struct DetachedRun {
  std::optional<ExitStatus> status;  // nothing if it had to be killed
  std::string standardOutput;
  std::string standardError;
};
struct DetachedOptions {
  std::optional<std::string> input;       // bytes on standard input
  std::string inputPath = "/dev/null";    // read when input is not set
  std::optional<std::string> outputPath;  // standard output opened here (/dev/full), not caught
  std::optional<std::string> fakeTime;    // the clock's start, as for a pty session
  std::chrono::milliseconds timeout = 10s;
  std::map<std::string, std::string> env;  // added to the environment
};
DetachedRun RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory,
                               std::chrono::milliseconds timeout = 10s,
                               const std::map<std::string, std::string>& env = {});
DetachedRun RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory,
                               const DetachedOptions& options);

}  // namespace e2e
