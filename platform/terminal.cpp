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
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/escape_timeout.h"
#include "platform/exit_codes.h"
#include "platform/key_decoder.h"
#include "platform/keyboard_negotiation.h"
#include "platform/screen_writer.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_modes.h"
#include "platform/terminal_signals.h"

// Last: its capability macros (bell, lines, columns …) would rewrite
// ordinary names in the headers above.
#include <term.h>

namespace Terminal {
namespace {

using KeyDecoder::Key;
using Clock = std::chrono::steady_clock;

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;

// How long the end waits for the terminal's answers at most.
constexpr int AnswerWaitMs = 100;
// How long a write waits for a stalled terminal at the end, and how often
// it looks up meanwhile.
constexpr std::chrono::seconds StallLimit{1};
constexpr int StallCheckMs = 100;

// ---------------------------------------------------------------------------
// Key strings from terminfo.

// Whether the entry numbers its function keys past F12 as rxvt does: its
// own Shift forms end in '$'.
bool RxvtFunctionBlocks() { return TerminalCapabilities::String("kDC").ends_with('$'); }

// Whether xterm's key-mode sequences mean that here: the Linux console
// reads ESC [ ? … m as its own (the selection's colours).
bool XtermKeyModesUnderstood() {
  const char* term = std::getenv("TERM");
  return term == nullptr || !std::string_view(term).starts_with("linux");
}

// ---------------------------------------------------------------------------
// The backend.

class TerminalBackend final : public Console::Backend {
 public:
  TerminalBackend(ScreenWriter::Capabilities caps, bool xtermKeyModes)
      : writer_(caps),
        negotiation_(xtermKeyModes),
        keypadOn_(std::move(caps.keypadOn)),
        keypadOff_(std::move(caps.keypadOff)) {}

  void AddKey(const std::string& bytes, KeyDecoder::Press press) { decoder_.AddSequence(bytes, press); }

  // PuTTY by its TERM (putty, putty-256color …); by its answer otherwise.
  // Its Ctrl+arrows differ from the arrows only with the cursor keys in
  // application mode, which the keypad string sets.
  void KnowPutty(std::string_view term) {
    decoder_.SetApplicationCursorKeys(keypadOn_.find("\x1b[?1h") != std::string::npos);
    if (term.starts_with("putty")) decoder_.SetPutty();
  }

  // Raw mode, keypad and margins; then the size, which may call for the
  // notice at once.
  void Start() {
    modes_.Save();
    EnterRawMode();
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

  // A break takes effect at the first read after it was typed: the keys
  // typed ahead of it that the program has not read yet are never acted on
  // (the console discards them), however they came together with it. A key
  // already half read (the scan code after its 0) is read whole first.
  int ReadKey() override {
    for (;;) {
      if (pendingScan_ >= 0) return std::exchange(pendingScan_, -1);
      TakeWaitingInput();
      if (breaksAhead_ > 0) return Console::BreakKey;
      Key key;
      if (ahead_.empty()) {
        key = NextKey();
      } else {
        key = PopAhead();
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
          Await(escapeTimeout_.Ms());
          break;
        case Key::Kind::None:
          Await(-1);
          break;
      }
    }
  }

  // The keys already read ahead, or typed by now, are there at once;
  // otherwise the terminal is waited on until the time is up. A sequence
  // under way is given its Escape timeout as ReadKey gives it, so that
  // the end of the wait never passes for the quiet that ends a lone
  // Escape.
  int ReadKeyWithin(int milliseconds) override {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (pendingScan_ < 0) TakeWaitingInput();
      if (pendingScan_ >= 0 || !ahead_.empty()) return ReadKey();
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Console::NoKey;
      Await(decoder_.MidSequence() ? escapeTimeout_.Ms() : static_cast<int>(left));
    }
  }

  void DiscardKeys() override {
    decoder_.Clear();
    ahead_.clear();
    breaksAhead_ = 0;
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
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return;
      // Keys typed meanwhile are read and kept, so that a break among them
      // can take effect after the wait.
      pollfd fds[2] = {{TerminalSignals::Fd(), POLLIN, 0}, {InputFd, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
      if (fds[0].revents & POLLIN) HandleSignals();
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
    }
  }

  bool BreakPressed() override {
    TakeKeysAhead();
    return breaksAhead_ > 0;
  }

  // The normal end leaves its exit screen as it is. Every other way out
  // leaves the shell's prompt on a line of its own below the form, where a
  // reason on standard error goes first; the message stands where the
  // program stopped, as it always has.
  void End(const Console::Screen& screen, int exitCode, std::string_view message, std::string_view reason) override {
    last_ = screen;
    // From here no write waits long for a stalled terminal.
    endingCode_ = exitCode;
    Flush();
    GiveBack();
    if (small_) WriteQuietly("\r\n");  // off the notice's line
    if (!message.empty()) {
      std::fwrite(message.data(), 1, message.size(), stdout);
      std::fflush(stdout);
    }
    if (exitCode != 0 && !small_) WriteQuietly(writer_.BelowPicture());
    if (!reason.empty()) std::fwrite(reason.data(), 1, reason.size(), stderr);
  }

  // Puts the terminal back as it was found. Safe to call more than once and
  // from the exit and terminate handlers.
  void GiveBack() {
    if (!modes_.Raw() || hungUp_) return;
    // Closed first: an answer still on its way pushes nothing now.
    const std::string keyboardOff = negotiation_.Close();
    AwaitQueryAnswers();
    WriteQuietly(keyboardOff + writer_.Finish() + keypadOff_);
    modes_.GiveBack();
  }

 private:
  void EnterRawMode() {
    modes_.EnterRaw();
    // Sent with the first picture, so that it too costs one write.
    startBytes_ = keypadOn_ + writer_.Begin();
  }

  // The next key; a query answer read on the way is acted on.
  Key NextKey() {
    const Key key = decoder_.Next(quiet_ && !AnswerMayFollow());
    const std::string send = negotiation_.Note(TakeAnswers());
    if (negotiation_.RoundTripAnswered() && roundTripAskedAt_) {
      escapeTimeout_.Cover(MsBetween(*roundTripAskedAt_, lastReadAt_));
    }
    if (!send.empty()) {
      // Read during a write: it goes out right behind that one.
      if (sending_) {
        owed_ += send;
      } else {
        Send(send);
      }
      // The question that times the round trip goes out with the first
      // answer's reply, and only then.
      if (!roundTripAskedAt_) roundTripAskedAt_ = Clock::now();
    }
    return key;
  }

  // A slow link that stalls can cut the terminal's answer right after its
  // ESC or ESC [, where the Escape timeout would take it for Escape or
  // Alt+[ and the answer's rest (?1;2c) for typed keys: a 2 would answer
  // the first question. While an answer is owed, such a start waits for
  // what follows up to the longest Escape timeout, which tells them apart.
  bool AnswerMayFollow() const {
    return negotiation_.AnswerOnItsWay() && decoder_.AtAnswerStart() &&
           MsBetween(lastReadAt_, Clock::now()) < EscapeTimeout::LongestMs;
  }

  static int MsBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(to - from).count());
  }

  KeyboardNegotiation::Answers TakeAnswers() {
    KeyboardNegotiation::Answers answers;
    answers.protocol = decoder_.TakeProtocolReply();
    answers.attributes = decoder_.TakeAttributesReply();
    answers.modifyOtherKeys = decoder_.TakeModifyOtherKeysReply();
    return answers;
  }

  // At the end, answers still on their way are waited for a short while, so
  // that they reach us rather than the shell's command line. None is on
  // its way while the queries still wait for the first picture.
  void AwaitQueryAnswers() {
    if (!negotiation_.AnswerOnItsWay()) return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(AnswerWaitMs);
    while (negotiation_.AnswerOnItsWay()) {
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
      negotiation_.Note(TakeAnswers());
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
    PushAhead(key);
    return true;
  }

  // Every whole key the decoder holds, into the keys read ahead.
  void TakeKeysAhead() {
    for (;;) {
      const Key key = NextKey();
      if (key.kind == Key::Kind::None || key.kind == Key::Kind::Pending) return;
      PushAhead(key);
    }
  }

  void PushAhead(const Key& key) {
    ahead_.push_back(key);
    if (key.kind == Key::Kind::Break) ++breaksAhead_;
  }
  Key PopAhead() {
    const Key key = ahead_.front();
    ahead_.pop_front();
    if (key.kind == Key::Kind::Break) --breaksAhead_;
    return key;
  }

  // Whatever the terminal has sent by now, read and decoded, without
  // waiting.
  void TakeWaitingInput() {
    for (;;) {
      pollfd fd{InputFd, POLLIN, 0};
      if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) break;
      ReadInput();
    }
    TakeKeysAhead();
  }

  void ReadInput() {
    char bytes[4096];
    const ssize_t n = ::read(InputFd, bytes, sizeof bytes);
    if (n > 0) {
      // The gap inside one sequence shows how far apart the link lets its
      // bytes come.
      const Clock::time_point now = Clock::now();
      if (decoder_.MidSequence()) escapeTimeout_.Cover(MsBetween(lastReadAt_, now));
      lastReadAt_ = now;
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
    pollfd fds[2] = {{InputFd, POLLIN, 0}, {TerminalSignals::Fd(), POLLIN, 0}};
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
    for (const int signal : TerminalSignals::Take()) {
      if (signal == SIGHUP) HangUp();
      if (signal == SIGWINCH) {
        resizeNoted_ = true;
      } else if (signal == SIGCONT) {
        continueNoted_ = true;
      } else if (writing) {
        Abandon(ExitCode::Signal(signal));
      } else {
        End(last_, ExitCode::Signal(signal), {}, {});
        Console::Exit(ExitCode::Signal(signal));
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

  // A terminal that takes no output holds the write; the tick cuts it
  // short every tenth of a second, so that a signal or a Ctrl-C typed
  // meanwhile still ends the program, and an end already under way gives
  // up waiting after a second.
  void Send(std::string_view frame) {
    if (frame.empty() || hungUp_) return;
    std::string withStart;
    std::string_view bytes = frame;
    if (!startBytes_.empty() || negotiation_.QueriesUnsent()) {
      withStart = std::exchange(startBytes_, std::string()) + std::string(frame) + negotiation_.TakeQueries();
      bytes = withStart;
    }
    sending_ = true;
    const bool written = WriteAll(bytes, [&](bool stalledLong) {
      TakeSignals(true);
      BreakWhileStalled();
      if (endingCode_ && stalledLong) Abandon(*endingCode_);
      return true;
    });
    if (!written) HangUp();  // EIO, EPIPE: the terminal is gone
    sending_ = false;
    if (!owed_.empty()) Send(std::exchange(owed_, std::string()));
  }

  // A Ctrl-C typed while the terminal holds a write ends the program there,
  // as the break does; what it would have shown cannot go out.
  void BreakWhileStalled() {
    pollfd fd{InputFd, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) return;
    ReadInput();
    TakeKeysAhead();
    if (breaksAhead_ > 0) Abandon(ExitCode::Break);
  }

  // Ends the program while the terminal takes no output.
  [[noreturn]] void Abandon(int exitCode) {
    modes_.Abandon(OutputFd, negotiation_.CloseBytes() + writer_.Finish() + keypadOff_ +
                                 (small_ ? "\r\n" : writer_.BelowPicture()));
    Console::Exit(exitCode);
  }

  // For the last bytes at the end: a failure now changes nothing, and a
  // signal, or a second of a stalled terminal, lets them go.
  void WriteQuietly(std::string_view bytes) {
    if (hungUp_) return;
    WriteAll(bytes, [](bool stalledLong) { return TerminalSignals::Take().empty() && !stalledLong; });
  }

  // Writes all of the bytes, the tick cutting a write short while the
  // terminal takes nothing; after every cut, onCut (told whether the
  // terminal has held them a second already) says whether to go on. False
  // where the terminal failed or onCut said to stop.
  template <typename OnCut>
  bool WriteAll(std::string_view bytes, OnCut onCut) {
    const TerminalSignals::WriteTicks ticks;
    const Clock::time_point started = Clock::now();
    while (!bytes.empty()) {
      const ssize_t n = ::write(OutputFd, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        if (bytes.empty()) return true;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        return false;
      } else if (errno == EAGAIN) {
        pollfd fd{OutputFd, POLLOUT, 0};
        ::poll(&fd, 1, StallCheckMs);
      }
      if (!onCut(Clock::now() - started >= StallLimit)) return false;
    }
    return true;
  }

  // The terminal has gone, or been told it has: not a byte more to it. Its
  // modes go back all the same, at once rather than after the output
  // drains, which it may never do.
  [[noreturn]] void HangUp() {
    hungUp_ = true;
    modes_.HangUp();
    Console::Exit(ExitCode::Signal(SIGHUP));
  }

  ScreenWriter::Writer writer_;
  KeyDecoder::Decoder decoder_;
  KeyboardNegotiation::Negotiation negotiation_;
  std::string keypadOn_, keypadOff_;
  TerminalModes::Modes modes_{InputFd};
  bool hungUp_ = false;
  bool small_ = false;
  bool presented_ = false;  // the program has shown its first picture
  bool quiet_ = false;    // nothing has come since the Escape timeout ran out
  bool bellQueued_ = false;
  bool deferred_ = false;  // a picture held back while a key was waiting
  bool resizeNoted_ = false;    // a SIGWINCH taken during a write, not yet acted on
  bool continueNoted_ = false;  // likewise a SIGCONT
  std::string startBytes_;  // keypad and margins, to go out with the next bytes
  std::deque<Key> ahead_;  // keys decoded before the program asked for them
  int breaksAhead_ = 0;    // how many of them are the break
  bool sending_ = false;   // inside Send
  std::string owed_;       // to go out when the write under way is done
  std::optional<int> endingCode_;  // the program is ending, with this code
  int pendingScan_ = -1;
  // ESCDELAY, as curses programs read it, or grown to what the link needs.
  EscapeTimeout::Timeout escapeTimeout_{std::getenv("ESCDELAY")};
  Clock::time_point lastReadAt_{};                     // of the last bytes read
  std::optional<Clock::time_point> roundTripAskedAt_;  // the question sent alone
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

}  // namespace

Opening Open() {
  if (active != nullptr) return {active, {}};
  if (!::isatty(InputFd) || !::isatty(OutputFd)) return {nullptr, "standard input and output must be a terminal"};

  int error = 0;
  const bool known = ::setupterm(nullptr, OutputFd, &error) == 0;
  ScreenWriter::Capabilities caps =
      known ? TerminalCapabilities::FromTerminfo() : TerminalCapabilities::XtermLike();
  if (caps.cursorAddress.empty()) {
    const char* term = std::getenv("TERM");
    return {nullptr, std::string("the terminal (TERM=") + (term != nullptr ? term : "") + ") cannot place its cursor"};
  }
  if (!TerminalSignals::Catch()) return {nullptr, std::string("pipe: ") + std::strerror(errno)};

  static TerminalBackend backend(std::move(caps), XtermKeyModesUnderstood());
  const char* term = std::getenv("TERM");
  backend.KnowPutty(term != nullptr ? term : "");
  if (known) {
    for (const auto& [name, press] : KeyDecoder::TerminfoKeys(RxvtFunctionBlocks())) {
      backend.AddKey(TerminalCapabilities::String(name.c_str()), press);
    }
  }
  active = &backend;
  std::atexit(GiveBackAtExit);
  previousTerminate = std::set_terminate(GiveBackOnTerminate);
  backend.Start();
  return {&backend, {}};
}

}  // namespace Terminal
