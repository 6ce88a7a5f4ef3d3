#include "view/terminal_question.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <string>

namespace TerminalQuestion {
namespace {

using TerminalPicture::Symbols;
using TerminalPicture::Way;

// Long enough for a terminal across a slow link; an answer later than
// this is lost to the shell, as it would be to any program.
constexpr auto AnswerWait = std::chrono::seconds(1);

// The kitty graphics query (a one-pixel picture, only asked about), the
// cell size in pixels (only when the window's size in pixels is not
// known), then the device attributes request, which every terminal
// answers, and answers after the others.
constexpr std::string_view KittyQuery = "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\";
constexpr std::string_view CellSizeQuery = "\x1B[16t";
constexpr std::string_view AttributesQuery = "\x1B[c";
constexpr std::string_view KittyYes = "\x1B_Gi=31;OK";
constexpr std::string_view CellSizeAnswer = "\x1B[6;";
// A terminal that knows no APC string prints the query instead: the line
// it stands on, the program's own, is cleared again.
constexpr std::string_view Tidy = "\r\x1B[K";

struct KindByTerm {
  std::string_view prefix;
  Symbols symbols;
  bool askKitty;
};
// The terminals known to draw the sextants of Unicode 13 themselves; the
// Linux console, whose fonts hold the PC's glyphs and no more; and the
// multiplexers, which pass no kitty picture on and take an APC string for
// the pane's title (tmux) or the status line (screen), so that the kitty
// query would stay there after the program: they are not asked it.
constexpr std::array<KindByTerm, 8> Known = {{
    {"xterm-kitty", Symbols::Sextants, true},
    {"foot", Symbols::Sextants, true},
    {"wezterm", Symbols::Sextants, true},
    {"xterm-ghostty", Symbols::Sextants, true},
    {"contour", Symbols::Sextants, true},
    {"linux", Symbols::HalfBlocks, true},
    {"tmux", Symbols::Quadrants, false},
    {"screen", Symbols::Quadrants, false},
}};
constexpr KindByTerm Unknown = {"", Symbols::Quadrants, true};

const KindByTerm& KindOf(std::string_view term) {
  for (const KindByTerm& known : Known)
    if (term.starts_with(known.prefix)) return known;
  return Unknown;
}

// The numbers of a parameter list, "62;4;22".
template <typename Each>
void Numbers(std::string_view list, Each each) {
  while (!list.empty()) {
    const std::size_t semicolon = list.find(';');
    int value = -1;
    const std::string_view field = list.substr(0, semicolon);
    std::from_chars(field.data(), field.data() + field.size(), value);
    each(value);
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
}

// The device attributes answer, ESC [ ? 62 ; 4 ; … c, once it is whole:
// whether it lists attribute 4.
bool AttributesAnswered(std::string_view answers, bool& sixels) {
  const std::size_t start = answers.find("\x1B[?");
  if (start == std::string_view::npos) return false;
  const std::size_t end = answers.find('c', start);
  if (end == std::string_view::npos) return false;
  sixels = false;
  Numbers(answers.substr(start + 3, end - start - 3), [&](int n) { sixels = sixels || n == 4; });
  return true;
}

// ESC [ 6 ; height ; width t.
void TakeCellSize(std::string_view answers, TerminalPicture::Terminal& t) {
  const std::size_t start = answers.find(CellSizeAnswer);
  if (start == std::string_view::npos) return;
  const std::size_t end = answers.find('t', start);
  if (end == std::string_view::npos) return;
  int values[2] = {0, 0}, index = 0;
  Numbers(answers.substr(start + CellSizeAnswer.size(), end - start - CellSizeAnswer.size()), [&](int n) {
    if (index < 2) values[index] = n;
    ++index;
  });
  if (index == 2 && values[0] > 0 && values[1] > 0 && values[0] < 1000 && values[1] < 1000) {
    t.cellHeight = values[0];
    t.cellWidth = values[1];
  }
}

// The terminal's modes, raw while it answers; every signal held off till
// they are back, so none ends the program with the terminal raw.
class RawWhileAsking {
 public:
  explicit RawWhileAsking(int fd) : fd_(fd) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &signals_);
    ok_ = ::tcgetattr(fd_, &saved_) == 0;
    if (!ok_) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ok_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawWhileAsking() {
    ::tcsetattr(fd_, TCSANOW, &saved_);
    sigprocmask(SIG_SETMASK, &signals_, nullptr);
  }
  RawWhileAsking(const RawWhileAsking&) = delete;
  RawWhileAsking& operator=(const RawWhileAsking&) = delete;
  bool Ok() const { return ok_; }

 private:
  int fd_;
  termios saved_{};
  sigset_t signals_{};
  bool ok_ = false;
};

}  // namespace

Symbols SymbolsOf(std::string_view term) { return KindOf(term).symbols; }

namespace {

TerminalPicture::Terminal AskIf(int fd, std::string_view term, bool onlyInFront) {
  TerminalPicture::Terminal t;
  t.symbols = SymbolsOf(term);
  if (::isatty(fd) != 1) return t;
  winsize size{};
  bool cellKnown = false;
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    t.columns = size.ws_col;
    t.rows = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_row > 0) {
      t.cellWidth = size.ws_xpixel / size.ws_col;
      t.cellHeight = size.ws_ypixel / size.ws_row;
      cellKnown = t.cellWidth > 0 && t.cellHeight > 0;
      if (!cellKnown) t.cellWidth = 8, t.cellHeight = 16;
    }
  }
  // In the background the terminal's answers would go to whichever
  // program has it, and changing its modes would stop this one.
  if (onlyInFront && ::tcgetpgrp(fd) != ::getpgrp()) return t;
  RawWhileAsking raw(fd);
  if (!raw.Ok()) return t;
  std::string question(KindOf(term).askKitty ? KittyQuery : "");
  if (!cellKnown) question += CellSizeQuery;
  question += AttributesQuery;
  if (::write(fd, question.data(), question.size()) != static_cast<ssize_t>(question.size())) return t;
  std::string answers;
  bool sixels = false;
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  while (!AttributesAnswered(answers, sixels)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(n));
  }
  (void)!::write(fd, Tidy.data(), Tidy.size());
  if (!cellKnown) TakeCellSize(answers, t);
  t.way = answers.find(KittyYes) != std::string::npos ? Way::Kitty : sixels ? Way::Sixels : Way::Cells;
  return t;
}

}  // namespace

TerminalPicture::Terminal Ask(int fd, std::string_view term) { return AskIf(fd, term, true); }
TerminalPicture::Terminal AskWhereverRun(int fd, std::string_view term) { return AskIf(fd, term, false); }

}  // namespace TerminalQuestion
