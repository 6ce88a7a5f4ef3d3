#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "platform/key_decoder.h"
#include "platform/screen_writer.h"
#include "platform/terminal_capabilities.h"

// Last: its capability macros (bell, lines, columns …) would rewrite
// ordinary names in the headers above.
#include <term.h>

namespace Terminal {
namespace {

using KeyDecoder::Key;

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;
constexpr int HangUpExitCode = 128 + SIGHUP;

// The keyboard protocol's query, push of flag 1 and pop, and the primary
// device attributes request.
constexpr std::string_view KeyboardProtocolQuery = "\x1b[?u";
constexpr std::string_view KeyboardProtocolPush = "\x1b[>1u";
constexpr std::string_view KeyboardProtocolPop = "\x1b[<u";
constexpr std::string_view DeviceAttributesRequest = "\x1b[c";
// How long the end waits for the terminal's answers at most.
constexpr int AnswerWaitMs = 100;

// ---------------------------------------------------------------------------
// Signals: the handler only writes the signal's number into a pipe, which
// ReadKey and Sleep poll beside the keyboard.

int signalPipe[2] = {-1, -1};

extern "C" void NoteSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &number, 1);
  errno = saved;
}

// Signals that end the program, and those that only need the picture
// looked after.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP};
constexpr int PictureSignals[] = {SIGWINCH, SIGCONT};

void CatchSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("vantrel: pipe");
    std::exit(1);
  }
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // An ending signal interrupts a write() that a stalled terminal keeps
  // waiting, so that it can be acted on there too.
  action.sa_flags = 0;
  for (int signal : EndingSignals) ::sigaction(signal, &action, nullptr);
  action.sa_flags = SA_RESTART;
  for (int signal : PictureSignals) ::sigaction(signal, &action, nullptr);
  // A write to a closed terminal fails with EPIPE instead of killing us.
  std::signal(SIGPIPE, SIG_IGN);
}

// ---------------------------------------------------------------------------
// Key strings from terminfo.

// Whether the entry numbers its function keys past F12 as rxvt does: its
// own Shift forms end in '$'.
bool RxvtFunctionBlocks() { return TerminalCapabilities::String("kDC").ends_with('$'); }

// ---------------------------------------------------------------------------
// The backend.

class TerminalBackend final : public Console::Backend {
 public:
  explicit TerminalBackend(ScreenWriter::Capabilities caps)
      : writer_(caps), keypadOn_(std::move(caps.keypadOn)), keypadOff_(std::move(caps.keypadOff)) {}

  void AddKey(const std::string& bytes, KeyDecoder::Press press) { decoder_.AddSequence(bytes, press); }

  // Raw mode, keypad and margins; then the size, which may call for the
  // notice at once.
  void Start() {
    ::tcgetattr(InputFd, &saved_);
    EnterRawMode();
    AskForKeyboardProtocol();
    CheckSize(false);
  }

  // While a key is already waiting the next read returns at once: the
  // picture goes out when the program really waits (the next read that
  // finds nothing, a Sleep, the end), so an extended key's two codes or a
  // pasted line cost one write, not one each.
  void Present(const Console::Screen& screen) override {
    last_ = screen;
    presented_ = true;
    if (KeyWaiting()) {
      deferred_ = true;
      return;
    }
    Flush();
  }

  int ReadKey() override {
    for (;;) {
      if (pendingScan_ >= 0) return std::exchange(pendingScan_, -1);
      Key key;
      if (ahead_.empty()) {
        key = NextKey();
      } else {
        key = ahead_.front();
        ahead_.pop_front();
      }
      // While the window is too small nothing is acted on blind: a key is
      // dropped with the tone; only the break still breaks.
      if (small_ && (key.kind == Key::Kind::Char || key.kind == Key::Kind::Extended ||
                     key.kind == Key::Kind::Refused)) {
        Bell();
        continue;
      }
      switch (key.kind) {
        case Key::Kind::Char:
          return key.code;
        case Key::Kind::Extended:
          pendingScan_ = key.code;
          return 0;
        case Key::Kind::Break:
          return Console::BreakKey;
        case Key::Kind::Refused:
          return Console::RefusedKey;
        case Key::Kind::Pending:
          Await(escapeTimeoutMs_);
          break;
        case Key::Kind::None:
          Await(-1);
          break;
      }
    }
  }

  void DiscardKeys() override {
    decoder_.Clear();
    ahead_.clear();
    pendingScan_ = -1;
    ::tcflush(InputFd, TCIFLUSH);
  }

  // The terminal has only its bell for both: it goes out with the next
  // frame, or before the next wait for a key.
  void Bell() override {
    if (small_) {
      Send("\a");
    } else {
      writer_.Bell();
      bellQueued_ = true;
    }
  }
  void Tone(int) override { Bell(); }

  void Sleep(int milliseconds) override {
    if (deferred_) Flush();
    if (resizeNoted_ || continueNoted_) HandleSignals();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      // Keys typed meanwhile are read and kept, so that a break among them
      // can take effect after the wait.
      pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {InputFd, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
      if (fds[0].revents & POLLIN) HandleSignals();
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
    }
  }

  bool BreakPressed() override {
    TakeKeysAhead();
    return std::any_of(ahead_.begin(), ahead_.end(), [](const Key& key) { return key.kind == Key::Kind::Break; });
  }

  // The normal end leaves its exit screen as it is. Every other way out
  // leaves the shell's prompt on a line of its own below the form, where a
  // reason on standard error goes first; the message stands where the
  // program stopped, as it always has.
  [[noreturn]] void End(const Console::Screen& screen, int exitCode, std::string_view message,
                        std::string_view reason) override {
    last_ = screen;
    Flush();
    GiveBack();
    if (small_) WriteQuietly("\r\n");  // off the notice's line
    if (!message.empty()) {
      std::fwrite(message.data(), 1, message.size(), stdout);
      std::fflush(stdout);
    }
    if (exitCode != 0 && !small_) WriteQuietly(writer_.BelowPicture());
    if (!reason.empty()) std::fwrite(reason.data(), 1, reason.size(), stderr);
    std::exit(exitCode);
  }

  // Puts the terminal back as it was found. Safe to call more than once and
  // from the exit and terminate handlers.
  void GiveBack() {
    if (!raw_) return;
    raw_ = false;
    if (!hungUp_) {
      AwaitQueryAnswers();
      const std::string bytes = KeyboardProtocolOff() + writer_.Finish() + keypadOff_;
      WriteQuietly(bytes);
      // Interrupted while the output drains (a stalled terminal and a
      // signal): the modes go back at once instead.
      // Keys typed or pasted but never read are dropped, not left for the
      // shell to run as a command line.
      if (::tcsetattr(InputFd, TCSAFLUSH, &saved_) != 0) ::tcsetattr(InputFd, TCSANOW, &saved_);
      ::tcflush(InputFd, TCIFLUSH);
    }
  }

 private:
  // Raw mode as cfmakeraw sets it, but the character size and parity are
  // left as the line has them: keys come byte by byte without echo, Ctrl-C,
  // Ctrl-Z, Ctrl-\ and Ctrl-S/Ctrl-Q arrive as bytes, CR stays CR, and
  // output goes out untranslated (the writer moves the cursor itself).
  void EnterRawMode() {
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    while (::tcsetattr(InputFd, TCSADRAIN, &raw) != 0 && errno == EINTR) {
    }
    raw_ = true;
    // Sent with the first picture, so that it too costs one write.
    startBytes_ = keypadOn_ + writer_.Begin();
  }

  // ---- The keyboard protocol (progressive enhancement, flag 1): every key
  // unambiguous, Escape as ESC [ 27 u with no timeout to wait out.

  // Asked with the first picture and never waited for: the answer is taken
  // from the input whenever it comes. The device attributes request behind
  // it is answered by every terminal, so its answer tells that no other is
  // on its way.
  void AskForKeyboardProtocol() {
    afterFirstFrame_ = std::string(KeyboardProtocolQuery) + std::string(DeviceAttributesRequest);
  }

  // The next key; a query answer read on the way is acted on.
  Key NextKey() {
    const Key key = decoder_.Next(quiet_);
    if (decoder_.TakeAttributesReply()) attributesAnswered_ = true;
    if (decoder_.TakeProtocolReply() && !protocolPushed_ && raw_) {
      protocolPushed_ = true;
      Send(KeyboardProtocolPush);
    }
    return key;
  }

  // The flags go back off the terminal's stack on every way out.
  std::string KeyboardProtocolOff() const { return protocolPushed_ ? std::string(KeyboardProtocolPop) : std::string(); }

  // At the end, answers still on their way are waited for a short while, so
  // that they reach us rather than the shell's command line. None is on
  // its way while the queries still wait for the first picture.
  void AwaitQueryAnswers() {
    if (attributesAnswered_ || !afterFirstFrame_.empty()) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(AnswerWaitMs);
    while (!attributesAnswered_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      pollfd fd{InputFd, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return;
      char bytes[512];
      const ssize_t n = ::read(InputFd, bytes, sizeof bytes);
      if (n <= 0) return;
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
      for (Key key = decoder_.Next(false); key.kind != Key::Kind::None && key.kind != Key::Kind::Pending;
           key = decoder_.Next(false)) {
      }
      if (decoder_.TakeAttributesReply()) attributesAnswered_ = true;
    }
  }

  // Shows the last picture the program presented, with any bell.
  void Flush() {
    deferred_ = false;
    bellQueued_ = false;
    if (!small_) Send(writer_.Frame(last_));
  }

  // Whether ReadKey would return without waiting.
  bool KeyWaiting() {
    if (pendingScan_ >= 0 || !ahead_.empty()) return true;
    const Key key = NextKey();
    if (key.kind == Key::Kind::None || key.kind == Key::Kind::Pending) return false;
    ahead_.push_back(key);
    return true;
  }

  // Every whole key the decoder holds, into the keys read ahead.
  void TakeKeysAhead() {
    for (;;) {
      const Key key = NextKey();
      if (key.kind == Key::Kind::None || key.kind == Key::Kind::Pending) return;
      ahead_.push_back(key);
    }
  }

  void ReadInput() {
    char bytes[4096];
    const ssize_t n = ::read(InputFd, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)));
      quiet_ = false;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      HangUp();
    }
  }

  // Waits for keys, a signal or the end of the Escape timeout.
  void Await(int timeoutMs) {
    // What waited for this moment goes out now: a picture held back for a
    // key that turned out to be refused, or that key's tone.
    if (deferred_ || bellQueued_) Flush();
    if (resizeNoted_ || continueNoted_) HandleSignals();
    pollfd fds[2] = {{InputFd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      HangUp();
    }
    if (ready == 0) {
      quiet_ = true;
      return;
    }
    if (fds[1].revents & POLLIN) HandleSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
  }

  void HandleSignals() {
    TakeSignals(false);
    const bool resized = std::exchange(resizeNoted_, false);
    const bool continued = std::exchange(continueNoted_, false);
    // Back from a stop the shell may have changed the modes and the screen.
    if (continued) EnterRawMode();
    if (resized || continued) CheckSize(true);
  }

  // Reads what the handler noted. A resize or a continue is kept for
  // HandleSignals; an ending signal ends the program at once — while a
  // write is under way, without another byte to a terminal that has
  // stopped taking them.
  void TakeSignals(bool writing) {
    unsigned char numbers[64];
    for (;;) {
      const ssize_t n = ::read(signalPipe[0], numbers, sizeof numbers);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        const int signal = numbers[i];
        if (signal == SIGHUP) HangUp();
        if (signal == SIGWINCH) {
          resizeNoted_ = true;
        } else if (signal == SIGCONT) {
          continueNoted_ = true;
        } else if (writing) {
          Abandon(128 + signal);
        } else {
          End(last_, 128 + signal, {}, {});
        }
      }
    }
  }

  // A window too small for the console gets the notice; one large enough
  // (again) gets the whole picture.
  void CheckSize(bool repaint) {
    winsize size{};
    // A line that reports no size (a serial console, some pty set-ups) is
    // taken to fit: terminfo's default of 24 lines would shut it out.
    if (::ioctl(OutputFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
    const bool small = size.ws_col < Console::Columns || size.ws_row < Console::Rows;
    if (small) {
      Send(writer_.Notice(TooSmallNotice));
    } else if (small_ || repaint) {
      writer_.Invalidate();
      if (presented_) Send(writer_.Frame(last_));
    }
    small_ = small;
  }

  void Send(std::string_view frame) {
    if (frame.empty() || hungUp_) return;
    std::string withStart;
    std::string_view bytes = frame;
    if (!startBytes_.empty() || !afterFirstFrame_.empty()) {
      withStart = std::exchange(startBytes_, std::string()) + std::string(frame) +
                  std::exchange(afterFirstFrame_, std::string());
      bytes = withStart;
    }
    while (!bytes.empty()) {
      const ssize_t n = ::write(OutputFd, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        pollfd fd{OutputFd, POLLOUT, 0};
        ::poll(&fd, 1, -1);
      } else if (n < 0 && errno != EINTR) {
        HangUp();  // EIO, EPIPE: the terminal is gone
      }
      // A write cut short was most likely cut by a signal.
      if (!bytes.empty()) TakeSignals(true);
    }
  }

  // Ends the program while the terminal takes no output: the modes go back
  // at once, the closing bytes are offered without waiting, and whatever
  // the terminal does not take is let go.
  [[noreturn]] void Abandon(int exitCode) {
    ::tcsetattr(InputFd, TCSANOW, &saved_);
    ::tcflush(InputFd, TCIFLUSH);
    raw_ = false;
    const int flags = ::fcntl(OutputFd, F_GETFL);
    if (flags >= 0 && ::fcntl(OutputFd, F_SETFL, flags | O_NONBLOCK) == 0) {
      const std::string bytes =
          KeyboardProtocolOff() + writer_.Finish() + keypadOff_ + (small_ ? "\r\n" : writer_.BelowPicture());
      [[maybe_unused]] const ssize_t n = ::write(OutputFd, bytes.data(), bytes.size());
      ::fcntl(OutputFd, F_SETFL, flags);
    }
    std::exit(exitCode);
  }

  // For the last bytes at the end: a failure now changes nothing, and a
  // signal while a stalled terminal keeps them waiting lets them go.
  void WriteQuietly(std::string_view bytes) {
    if (hungUp_) return;
    while (!bytes.empty()) {
      const ssize_t n = ::write(OutputFd, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The terminal has gone, or been told it has: not a byte more to it. Its
  // modes go back all the same, at once rather than after the output
  // drains, which it may never do.
  [[noreturn]] void HangUp() {
    hungUp_ = true;
    if (raw_) ::tcsetattr(InputFd, TCSANOW, &saved_);
    raw_ = false;
    std::exit(HangUpExitCode);
  }

  ScreenWriter::Writer writer_;
  KeyDecoder::Decoder decoder_;
  std::string keypadOn_, keypadOff_;
  termios saved_{};
  bool raw_ = false;
  bool hungUp_ = false;
  bool small_ = false;
  bool presented_ = false;  // the program has shown its first picture
  bool quiet_ = false;    // nothing has come since the Escape timeout ran out
  bool bellQueued_ = false;
  bool deferred_ = false;  // a picture held back while a key was waiting
  bool resizeNoted_ = false;    // a SIGWINCH taken during a write, not yet acted on
  bool continueNoted_ = false;  // likewise a SIGCONT
  std::string startBytes_;  // keypad and margins, to go out with the next bytes
  std::string afterFirstFrame_;  // the queries, right after the first picture
  bool attributesAnswered_ = false;
  bool protocolPushed_ = false;
  std::deque<Key> ahead_;  // keys decoded before the program asked for them
  int pendingScan_ = -1;
  // ESCDELAY, as curses programs read it, for slow links.
  int escapeTimeoutMs_ = KeyDecoder::EscapeTimeoutMs(std::getenv("ESCDELAY"));
  Console::Screen last_{};
};

TerminalBackend* active = nullptr;
std::terminate_handler previousTerminate = nullptr;

void GiveBackAtExit() {
  if (active != nullptr) active->GiveBack();
}

void GiveBackOnTerminate() {
  GiveBackAtExit();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

[[noreturn]] void Refuse(const std::string& why) {
  std::fprintf(stderr, "vantrel: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

Console::Backend& Open() {
  if (active != nullptr) return *active;
  if (!::isatty(InputFd) || !::isatty(OutputFd)) Refuse("standard input and output must be a terminal");

  int error = 0;
  const bool known = ::setupterm(nullptr, OutputFd, &error) == 0;
  ScreenWriter::Capabilities caps =
      known ? TerminalCapabilities::FromTerminfo() : TerminalCapabilities::XtermLike();
  if (caps.cursorAddress.empty()) {
    const char* term = std::getenv("TERM");
    Refuse(std::string("the terminal (TERM=") + (term != nullptr ? term : "") + ") cannot place its cursor");
  }

  static TerminalBackend backend(std::move(caps));
  if (known) {
    for (const auto& [name, press] : KeyDecoder::TerminfoKeys(RxvtFunctionBlocks())) {
      backend.AddKey(TerminalCapabilities::String(name.c_str()), press);
    }
  }
  CatchSignals();
  active = &backend;
  std::atexit(GiveBackAtExit);
  previousTerminate = std::set_terminate(GiveBackOnTerminate);
  backend.Start();
  return backend;
}

}  // namespace Terminal
