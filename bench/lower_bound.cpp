#include "bench/lower_bound.h"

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

#include "bench/bench_session.h"

namespace Bench {

int Digits(long n) { return static_cast<int>(std::to_string(n).size()); }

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

// The column after the run of blank cells of one background that starts at
// `column`: what an erase or a run of blanks can cover at once.
int BlankRunEnd(const Picture& picture, int column, int row) {
  const auto background = picture.At(column, row).look.background;
  int end = column;
  while (end <= Columns && Blank(picture.At(end, row)) && picture.At(end, row).look.background == background) ++end;
  return end;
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
        const int end = BlankRunEnd(picture, column, row);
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
        column = BlankRunEnd(picture, column, row);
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
        const int end = BlankRunEnd(picture, column, row);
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

}  // namespace Bench
