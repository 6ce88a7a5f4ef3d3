// The terminal benchmark: the built program and a curses peer, each run in a
// fresh 80 × 25 pseudo-terminal, fed timed keys, every byte they write read
// back with a monotonic timestamp and fed through libvterm, so that every
// figure comes with the picture it produced. It prints one table of medians
// with their minimum and maximum, our figure beside the peer's, and whether
// each of the team's targets is met. Nothing here fails on a figure: the
// exit status is 1 only when the program never showed its setup screen, so
// that nothing could be measured.
//
//   vantrel_bench [--runs N] [--strace-runs N] [--program PATH] [--peer PATH]
//
// BENCH_DEBUG=1 in the environment prints the echo row when an arrow key
// sent whole does not come back as one key.
//
// How a figure is taken:
//   - Every process starts through vantrel_bench_launch in its own scratch
//     directory, TERM=xterm-256color, LANG=C.UTF-8; the launcher's wait4
//     gives the CPU time and the peak resident memory of the program alone.
//   - "Key to reply" is from just before the write() of the key on the pty
//     master to the return of the poll() that finds the first byte of the
//     reply. Before every timed key the output has been quiet for a while.
//   - write() calls are counted in separate runs under strace, by the
//     wall-clock time of each traced write against the time each key was
//     sent: a write before the program's first read of the terminal belongs
//     to the first paint (the picture and the queries sent with it), one
//     after that read and before the first key to what the terminal's
//     answers call for, one after key k and before key k + 1 to the reply
//     to key k. Only writes to the terminal (a /dev/pts or /dev/tty path)
//     count.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/screen_editor.h"
#include "platform/screen_lock.h"
#include "screenfile/screen_content.h"
#include "screenfile/screen_reader.h"
#include "screenfile/screen_save.h"
#include "tests/support/emulator.h"
#include "tests/support/form_driver.h"
#include "tests/support/pty_session.h"

#ifndef VANTREL_BINARY
#define VANTREL_BINARY ""
#endif
#ifndef PEER_BINARY
#define PEER_BINARY ""
#endif
#ifndef LAUNCH_BINARY
#define LAUNCH_BINARY ""
#endif

namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr std::int64_t Ms = 1'000'000;  // nanoseconds

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// strace stamps its lines with the wall clock, so the keys of a traced run
// are stamped with it too.
double NowRealtime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int Digits(long n) { return static_cast<int>(std::to_string(n).size()); }

// ---------------------------------------------------------------------------
// The picture on the terminal: the tests' own picture of cells, read from
// libvterm. Either program draws glyphs, colours, bold and blink only.

using Picture = e2e::Picture;
using PictureCell = e2e::Cell;
constexpr int DefaultColour = e2e::DefaultColour;
constexpr unsigned Bold = 1, Blink = 2;

unsigned Attrs(const PictureCell& c) { return (c.look.bold ? Bold : 0) | (c.look.blink ? Blink : 0); }
bool Blank(const PictureCell& c) { return c.glyph == U' ' || c.glyph == U'\u00A0'; }
int GlyphBytes(const PictureCell& c) { return static_cast<int>(e2e::Utf8Of(c.glyph).size()); }

// ---------------------------------------------------------------------------
// The lower bound for drawing a picture.
//
// The fewest bytes that draw the picture on an xterm-like terminal that
// starts in its default colours, under these rules:
//   - rows are drawn top to bottom, each from column 1 to 80; the first row
//     starts with a cursor home, ESC [ H (3 bytes);
//   - a cell with a glyph costs its UTF-8 bytes, written in its colours;
//   - a run of n blanks of one background costs the n blanks written, or an
//     erase ESC [ n X (ECH) plus a cursor-forward ESC [ n C (CUF), whichever
//     is shorter overall; at the end of a row the CUF is not needed;
//   - one cursor move per row start where needed, CR LF (2 bytes): writing
//     to column 80 leaves the cursor where the next row starts without any
//     move, but an erase does not move the cursor or take that pending
//     wrap, so a row needs the move if the row before ended in an erase or
//     if it starts with an erase itself;
//   - before a cell or a run whose colours differ from the current ones,
//     one SGR of the parameters needed: ESC [ params m, where params are the
//     changed components separated by ";": a colour 0–7 as 3x/4x, 8–15 as
//     9x/10x, 16–255 as 38;5;n/48;5;n, a default as 39/49, an attribute
//     as its on or off code; or a reset form ESC [ 0;params m (ESC [ m when
//     the default colours are wanted) if that is shorter. A blank needs only
//     its background: its text colour is free;
//   - at the end one cursor move to where the cursor stands: ESC [ r;c H.
// The colour changes and the write-or-erase choices are both chosen by
// dynamic programming (they do not depend on each other: both ways of
// drawing a blank need its background), so the figure is the exact minimum
// of this cost model. Not counted:
// mode switches (alternate screen, keypad, cursor shape), and no
// repeat-character (REP) or scrolling tricks are used.

struct ColourState {
  int fg = DefaultColour;
  int bg = DefaultColour;
  unsigned attrs = 0;
  bool operator==(const ColourState&) const = default;
};

int ColourParamLength(int value, bool foreground) {
  if (value < 0) return 2;  // 39 or 49
  if (value < 8) return 2;
  if (value < 16) return foreground ? 2 : 3;
  return 5 + Digits(value);
}

// Parameter lengths of going from `from` to `to` (attributes switched on or off).
std::vector<int> ChangedParams(const ColourState& from, const ColourState& to) {
  std::vector<int> lengths;
  if (from.fg != to.fg) lengths.push_back(ColourParamLength(to.fg, true));
  if (from.bg != to.bg) lengths.push_back(ColourParamLength(to.bg, false));
  for (unsigned bit : {Bold, Blink}) {
    if ((from.attrs & bit) != (to.attrs & bit)) lengths.push_back((to.attrs & bit) ? 1 : 2);
  }
  return lengths;
}

int SgrCost(const ColourState& from, const ColourState& to) {
  if (from == to) return 0;
  auto bytes = [](const std::vector<int>& lengths) {
    int n = 3;  // ESC [ ... m
    for (std::size_t i = 0; i < lengths.size(); ++i) n += lengths[i] + (i > 0 ? 1 : 0);
    return n;
  };
  const int changed = bytes(ChangedParams(from, to));
  std::vector<int> reset = ChangedParams(ColourState{}, to);
  if (reset.empty()) return std::min(changed, 3);  // ESC [ m
  reset.insert(reset.begin(), 1);                  // "0"
  return std::min(changed, bytes(reset));
}

// Where the cursor is when a row begins.
enum class RowEntry { Home, Wrapped, Left };  // row 1; after a write to column 80; after an erase

// The glyph and blank bytes of the picture with the cursor moves they need,
// the colours left aside: each blank run written or erased, whichever ends
// cheaper. A row needs CR LF first if the one before ended in an erase (the
// cursor stayed on it) or if it starts with an erase itself (an erase does
// not take the pending wrap after column 80).
long PlacementBytes(const Picture& picture) {
  constexpr long Inf = std::numeric_limits<long>::max() / 4;
  std::map<RowEntry, long> entry{{RowEntry::Home, 3}};  // ESC [ H
  for (int row = 1; row <= Rows; ++row) {
    struct Run {
      bool blank;
      int count;  // blank cells, or glyph bytes
    };
    std::vector<Run> runs;
    for (int column = 1; column <= Columns;) {
      const PictureCell& cell = picture.At(column, row);
      if (!Blank(cell)) {
        runs.push_back({false, GlyphBytes(cell)});
        ++column;
      } else {
        int end = column;
        while (end <= Columns && Blank(picture.At(end, row)) &&
               picture.At(end, row).look.background == cell.look.background)
          ++end;
        runs.push_back({true, end - column});
        column = end;
      }
    }
    auto ech = [](int n) { return 3 + Digits(n); };  // ESC [ n X, and ESC [ n C alike
    long middle = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Run& r = runs[i];
      const bool first = i == 0 && r.blank, last = i + 1 == runs.size() && r.blank;
      if (first || last) continue;
      middle += r.blank ? std::min<long>(r.count, 2L * ech(r.count)) : r.count;
    }
    const bool startsBlank = runs.front().blank, endsBlank = runs.back().blank;
    const bool single = runs.size() == 1;
    std::map<RowEntry, long> leave{{RowEntry::Wrapped, Inf}, {RowEntry::Left, Inf}};
    for (const auto& [how, before] : entry) {
      for (int eraseFirst = 0; eraseFirst <= (startsBlank ? 1 : 0); ++eraseFirst) {
        for (int eraseLast = 0; eraseLast <= (endsBlank && !single ? 1 : 0); ++eraseLast) {
          const bool lastErased = single ? eraseFirst : eraseLast;
          long cost = before + middle;
          if (how != RowEntry::Home && (how == RowEntry::Left || eraseFirst)) cost += 2;  // CR LF
          if (single) {
            cost += eraseFirst ? ech(runs[0].count) : runs[0].count;
          } else {
            if (startsBlank) cost += eraseFirst ? 2L * ech(runs.front().count) : runs.front().count;
            if (endsBlank) cost += eraseLast ? ech(runs.back().count) : runs.back().count;
          }
          const RowEntry out = lastErased ? RowEntry::Left : RowEntry::Wrapped;
          leave[out] = std::min(leave[out], cost);
        }
      }
    }
    entry = leave;
  }
  return std::min(entry[RowEntry::Wrapped], entry[RowEntry::Left]);
}

// The fewest SGR bytes that give every glyph its colours and every blank
// run its background, over the cells in drawing order.
long ColourBytes(const Picture& picture) {
  // The colour states worth holding: every combination of the components
  // that occur in the picture.
  std::vector<int> fgs{DefaultColour}, bgs{DefaultColour};
  std::vector<unsigned> attrSets{0};
  auto add = [](auto& values, auto v) {
    if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
  };
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      const PictureCell& cell = picture.At(column, row);
      add(bgs, cell.look.background);
      if (!Blank(cell)) {
        add(fgs, cell.look.foreground);
        add(attrSets, Attrs(cell));
      }
    }
  }
  std::vector<ColourState> states;
  for (int f : fgs)
    for (int b : bgs)
      for (unsigned a : attrSets) states.push_back({f, b, a});
  const std::size_t n = states.size();
  std::vector<std::vector<int>> sgr(n, std::vector<int>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) sgr[i][j] = SgrCost(states[i], states[j]);
  auto indexOf = [&](const ColourState& s) {
    return static_cast<std::size_t>(std::find(states.begin(), states.end(), s) - states.begin());
  };

  constexpr long Inf = std::numeric_limits<long>::max() / 4;
  std::vector<long> best(n, Inf), next(n);
  best[indexOf(ColourState{})] = 0;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns;) {
      const PictureCell& cell = picture.At(column, row);
      std::fill(next.begin(), next.end(), Inf);
      if (!Blank(cell)) {
        const std::size_t target = indexOf({cell.look.foreground, cell.look.background, Attrs(cell)});
        for (std::size_t s = 0; s < n; ++s) {
          if (best[s] < Inf) next[target] = std::min(next[target], best[s] + sgr[s][target]);
        }
        ++column;
      } else {
        while (column <= Columns && Blank(picture.At(column, row)) &&
               picture.At(column, row).look.background == cell.look.background) {
          ++column;
        }
        for (std::size_t t = 0; t < n; ++t) {
          if (states[t].bg != cell.look.background) continue;
          for (std::size_t s = 0; s < n; ++s) {
            if (best[s] < Inf) next[t] = std::min(next[t], best[s] + sgr[s][t]);
          }
        }
      }
      best.swap(next);
    }
  }
  return *std::min_element(best.begin(), best.end());
}

long LowerBoundBytes(const Picture& picture) {
  const long cursor = (picture.cursorRow == 1 && picture.cursorColumn == 1)
                          ? 3
                          : 4 + Digits(picture.cursorRow) + Digits(picture.cursorColumn);
  return PlacementBytes(picture) + ColourBytes(picture) + cursor;
}

// The lower bound for a picture that is mostly one blank background (the
// exit screen): the fewest bytes that draw it by clearing first, with the
// cursor at home and the pen in the blank's colours already (the bytes that
// get them there are not counted), under the rules above and these:
// ESC [ J (ed) erases everything to the blank; then each run of cells
// that differ from that blank (a glyph, or another background) is reached
// with the cheapest of a cursor move ESC [ r;c H, CR LF to the next row,
// a cursor-forward ESC [ n C, or the blanks between written, and costs its
// glyphs and its colour changes; at the end the cursor goes where it
// stands.
long ClearedLowerBoundBytes(const Picture& picture) {
  const PictureCell& corner = picture.At(Columns, Rows);
  ColourState pen{DefaultColour, corner.look.background, 0};
  long bytes = 3;
  // Going gap cells right on a row: blanks written (in the blank's
  // background) or a cursor-forward ESC [ n C, whichever is shorter.
  auto right = [&](int gap) -> long {
    if (gap <= 0) return 0;
    const long forward = 3 + (gap > 1 ? Digits(gap) : 0);
    return pen.bg == corner.look.background ? std::min<long>(gap, forward) : forward;
  };
  auto move = [&](int fromRow, int fromColumn, int row, int column) -> long {
    if (row == fromRow) return right(column - fromColumn);
    const long absolute = 4 + Digits(row) + Digits(column);
    const int down = row - fromRow;
    // CR LF, or CR and a cursor-down ESC [ n B.
    const long relative = (down == 1 ? 2 : 1 + 3 + Digits(down)) + right(column - 1);
    return std::min(absolute, relative);
  };
  int cursorRow = 1, cursorColumn = 1;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      const PictureCell& cell = picture.At(column, row);
      if (Blank(cell) && cell.look.background == corner.look.background) continue;
      bytes += move(cursorRow, cursorColumn, row, column);
      const ColourState want{Blank(cell) ? pen.fg : cell.look.foreground, cell.look.background, Attrs(cell)};
      bytes += SgrCost(pen, want);
      pen = want;
      bytes += GlyphBytes(cell);
      cursorRow = row;
      cursorColumn = column + 1;
    }
  }
  if (picture.cursorRow != cursorRow || picture.cursorColumn != cursorColumn) {
    bytes += picture.cursorRow > cursorRow ? move(cursorRow, cursorColumn, picture.cursorRow, picture.cursorColumn)
                                           : 4 + Digits(picture.cursorRow) + Digits(picture.cursorColumn);
  }
  return bytes;
}

// A stream that draws the picture by the rules above, choosing greedily
// (each colour change by itself, each blank run by its own cost), so it is
// a little longer than the bound. Drawn back through libvterm it shows
// that the bound's rules really give the same picture.
std::string DrawByTheRules(const Picture& picture) {
  auto colour = [](int v, bool fg) -> std::string {
    if (v < 0) return fg ? "39" : "49";
    if (v < 8) return std::to_string((fg ? 30 : 40) + v);
    if (v < 16) return std::to_string((fg ? 90 : 100) + v - 8);
    return std::string(fg ? "38;5;" : "48;5;") + std::to_string(v);
  };
  auto sgr = [&](const ColourState& from, const ColourState& to) {
    std::vector<std::string> params;
    if (from.fg != to.fg) params.push_back(colour(to.fg, true));
    if (from.bg != to.bg) params.push_back(colour(to.bg, false));
    const std::pair<unsigned, const char*> codes[] = {{Bold, "1"}, {Blink, "5"}};
    const char* off[] = {"22", "25"};
    for (std::size_t i = 0; i < 2; ++i) {
      if ((from.attrs ^ to.attrs) & codes[i].first) params.push_back((to.attrs & codes[i].first) ? codes[i].second : off[i]);
    }
    if (params.empty()) return std::string();
    std::string out = "\x1b[";
    for (std::size_t i = 0; i < params.size(); ++i) out += (i ? ";" : "") + params[i];
    return out + "m";
  };
  std::string out = "\x1b[H";
  ColourState current;
  bool leftOnRow = false;  // the row before ended in an erase
  for (int row = 1; row <= Rows; ++row) {
    bool placed = row == 1;
    if (!placed && leftOnRow) {
      out += "\r\n";
      placed = true;
    }
    leftOnRow = false;
    for (int column = 1; column <= Columns;) {
      const PictureCell& cell = picture.At(column, row);
      if (!Blank(cell)) {
        const ColourState want{cell.look.foreground, cell.look.background, Attrs(cell)};
        out += sgr(current, want);
        current = want;
        out += e2e::Utf8Of(cell.glyph);
        ++column;
      } else {
        int end = column;
        while (end <= Columns && Blank(picture.At(end, row)) &&
               picture.At(end, row).look.background == cell.look.background)
          ++end;
        const int count = end - column;
        const ColourState want{current.fg, cell.look.background, current.attrs};
        out += sgr(current, want);
        current = want;
        const bool rowEnd = end > Columns;
        const std::string erase = "\x1b[" + std::to_string(count) + "X";
        const std::string forward = rowEnd ? "" : "\x1b[" + std::to_string(count) + "C";
        const bool erased = static_cast<int>(erase.size() + forward.size()) < count;
        if (erased && !placed && column == 1) out += "\r\n";
        out += erased ? erase + forward : std::string(static_cast<std::size_t>(count), ' ');
        leftOnRow = erased && rowEnd;
        column = end;
      }
      placed = true;
    }
  }
  return out + "\x1b[" + std::to_string(picture.cursorRow) + ";" + std::to_string(picture.cursorColumn) + "H";
}

// Cells that look different, with bold on a colour 0–7 taken as its bright
// colour and a blank compared by its background only.
int DifferentCells(const Picture& a, const Picture& b) {
  auto look = [](const PictureCell& c) {
    int fg = c.look.foreground;
    if (c.look.bold && fg >= 0 && fg < 8) fg += 8;
    return std::make_tuple(c.glyph, fg, c.look.blink);
  };
  int differ = 0;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      const PictureCell& x = a.At(column, row);
      const PictureCell& y = b.At(column, row);
      if (Blank(x) && Blank(y)) {
        differ += x.look.background != y.look.background;
      } else {
        differ += Blank(x) != Blank(y) || x.look.background != y.look.background || look(x) != look(y);
      }
    }
  }
  return differ;
}

// ---------------------------------------------------------------------------
// One program in one pseudo-terminal.

struct Chunk {
  std::int64_t at;
  std::size_t bytes;
};

struct LaunchReport {
  double userMs = 0, systemMs = 0, maxRssKiB = 0, wallMs = 0;
  int status = -1;
};

// The tests' pty session, with the bench's clock: every chunk of output
// stamped as it is read, every key as it is written.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() {
    session_.reset();
    if (reportFd_ >= 0) close(reportFd_);
    if (!root_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    }
  }

  // Starts argv in a fresh pty; with `launcher` set it is run through it and
  // its report read at Reap. Returns false if nothing could be started.
  // `prepare` puts files into the working directory before the start.
  bool Spawn(std::vector<std::string> argv, const std::string& launcher, bool keyboardProtocol = false,
             std::chrono::milliseconds linkDelay = std::chrono::milliseconds(0),
             const std::function<void(const std::string& cwd)>& prepare = {}) {
    char root[] = "/tmp/vantrel-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) return false;
    root_ = root;
    const std::string cwd = root_ + "/cwd";
    if (mkdir(cwd.c_str(), 0755) != 0) return false;
    if (prepare) prepare(cwd);

    int report[2] = {-1, -1};
    if (!launcher.empty()) {
      if (pipe2(report, O_CLOEXEC) != 0) return false;
      argv.insert(argv.begin(), {launcher, std::to_string(report[1])});
    }
    e2e::PtySession::Options options;
    options.argv = std::move(argv);
    options.workingDirectory = cwd;
    options.columns = Columns;
    options.rows = Rows;
    if (report[1] >= 0) options.keepOpen = {report[1]};
    // The terminal answers the keyboard protocol query as kitty does.
    options.keyboardProtocol = keyboardProtocol;
    // What the terminal sends reaches the program this much later.
    options.linkDelay = linkDelay;
    spawnedAt_ = NowNs();
    try {
      session_ = std::make_unique<e2e::PtySession>(std::move(options));
    } catch (const std::exception&) {
      return false;
    }
    if (report[1] >= 0) close(report[1]);
    reportFd_ = report[0];
    return true;
  }

  std::string Root() const { return root_; }

  // Reads what arrives within timeout; returns the bytes read, 0 when
  // nothing came, -1 once the program's side of the pty has closed.
  long Pump(std::int64_t timeoutNs) {
    const std::int64_t ns = std::max<std::int64_t>(timeoutNs, 0);
    return session_->Pump(std::chrono::milliseconds((ns + Ms - 1) / Ms));
  }

  bool WaitUntil(const std::function<bool()>& done, std::int64_t timeoutNs) {
    const std::int64_t deadline = NowNs() + timeoutNs;
    while (!done()) {
      const std::int64_t left = deadline - NowNs();
      if (left <= 0) return false;
      if (Pump(left) < 0) return done();
    }
    return true;
  }

  // Reads until nothing has come for `quiet`, or `limit` has passed.
  bool WaitQuiet(std::int64_t quietNs, std::int64_t limitNs) {
    const std::int64_t deadline = NowNs() + limitNs;
    for (;;) {
      const std::int64_t left = deadline - NowNs();
      if (left <= 0) return false;
      const long got = Pump(std::min(quietNs, left));
      if (got == 0 && std::min(quietNs, left) == quietNs) return true;
      if (got < 0) return true;
    }
  }

  // Reads for exactly `ns`, whatever comes.
  void PumpFor(std::int64_t ns) {
    const std::int64_t deadline = NowNs() + ns;
    for (std::int64_t left = ns; left > 0; left = deadline - NowNs()) {
      if (Pump(left) < 0) return;
    }
  }

  // Writes a key; returns the monotonic time just before the write.
  std::int64_t Send(std::string_view bytes) {
    keysAtRealtime_.push_back(NowRealtime());
    const std::int64_t at = NowNs();
    session_->Send(bytes);
    return at;
  }

  // Time from `sent` to the first byte read after it, or -1.
  std::int64_t ReplyAfter(std::int64_t sent, std::int64_t timeoutNs) {
    const std::size_t before = session_->Chunks().size();
    auto replied = [&] { return session_->Chunks().size() > before; };
    if (!WaitUntil(replied, timeoutNs)) return -1;
    return At(session_->Chunks()[before]) - sent;
  }

  std::size_t BytesSince(std::int64_t at) const {
    std::size_t n = 0;
    for (const auto& c : session_->Chunks()) n += At(c) >= at ? c.bytes : 0;
    return n;
  }

  std::size_t Total() const { return session_->RawOutput().size(); }
  std::int64_t SpawnedAt() const { return spawnedAt_; }
  std::int64_t LastOutputAt() const {
    return session_->Chunks().empty() ? spawnedAt_ : At(session_->Chunks().back());
  }
  bool Ended() const { return session_->TerminalClosed(); }
  bool KeyboardProtocolOn() const { return session_->Terminal().KeyboardFlags() == std::vector<int>{1}; }
  const std::vector<double>& KeysAtRealtime() const { return keysAtRealtime_; }

  // Waits for the program to end by itself, then reaps it; a program still
  // running after `timeout` is killed. Returns true if it ended by itself.
  bool Reap(std::int64_t timeoutNs) {
    const std::int64_t deadline = NowNs() + timeoutNs;
    while (!Ended() && NowNs() < deadline) Pump(deadline - NowNs());
    const std::int64_t left = std::max<std::int64_t>(deadline - NowNs(), 0);
    const bool byItself = session_->WaitForExit(std::chrono::milliseconds(left / Ms)).has_value();
    if (!byItself) session_->Kill();
    if (reportFd_ >= 0) {
      pollfd p{reportFd_, POLLIN, 0};
      if (poll(&p, 1, 200) > 0) {
        char line[256] = {};
        const ssize_t n = read(reportFd_, line, sizeof line - 1);
        long long user = 0, system = 0, wall = 0;
        long rss = 0;
        int status = 0;
        if (n > 0 && std::sscanf(line, "%lld %lld %ld %lld %d", &user, &system, &rss, &wall, &status) == 5) {
          report_ = LaunchReport{user / 1000.0, system / 1000.0, static_cast<double>(rss), wall / 1e6, status};
        }
      }
    }
    return byItself;
  }

  std::optional<LaunchReport> Report() const { return report_; }

  // --- the picture -------------------------------------------------------

  PictureCell Cell(int row, int column) const { return {session_->GlyphAt(column, row), session_->LookAt(column, row)}; }
  std::string RowText(int row) const { return session_->RowText(row); }
  std::string TextAt(int column, int row, int length) const { return session_->TextAt(column, row, length); }
  int CursorColumn() const { return session_->CursorColumn(); }
  int CursorRow() const { return session_->CursorRow(); }
  std::pair<int, int> Cursor() const { return {session_->CursorRow(), session_->CursorColumn()}; }  // row, column
  Picture Capture() const { return session_->Snapshot(); }

 private:
  static std::int64_t At(const e2e::PtySession::Chunk& chunk) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(chunk.at.time_since_epoch()).count();
  }

  std::unique_ptr<e2e::PtySession> session_;
  std::string root_;
  int reportFd_ = -1;
  std::int64_t spawnedAt_ = 0;
  std::vector<double> keysAtRealtime_;
  std::optional<LaunchReport> report_;
};

// Draws bytes on a fresh terminal and returns the picture they leave.
Picture Redraw(const std::string& bytes) {
  e2e::Emulator blank({.columns = Columns, .rows = Rows, .alternateScreen = true});
  blank.Feed(bytes);
  return blank.Snapshot();
}

// ---------------------------------------------------------------------------
// What is measured for one program.

struct Figures {
  std::string name;
  std::vector<double> escapeQuestionMs, escapeEditorMs, csiMs, ss3Ms, charMs, charBytes;
  std::vector<double> paintBytes, paintMs;
  std::vector<double> cpuMs, wallMs, rssKiB, runBytes;
  std::vector<double> paintWrites, charWrites, csiWrites, ss3Writes;
  // Before the first key, what the terminal's answers to the queries call for.
  std::vector<double> answerWrites;
  // The screen editor: a typed character's reply, and opening and saving a
  // 15-line screen against a plain copy of its three files.
  std::vector<double> editCharMs, editCharBytes, editCharWrites, openMs, saveMs, copyMs;
  // The status bar's figures, sent once the keys stop.
  std::vector<double> editStatusBytes, editStatusWrites;
  int splitCsiOne = 0, splitCsiRuns = 0, splitSs3One = 0, splitSs3Runs = 0;
  std::vector<double> protocolEscapeMs;
  // Over a link that brings what the terminal sends 100 ms late.
  std::vector<double> slowEscapeMs;
  int slowSplitOne = 0, slowSplitRuns = 0;
  std::vector<double> exitBytes, exitBoundBytes;
  // Modified keys in the line editor, sent whole and split: [key][split].
  int modifiedOne[3][2] = {}, modifiedRuns[3][2] = {};
  int wholeRunsEndedByThemselves = 0, wholeRuns = 0;
  bool tracedWrites = false;
  std::optional<Picture> paintPicture;
  std::map<std::string, int> problems;  // what went wrong, and how often

  void Problem(const std::string& what) { ++problems[what]; }
};

struct Options {
  std::string program = VANTREL_BINARY;
  std::string peer = PEER_BINARY;
  std::string launcher = LAUNCH_BINARY;
  std::string strace;
  int runs = 20;
  int straceRuns = 3;
};

using e2e::Escape;
const std::string ArrowCsi = "\x1b[D";
const std::string ArrowSs3 = "\x1bOD";

// Waits for the setup screen to stand: the first question is asked and
// the output has gone quiet. Takes the paint figures.
bool AwaitFirstPaint(Session& s, Figures& f, bool record, std::int64_t patience = 5000 * Ms) {
  const bool shown = s.WaitUntil([&] { return e2e::QuestionShown(s, e2e::TargetQuestion()); }, patience);
  if (!shown) {
    // What stands on the screen instead, to say where it stopped.
    std::string seen;
    for (int row = 1; row <= Rows; ++row) {
      std::string text = s.RowText(row);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (!text.empty()) seen += (seen.empty() ? "" : " / ") + text.substr(text.find_first_not_of(' '));
    }
    if (seen.size() > 70) seen = seen.substr(0, 70) + "...";
    f.Problem(std::string(s.Ended() ? "ended before the first question was shown"
                                    : "first question not shown within 5 s") +
              ", screen: \"" + seen + "\"");
    return false;
  }
  s.WaitQuiet(30 * Ms, 2000 * Ms);
  if (record) {
    f.paintBytes.push_back(static_cast<double>(s.Total()));
    f.paintMs.push_back(static_cast<double>(s.LastOutputAt() - s.SpawnedAt()) / Ms);
    if (!f.paintPicture) f.paintPicture = s.Capture();
  }
  return true;
}

// A key whose reply is waited for and then let settle.
bool Answer(Session& s, Figures& f, std::string_view key, std::int64_t quiet, std::int64_t patience = 2000 * Ms) {
  const std::int64_t sent = s.Send(key);
  if (s.ReplyAfter(sent, patience) < 0) {
    f.Problem("no reply to setup key '" + std::string(key) + "'");
    return false;
  }
  s.WaitQuiet(quiet, 2000 * Ms);
  return true;
}

// The three setup answers: screen 3, colour 1, no clear-screen code; each
// once its question is asked, the last let settle longer.
bool AnswerSetup(Session& s, Figures& f, std::int64_t quiet) {
  const std::vector<e2e::SetupStep> steps = e2e::SetupSteps('3', std::nullopt, '1', 'N');
  for (const auto& [question, key] : steps) {
    if (!s.WaitUntil([&] { return e2e::QuestionShown(s, question); }, 2000 * Ms)) {
      f.Problem("the question on row " + std::to_string(question.row) + " not asked");
      return false;
    }
    const bool last = &question == &steps.back().question;
    if (!Answer(s, f, std::string(1, key), last ? quiet + 10 * Ms : quiet)) return false;
  }
  if (!e2e::CursorAt(s, e2e::TextColumn, e2e::TextRow(1))) f.Problem("after setup the cursor is not on line 1's first cell");
  return true;
}

bool IsBlankGlyph(const PictureCell& c) { return Blank(c); }

// Did an extended key's echo land as one key: a blank and 'K' where the
// cursor stood, and the cursor two columns on?
bool EchoedAsOneKey(const Session& s, std::pair<int, int> before) {
  const auto [row, column] = before;
  const PictureCell first = s.Cell(row, column);
  const PictureCell second = s.Cell(row, column + 1);
  return IsBlankGlyph(first) && second.glyph == U'K' &&
         s.Cursor() == std::make_pair(row, column + 2);
}

struct KeyReply {
  std::int64_t latency = -1;
  std::size_t bytes = 0;
  std::int64_t sent = 0;
};

KeyReply TimedKey(Session& s, std::string_view key) {
  KeyReply r;
  r.sent = s.Send(key);
  r.latency = s.ReplyAfter(r.sent, 2000 * Ms);
  s.WaitQuiet(15 * Ms, 2000 * Ms);
  r.bytes = s.BytesSince(r.sent);
  return r;
}

std::vector<std::string> ProgramArgv(const std::string& path) { return {path}; }

// Escape at the first question.
void RunQuestionEscape(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, true)) return;
  const std::int64_t sent = s.Send(Escape);
  const std::int64_t latency = s.ReplyAfter(sent, 2000 * Ms);
  if (latency < 0) return f.Problem("no reply to Escape at the first question");
  f.escapeQuestionMs.push_back(static_cast<double>(latency) / Ms);
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after Escape at the first question");
}

// In the line editor: a typed character, the two arrow forms, Escape.
void RunEditorKeys(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 10 * Ms)) return;

  auto before = s.Cursor();
  KeyReply r = TimedKey(s, "x");
  if (r.latency < 0) return f.Problem("no echo of a typed character");
  f.charMs.push_back(static_cast<double>(r.latency) / Ms);
  f.charBytes.push_back(static_cast<double>(r.bytes));
  const PictureCell typed = s.Cell(before.first, before.second);
  if (typed.glyph != U'x') f.Problem("typed 'x' not shown where the cursor stood");

  for (const auto& [key, out] : {std::pair{ArrowCsi, &f.csiMs}, std::pair{ArrowSs3, &f.ss3Ms}}) {
    before = s.Cursor();
    r = TimedKey(s, key);
    if (r.latency < 0) return f.Problem("no echo of an arrow key sent whole");
    out->push_back(static_cast<double>(r.latency) / Ms);
    if (!EchoedAsOneKey(s, before)) {
      f.Problem(std::string(key == ArrowCsi ? "CSI" : "SS3") + " arrow sent whole not echoed as a blank and 'K'");
      if (std::getenv("BENCH_DEBUG")) {
        const auto [row, column] = s.Cursor();
        std::fprintf(stderr, "\nbefore %d,%d now %d,%d row: [%s]\n", before.first, before.second, row, column,
                     s.RowText(before.first).c_str());
      }
      return;
    }
  }

  const std::int64_t sent = s.Send(Escape);
  const std::int64_t latency = s.ReplyAfter(sent, 2000 * Ms);
  if (latency < 0) return f.Problem("no reply to Escape in the line editor");
  f.escapeEditorMs.push_back(static_cast<double>(latency) / Ms);
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after Escape in the line editor");
}

// In the line editor: each arrow form split in two writes 5 ms apart. A
// misread ends the run, so the two forms take turns at going first.
void RunSplitKeys(const Options& o, const std::string& program, Figures& f, bool ss3First) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 10 * Ms)) return;
  for (const std::string& key : ss3First ? std::vector{ArrowSs3, ArrowCsi} : std::vector{ArrowCsi, ArrowSs3}) {
    const bool csi = key == ArrowCsi;
    const auto before = s.Cursor();
    s.Send(key.substr(0, 1));
    s.PumpFor(5 * Ms);
    s.Send(key.substr(1));
    s.WaitQuiet(60 * Ms, 2000 * Ms);
    const bool one = EchoedAsOneKey(s, before);
    (csi ? f.splitCsiRuns : f.splitSs3Runs) += 1;
    (csi ? f.splitCsiOne : f.splitSs3One) += one ? 1 : 0;
    if (!one) return;  // what the program made of it is unknown: start afresh
  }
  s.Send(Escape);
  s.Reap(3000 * Ms);
}

// Escape at the first question on a terminal that speaks the keyboard
// protocol: once the program has pushed its flag, Escape arrives as
// ESC [ 27 u and is acted on with no timeout. The reply is the exit screen;
// its bytes (those before its pause, not the end's mode switches) against
// the lower bound of the picture it shows.
void RunProtocolEscape(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher, true)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false)) return;
  if (!s.WaitUntil([&] { return s.KeyboardProtocolOn(); }, 1000 * Ms)) {
    return f.Problem("the keyboard protocol was not turned on where the terminal answers the query");
  }
  s.WaitQuiet(10 * Ms, 1000 * Ms);
  const std::int64_t sent = s.Send("\x1b[27u");
  const std::int64_t latency = s.ReplyAfter(sent, 2000 * Ms);
  if (latency < 0) return f.Problem("no reply to the protocol's Escape at the first question");
  f.protocolEscapeMs.push_back(static_cast<double>(latency) / Ms);
  // The exit screen as it stands in its pause of 50 ms.
  s.WaitQuiet(15 * Ms, 40 * Ms);
  const Picture exit = s.Capture();
  f.exitBytes.push_back(static_cast<double>(s.BytesSince(sent)));
  f.exitBoundBytes.push_back(static_cast<double>(ClearedLowerBoundBytes(exit)));
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after the protocol's Escape");
}

// Over a slow link (what the terminal sends arrives 100 ms late): in the
// line editor, an arrow split 50 ms after its Escape must still be one
// key, and a lone Escape then acts once the grown timeout has run out.
// The Escape figure is from the key's write, the link's delay included.
constexpr std::int64_t SlowLinkMs = 100;

void RunSlowLink(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher, false, std::chrono::milliseconds(SlowLinkMs))) {
    return f.Problem("could not start");
  }
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 3 * SlowLinkMs * Ms)) return;
  s.WaitQuiet(3 * SlowLinkMs * Ms, 3000 * Ms);
  const auto before = s.Cursor();
  s.Send(ArrowCsi.substr(0, 1));
  s.PumpFor(50 * Ms);
  s.Send(ArrowCsi.substr(1));
  s.WaitQuiet(3 * SlowLinkMs * Ms, 3000 * Ms);
  ++f.slowSplitRuns;
  if (!EchoedAsOneKey(s, before)) return;
  ++f.slowSplitOne;
  const std::int64_t sent = s.Send(Escape);
  const std::int64_t latency = s.ReplyAfter(sent, 3000 * Ms);
  if (latency < 0) return f.Problem("no reply to Escape over the slow link");
  f.slowEscapeMs.push_back(static_cast<double>(latency) / Ms);
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after Escape over the slow link");
}

// Keys with modifiers, each in the line editor whole and split in two
// writes 5 ms apart: each must land as one key, its two codes echoed as
// two glyphs.
const std::pair<const char*, std::string> ModifiedKeys[] = {
    {"Alt+1", "\x1b" "1"}, {"Ctrl+Right", "\x1b[1;5C"}, {"Shift+F1", "\x1b[1;2P"}};

void RunModifiedKeys(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 10 * Ms)) return;
  for (int split = 0; split < 2; ++split) {
    for (std::size_t k = 0; k < std::size(ModifiedKeys); ++k) {
      const std::string& key = ModifiedKeys[k].second;
      const auto before = s.Cursor();
      if (split == 1) {
        s.Send(key.substr(0, 1));
        s.PumpFor(5 * Ms);
        s.Send(key.substr(1));
      } else {
        s.Send(key);
      }
      s.WaitQuiet(60 * Ms, 2000 * Ms);
      // One key: two glyphs (the 0 shows as a blank), the cursor two on.
      const bool one = IsBlankGlyph(s.Cell(before.first, before.second)) &&
                       s.Cursor() == std::make_pair(before.first, before.second + 2);
      ++f.modifiedRuns[k][split];
      f.modifiedOne[k][split] += one ? 1 : 0;
      if (!one || s.Ended()) return;  // what the program made of it is unknown: start afresh
    }
  }
  s.Send(Escape);
  s.Reap(3000 * Ms);
}

// A whole scripted run: setup "3", "1", "N" in a directory without
// WELCOME3.BBS, then 15 lines of 64 characters, each ended by Enter. Every
// key waits for its echo before the next goes. The 65th key of a full line
// is refused with a tone; when that Enter has left the cursor on the line, a
// second Enter ends it. After line 15 the program ends by itself.
void RunWholeScript(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  ++f.wholeRuns;
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 2 * Ms)) return;
  const std::string text = "The quick brown fox jumps over the lazy dog; SPHINX OF QUARTZ 64";
  static_assert(sizeof("The quick brown fox jumps over the lazy dog; SPHINX OF QUARTZ 64") - 1 == 64);
  int lines = 0;
  for (int line = 1; line <= 15 && !s.Ended(); ++line) {
    const int row = s.Cursor().first;
    for (char c : text) {
      const std::int64_t sent = s.Send(std::string_view(&c, 1));
      if (s.ReplyAfter(sent, 2000 * Ms) < 0) return f.Problem("no echo within 2 s during the scripted run");
    }
    for (int enter = 0; enter < 2 && !s.Ended() && s.Cursor().first == row; ++enter) {
      const std::int64_t sent = s.Send(e2e::Enter);
      s.ReplyAfter(sent, 200 * Ms);
      s.WaitQuiet(3 * Ms, 500 * Ms);
    }
    if (!s.Ended() && s.Cursor().first == row) return f.Problem("a line of 64 characters did not end on Enter");
    ++lines;
  }
  if (!s.Reap(5000 * Ms)) return f.Problem("scripted run did not end by itself after line 15");
  if (lines != 15) f.Problem("scripted run ended after " + std::to_string(lines) + " lines");
  ++f.wholeRunsEndedByThemselves;
  if (const auto report = s.Report()) {
    f.cpuMs.push_back(report->userMs + report->systemMs);
    f.wallMs.push_back(report->wallMs);
    f.rssKiB.push_back(report->maxRssKiB);
  } else {
    f.Problem("no report from the launcher");
  }
  f.runBytes.push_back(static_cast<double>(s.Total()));
}

// A 15-line screen of full lines, as the form writes it, in `folder`.
void WriteFifteenLines(const std::string& folder) {
  Screen::Content content;
  content.baseName = "WELCOME3";
  content.dateStamp = "03-14-!!";
  for (int i = 0; i < Screen::MaxLines; ++i) {
    std::string cells = "line " + std::to_string(i + 1) + " ";
    cells.resize(Screen::LineWidth, 'x');
    content.lines.push_back({cells, false});
  }
  for (Screen::Form form : Screen::Forms) {
    std::ofstream out(folder + "/WELCOME3" + std::string(Screen::Extension(form)), std::ios::binary);
    out << WholeScreen(form, content);
  }
}

const std::string EditCaption = "Editing WELCOME3";
// Quiet for longer than the editor's pause before its status bar: that
// bar has come by then.
constexpr std::int64_t StatusQuietNs = (ScreenEditor::StatusIdleMs + 60) * Ms;

bool AwaitEditor(Session& s, Figures& f, std::int64_t patience = 5000 * Ms) {
  if (!s.WaitUntil([&] { return s.RowText(4).find(EditCaption) != std::string::npos; }, patience)) {
    f.Problem("the editor's picture not shown");
    return false;
  }
  s.WaitQuiet(30 * Ms, 2000 * Ms);
  return true;
}

// A character typed into the middle of a full line's text in the screen
// editor (insert mode shifts the rest of the line), on a 15-line screen.
void RunScreenEditorKey(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn({program, "--edit=3"}, o.launcher, false, std::chrono::milliseconds(0), WriteFifteenLines)) return f.Problem("could not start");
  if (!AwaitEditor(s, f)) return;
  // Each key's status bar is let through before the next key.
  s.Send("\x1b[F");  // End: the text ends at column 64 of the full line
  s.WaitQuiet(StatusQuietNs, 2000 * Ms);
  s.Send(e2e::Backspace);  // room for one more character
  s.WaitQuiet(StatusQuietNs, 2000 * Ms);
  const KeyReply r = TimedKey(s, "y");
  if (r.latency < 0) return f.Problem("no echo of a character typed in the screen editor");
  f.editCharMs.push_back(static_cast<double>(r.latency) / Ms);
  f.editCharBytes.push_back(static_cast<double>(r.bytes));
  s.WaitQuiet(StatusQuietNs, 2000 * Ms);
  f.editStatusBytes.push_back(static_cast<double>(s.BytesSince(r.sent) - r.bytes));
}

// Opening and saving a 15-line screen in-process, as the editor does it,
// and the plain copy of the same three files beside it.
void RunOpenAndSave(Figures& f) {
  char root[] = "/tmp/vantrel-bench-save-XXXXXX";
  if (mkdtemp(root) == nullptr) return f.Problem("no directory for the save");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  WriteFifteenLines(".");
  std::int64_t start = NowNs();
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME3");
  f.openMs.push_back(static_cast<double>(NowNs() - start) / Ms);
  if (!opened.problem.empty()) f.Problem("the bench's screen did not open: " + opened.problem);
  start = NowNs();
  const std::string problem = ScreenSave::Save(opened, opened.content);
  f.saveMs.push_back(static_cast<double>(NowNs() - start) / Ms);
  ScreenLock::Release();
  if (!problem.empty()) f.Problem("the bench's screen did not save: " + problem);
  start = NowNs();
  for (Screen::Form form : Screen::Forms) {
    const std::string name = "WELCOME3" + std::string(Screen::Extension(form));
    std::filesystem::copy_file(name, "COPY" + std::string(Screen::Extension(form)),
                               std::filesystem::copy_options::overwrite_existing);
  }
  f.copyMs.push_back(static_cast<double>(NowNs() - start) / Ms);
  std::filesystem::current_path(previous);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

// The calls on the terminal in a trace, in order: when each began, whether
// it wrote (else it read), and what it returned.
struct TerminalCall {
  double at = 0;
  bool write = false;
  long result = -1;
};

std::vector<TerminalCall> TerminalCalls(const std::string& file) {
  std::vector<TerminalCall> calls;
  std::ifstream in(file);
  std::string line;
  std::map<std::string, TerminalCall> pending;  // pid → its call on the terminal under way
  auto result = [](const std::string& text) {
    const std::size_t equals = text.rfind(") = ");
    return equals == std::string::npos ? -1L : std::strtol(text.c_str() + equals + 4, nullptr, 10);
  };
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string pid;
    double at = 0;
    fields >> pid >> at;
    if (line.find("resumed>") != std::string::npos) {
      auto it = pending.find(pid);
      if (it == pending.end()) continue;
      TerminalCall call = it->second;
      pending.erase(it);
      call.result = result(line);
      calls.push_back(call);
      continue;
    }
    const bool write = line.find(" write") != std::string::npos || line.find(" pwrite64(") != std::string::npos;
    if (!write && line.find(" read(") == std::string::npos) continue;
    const std::size_t open = line.find('<');
    const std::size_t close = line.find('>', open);
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string path = line.substr(open + 1, close - open - 1);
    if (path.rfind("/dev/pts/", 0) != 0 && path != "/dev/tty") {
      pending.erase(pid);
      continue;
    }
    const TerminalCall call{at, write, -1};
    if (line.find("<unfinished ...>") != std::string::npos) {
      pending[pid] = call;
    } else {
      calls.push_back(call);
      calls.back().result = result(line);
    }
  }
  return calls;
}

// The write() calls to the terminal, by the phase they fall in: entry k
// holds the writes after the k-th moment of `phases` (entry 0: before any).
std::vector<int> TerminalWritesPerPhase(const std::vector<TerminalCall>& calls, const std::vector<double>& phases) {
  std::vector<int> perPhase(phases.size() + 1, 0);
  for (const TerminalCall& call : calls) {
    if (!call.write) continue;
    ++perPhase[static_cast<std::size_t>(std::upper_bound(phases.begin(), phases.end(), call.at) - phases.begin())];
  }
  return perPhase;
}

// When the program first read something from the terminal.
std::optional<double> FirstTerminalRead(const std::vector<TerminalCall>& calls) {
  for (const TerminalCall& call : calls) {
    if (!call.write && call.result > 0) return call.at;
  }
  return std::nullopt;
}

// The editor run again under strace, counting the write() calls of each
// reply. The first paint is what goes out before the program has read
// anything: the picture with the queries that go with it; what the
// terminal's answers to them call for is counted apart.
void RunTracedWrites(const Options& o, const std::string& program, Figures& f) {
  std::vector<std::string> argv{o.strace, "-f", "-y", "-ttt", "-s", "0", "-e", "trace=write,writev,pwrite64,read",
                                "-o", "", "--", program};
  Session traced;
  // The trace file lives beside the scratch directory, not in it.
  char dir[] = "/tmp/vantrel-trace-XXXXXX";
  if (mkdtemp(dir) == nullptr) return f.Problem("no directory for the trace");
  const std::string file = std::string(dir) + "/writes";
  argv[9] = file;
  auto cleanup = [&] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  };
  if (!traced.Spawn(argv, "")) {
    cleanup();
    return f.Problem("could not start under strace");
  }
  if (!AwaitFirstPaint(traced, f, false, 10000 * Ms) || !AnswerSetup(traced, f, 40 * Ms)) return cleanup();
  for (const std::string& key : {std::string("x"), ArrowCsi, ArrowSs3}) {
    traced.Send(key);
    traced.ReplyAfter(NowNs(), 2000 * Ms);
    traced.WaitQuiet(40 * Ms, 3000 * Ms);
  }
  traced.Send(Escape);
  traced.Reap(5000 * Ms);

  // The program's first read, then the keys in order: 3, 1, N, x, CSI
  // arrow, SS3 arrow, Escape. Phase 0 holds the writes before that read,
  // phase 1 those after it and before the first key, phase k + 1 those
  // after key k.
  const std::vector<TerminalCall> calls = TerminalCalls(file);
  const std::vector<double>& keys = traced.KeysAtRealtime();
  cleanup();
  if (keys.size() != 7) return f.Problem("traced run incomplete");
  std::vector<double> phases = keys;
  phases.insert(phases.begin(), std::min(FirstTerminalRead(calls).value_or(keys[0]), keys[0]));
  const std::vector<int> perPhase = TerminalWritesPerPhase(calls, phases);
  if (std::accumulate(perPhase.begin(), perPhase.end(), 0) == 0) return f.Problem("traced run incomplete");
  f.tracedWrites = true;
  f.paintWrites.push_back(perPhase[0]);
  f.answerWrites.push_back(perPhase[1]);
  f.charWrites.push_back(perPhase[5]);
  f.csiWrites.push_back(perPhase[6]);
  f.ss3Writes.push_back(perPhase[7]);
}

// The screen editor under strace: the write() calls of a typed character's
// reply.
void RunTracedEditWrites(const Options& o, const std::string& program, Figures& f) {
  char dir[] = "/tmp/vantrel-trace-XXXXXX";
  if (mkdtemp(dir) == nullptr) return f.Problem("no directory for the trace");
  const std::string file = std::string(dir) + "/writes";
  Session traced;
  const bool started = traced.Spawn({o.strace, "-f", "-y", "-ttt", "-s", "0", "-e", "trace=write,writev", "-o", file,
                                     "--", program, "--edit=3"},
                                    "", false, std::chrono::milliseconds(0), WriteFifteenLines);
  if (started && AwaitEditor(traced, f, 10000 * Ms)) {
    for (const std::string key : {"\x1b[F", "\x7f", "y"}) {
      traced.Send(key);
      traced.ReplyAfter(NowNs(), 2000 * Ms);
      traced.WaitQuiet(StatusQuietNs, 3000 * Ms);
    }
    traced.Send(e2e::CtrlC);
    traced.Reap(5000 * Ms);
    // The status bar cannot go out sooner than the editor's pause after the
    // key was sent: what the key itself costs is written before that.
    std::vector<double> phases = traced.KeysAtRealtime();
    if (phases.size() == 4) phases.insert(phases.begin() + 3, phases[2] + ScreenEditor::StatusIdleMs / 1000.0);
    const std::vector<int> perPhase = TerminalWritesPerPhase(TerminalCalls(file), phases);
    if (perPhase.size() == 6) {
      f.editCharWrites.push_back(perPhase[3]);
      f.editStatusWrites.push_back(perPhase[4]);
    } else {
      f.Problem("traced edit run incomplete");
    }
  } else {
    f.Problem("could not start the editor under strace");
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// ---------------------------------------------------------------------------
// The table.

struct Stat {
  bool valid = false;
  double median = 0, min = 0, max = 0;
  std::size_t count = 0;
};

Stat Summarise(std::vector<double> v) {
  Stat s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.valid = true;
  s.count = v.size();
  s.min = v.front();
  s.max = v.back();
  const std::size_t m = v.size() / 2;
  s.median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return s;
}

std::string Format(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string Show(const Stat& s, int decimals) {
  if (!s.valid) return "n/a";
  if (s.min == s.max) return Format(s.median, decimals) + (s.count > 1 ? " (all)" : "");
  return Format(s.median, decimals) + " [" + Format(s.min, decimals) + ".." + Format(s.max, decimals) + "]";
}

std::string Ratio(const Stat& ours, const Stat& peer) {
  if (!ours.valid || !peer.valid || peer.median == 0) return "";
  return Format(ours.median / peer.median, 2);
}

struct Row {
  std::string figure, ours, peer, ratio, target, verdict;
};

std::string Verdict(bool known, bool met) { return !known ? "n/a" : met ? "met" : "MISSED"; }

void PrintTable(const Options& o, const Figures& ours, const Figures& peer) {
  std::vector<Row> rows;
  auto timed = [&](const std::string& name, const std::vector<double>& a, const std::vector<double>& b,
                   const std::string& target, std::optional<double> limit) {
    const Stat x = Summarise(a), y = Summarise(b);
    Row r{name, Show(x, 3), Show(y, 3), Ratio(x, y), target, ""};
    if (limit) r.verdict = Verdict(x.valid, x.median <= *limit);
    rows.push_back(r);
  };
  auto counted = [&](const std::string& name, const std::vector<double>& a, const std::vector<double>& b,
                     const std::string& target, std::optional<double> exactly) {
    const Stat x = Summarise(a), y = Summarise(b);
    Row r{name, Show(x, 0), Show(y, 0), Ratio(x, y), target, ""};
    if (exactly) r.verdict = Verdict(x.valid, x.min == *exactly && x.max == *exactly);
    rows.push_back(r);
  };
  auto yesNo = [](int yes, int runs) {
    if (runs == 0) return std::string("n/a");
    return std::string(yes == runs ? "yes" : "no") + " " + std::to_string(yes) + "/" + std::to_string(runs);
  };

  timed("Lone Escape at question 1 -> reply, ms", ours.escapeQuestionMs, peer.escapeQuestionMs, "median <= 10 ms", 10);
  timed("Lone Escape in line editor -> reply, ms", ours.escapeEditorMs, peer.escapeEditorMs, "median <= 10 ms", 10);
  timed("Arrow ESC [ D whole -> echo, ms", ours.csiMs, peer.csiMs, "median <= 1 ms", 1);
  timed("Arrow ESC O D whole -> echo, ms", ours.ss3Ms, peer.ss3Ms, "median <= 1 ms", 1);
  rows.push_back({"Arrow ESC|[D split 5 ms: one key", yesNo(ours.splitCsiOne, ours.splitCsiRuns),
                  yesNo(peer.splitCsiOne, peer.splitCsiRuns), "", "one key every run",
                  Verdict(ours.splitCsiRuns > 0, ours.splitCsiRuns > 0 && ours.splitCsiOne == ours.splitCsiRuns)});
  rows.push_back({"Arrow ESC|OD split 5 ms: one key", yesNo(ours.splitSs3One, ours.splitSs3Runs),
                  yesNo(peer.splitSs3One, peer.splitSs3Runs), "", "one key every run",
                  Verdict(ours.splitSs3Runs > 0, ours.splitSs3Runs > 0 && ours.splitSs3One == ours.splitSs3Runs)});
  rows.push_back({"100 ms link: arrow ESC|[D split 50 ms: one key", yesNo(ours.slowSplitOne, ours.slowSplitRuns),
                  yesNo(peer.slowSplitOne, peer.slowSplitRuns), "", "one key every run",
                  Verdict(ours.slowSplitRuns > 0, ours.slowSplitRuns > 0 && ours.slowSplitOne == ours.slowSplitRuns)});
  timed("100 ms link: lone Escape in line editor -> reply, ms", ours.slowEscapeMs, peer.slowEscapeMs,
        "median <= 100 + 250 ms", 100 + 250);
  timed("Escape, keyboard protocol on -> reply, ms", ours.protocolEscapeMs, peer.protocolEscapeMs, "median <= 1 ms",
        1);
  for (std::size_t k = 0; k < std::size(ModifiedKeys); ++k) {
    for (int split = 0; split < 2; ++split) {
      const int yes = ours.modifiedOne[k][split], runs = ours.modifiedRuns[k][split];
      rows.push_back({std::string(ModifiedKeys[k].first) + (split ? " split 5 ms" : " whole") + ": one key",
                      yesNo(yes, runs), yesNo(peer.modifiedOne[k][split], peer.modifiedRuns[k][split]), "",
                      "one key every run", Verdict(runs > 0, runs > 0 && yes == runs)});
    }
  }
  {
    const Stat x = Summarise(ours.exitBytes), y = Summarise(peer.exitBytes);
    const Stat xb = Summarise(ours.exitBoundBytes), yb = Summarise(peer.exitBoundBytes);
    rows.push_back({"Exit screen, bytes", Show(x, 0), Show(y, 0), Ratio(x, y), "", ""});
    rows.push_back({"Exit screen lower bound (cleared), bytes", Show(xb, 0), Show(yb, 0), "", "", ""});
    rows.push_back({"Exit screen / its lower bound", x.valid && xb.valid ? Format(x.median / xb.median, 3) : "n/a",
                    y.valid && yb.valid ? Format(y.median / yb.median, 3) : "n/a", "", "<= 1.10",
                    Verdict(x.valid && xb.valid, x.valid && xb.valid && x.median <= 1.1 * xb.median)});
  }
  timed("Typed character -> echo, ms", ours.charMs, peer.charMs, "", std::nullopt);
  counted("Typed character echo, bytes", ours.charBytes, peer.charBytes, "", std::nullopt);
  counted("Typed character echo, write() calls", ours.charWrites, peer.charWrites, "1", 1);
  // The screen editor has no peer; the form's typed character is its bound.
  const Stat formChar = Summarise(ours.charBytes), editChar = Summarise(ours.editCharBytes);
  timed("Screen editor: typed character -> reply, ms", ours.editCharMs, {}, "", std::nullopt);
  rows.push_back({"Screen editor: typed character, bytes", Show(editChar, 0), "", "",
                  "<= the form's " + (formChar.valid ? Format(formChar.median, 0) : std::string("n/a")),
                  Verdict(editChar.valid && formChar.valid, editChar.median <= formChar.median)});
  counted("Screen editor: typed character, write() calls", ours.editCharWrites, {}, "1", 1);
  counted("Screen editor: status bar once the keys stop, bytes", ours.editStatusBytes, {}, "", std::nullopt);
  counted("Screen editor: status bar once the keys stop, write() calls", ours.editStatusWrites, {}, "1", 1);
  timed("Open a 15-line screen (read, check), ms", ours.openMs, {}, "", std::nullopt);
  timed("Save it (3 new files, fsync, rename), ms", ours.saveMs, {}, "", std::nullopt);
  timed("Plain copy of its three files, ms", ours.copyMs, {}, "", std::nullopt);
  counted("Arrow ESC [ D echo, write() calls", ours.csiWrites, peer.csiWrites, "1", 1);
  counted("Arrow ESC O D echo, write() calls", ours.ss3Writes, peer.ss3Writes, "1", 1);

  const Stat paintOurs = Summarise(ours.paintBytes), paintPeer = Summarise(peer.paintBytes);
  std::optional<long> bound;
  if (ours.paintPicture) bound = LowerBoundBytes(*ours.paintPicture);
  {
    Row r{"First paint, bytes", Show(paintOurs, 0), Show(paintPeer, 0), Ratio(paintOurs, paintPeer),
          "<= peer", Verdict(paintOurs.valid && paintPeer.valid, paintOurs.median <= paintPeer.median)};
    rows.push_back(r);
  }
  {
    std::optional<long> peerBound;
    if (peer.paintPicture) peerBound = LowerBoundBytes(*peer.paintPicture);
    Row r{"First paint lower bound, bytes", bound ? std::to_string(*bound) : "n/a",
          peerBound ? std::to_string(*peerBound) : "n/a", "", "", ""};
    rows.push_back(r);
    Row q{"First paint / its lower bound", paintOurs.valid && bound ? Format(paintOurs.median / *bound, 3) : "n/a",
          paintPeer.valid && peerBound ? Format(paintPeer.median / *peerBound, 3) : "n/a", "", "<= 1.10",
          Verdict(paintOurs.valid && bound.has_value(), bound && paintOurs.median <= 1.1 * *bound)};
    rows.push_back(q);
  }
  counted("First paint, write() calls", ours.paintWrites, peer.paintWrites, "1", 1);
  counted("Start-up after the terminal's answers, write() calls", ours.answerWrites, peer.answerWrites, "",
          std::nullopt);
  timed("First paint, start -> screen stands, ms", ours.paintMs, peer.paintMs, "", std::nullopt);
  timed("Whole scripted run, CPU user+sys, ms", ours.cpuMs, peer.cpuMs, "< 50 ms", 49.999);
  timed("Whole scripted run, wall, ms", ours.wallMs, peer.wallMs, "", std::nullopt);
  {
    std::vector<double> a, b;
    for (double k : ours.rssKiB) a.push_back(k / 1024);
    for (double k : peer.rssKiB) b.push_back(k / 1024);
    const Stat x = Summarise(a), y = Summarise(b);
    rows.push_back({"Whole scripted run, peak RSS, MiB", Show(x, 2), Show(y, 2), Ratio(x, y), "< 8 MiB",
                    Verdict(x.valid, x.median < 8)});
  }
  counted("Whole scripted run, terminal bytes", ours.runBytes, peer.runBytes, "", std::nullopt);

  std::array<std::size_t, 6> width{};
  const Row header{"Figure (median [min..max])", "VANTREL", "curses peer", "ours/peer", "target", ""};
  auto widen = [&](const Row& r) {
    const std::array<const std::string*, 6> cells{&r.figure, &r.ours, &r.peer, &r.ratio, &r.target, &r.verdict};
    for (std::size_t i = 0; i < 6; ++i) width[i] = std::max(width[i], cells[i]->size());
  };
  widen(header);
  for (const Row& r : rows) widen(r);
  auto print = [&](const Row& r) {
    const std::array<const std::string*, 6> cells{&r.figure, &r.ours, &r.peer, &r.ratio, &r.target, &r.verdict};
    std::string line;
    for (std::size_t i = 0; i < 6; ++i) {
      std::string cell = *cells[i];
      cell.resize(width[i], ' ');
      line += (i ? " | " : "") + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  };
  std::printf("VANTREL terminal benchmark: 80x25 pty, TERM=xterm-256color, %d runs per figure", o.runs);
  std::printf(", write() counts from %d strace runs\n\n", o.straceRuns);
  print(header);
  std::string rule;
  for (std::size_t i = 0; i < 6; ++i) rule += std::string(width[i], '-') + (i < 5 ? "-+-" : "");
  std::printf("%s\n", rule.c_str());
  for (const Row& r : rows) print(r);

  // What the table rests on, and what went wrong while taking it.
  std::printf("\n");
  if (ours.paintPicture && peer.paintPicture) {
    std::printf("Setup screens compared cell by cell: %d of %d cells differ between VANTREL and the peer.\n",
                DifferentCells(*ours.paintPicture, *peer.paintPicture), Rows * Columns);
  }
  if (ours.paintPicture && bound) {
    const std::string drawn = DrawByTheRules(*ours.paintPicture);
    const Picture back = Redraw(drawn);
    const bool same = DifferentCells(back, *ours.paintPicture) == 0 &&
                      back.cursorRow == ours.paintPicture->cursorRow &&
                      back.cursorColumn == ours.paintPicture->cursorColumn;
    std::printf("Lower bound check: %zu bytes drawn by its rules (greedily) %s VANTREL's setup screen.\n",
                drawn.size(), same ? "redraw exactly" : "do NOT redraw");
  }
  std::printf("Whole run: %d/%d VANTREL runs and %d/%d peer runs ended by themselves after line 15.\n",
              ours.wholeRunsEndedByThemselves, ours.wholeRuns, peer.wholeRunsEndedByThemselves, peer.wholeRuns);
  if (!ours.tracedWrites || !peer.tracedWrites) std::printf("write() counts: strace runs did not complete.\n");
  for (const Figures* f : {&ours, &peer}) {
    for (const auto& [what, times] : f->problems) std::printf("%s: %s (%dx)\n", f->name.c_str(), what.c_str(), times);
  }
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

void Measure(const Options& o, const std::string& program, Figures& f, int run) {
  RunQuestionEscape(o, program, f);
  // The peer speaks neither the keyboard protocol nor the PC's codes.
  if (program == o.program) {
    RunProtocolEscape(o, program, f);
    RunModifiedKeys(o, program, f);
  }
  RunEditorKeys(o, program, f);
  if (program == o.program) {
    RunScreenEditorKey(o, program, f);
    RunOpenAndSave(f);
  }
  RunSplitKeys(o, program, f, run % 2 == 0);
  RunSlowLink(o, program, f);
  RunWholeScript(o, program, f);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", argv[i]);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--runs") {
      o.runs = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--strace-runs") {
      o.straceRuns = std::max(0, std::atoi(value().c_str()));
    } else if (a == "--program") {
      o.program = value();
    } else if (a == "--peer") {
      o.peer = value();
    } else if (a == "--launcher") {
      o.launcher = value();
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--strace-runs N] [--program PATH] [--peer PATH]\n", argv[0]);
      return 2;
    }
  }
  for (std::string* path : {&o.program, &o.peer, &o.launcher}) {
    if (!path->empty()) *path = std::filesystem::absolute(*path).string();  // the programs start elsewhere
    if (path->empty() || access(path->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "vantrel_bench: cannot run '%s'\n", path->c_str());
      return 2;
    }
  }
  o.strace = FindOnPath("strace");
  signal(SIGPIPE, SIG_IGN);

  const bool progress = isatty(STDERR_FILENO);
  Figures ours, peer;
  ours.name = "VANTREL";
  peer.name = "peer";
  for (int run = 1; run <= o.runs; ++run) {
    if (progress) std::fprintf(stderr, "\rrun %d/%d", run, o.runs);
    Measure(o, o.program, ours, run);
    Measure(o, o.peer, peer, run);
  }
  if (!o.strace.empty()) {
    for (int run = 1; run <= o.straceRuns; ++run) {
      if (progress) std::fprintf(stderr, "\rstrace run %d/%d", run, o.straceRuns);
      RunTracedWrites(o, o.program, ours);
      RunTracedEditWrites(o, o.program, ours);
      RunTracedWrites(o, o.peer, peer);
    }
  } else {
    ours.Problem("strace not found: write() calls not counted");
  }
  if (progress) std::fprintf(stderr, "\r%40s\r", "");
  PrintTable(o, ours, peer);
  return ours.paintBytes.empty() ? 1 : 0;
}
