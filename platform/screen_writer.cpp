#include "platform/screen_writer.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "platform/codepage.h"
#include "platform/dos_palette.h"

// From libtinfo. Declared here rather than through <term.h>, whose
// capability macros (bell, lines, columns …) would rewrite ordinary names.
extern "C" char* tiparm(const char* capability, ...);

namespace ScreenWriter {
namespace {

using Console::Cell;

// Past this many cells a reprint costs more than any cursor move.
constexpr int MaxReprint = 8;

std::string Expand(const std::string& capability, int a, int b = 0) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), a, b);
  return s != nullptr ? std::string(s) : std::string();
}

// The parameters of a plain SGR sequence "ESC [ params m", if it is one.
std::optional<std::string> SgrParameters(std::string_view s) {
  if (s.size() < 4 || !s.starts_with("\x1b[") || !s.ends_with('m')) return std::nullopt;
  const std::string_view params = s.substr(2, s.size() - 3);
  if (params[0] >= '<') return std::nullopt;  // private
  for (char c : params) {
    if (c < 0x30 || c > 0x3F) return std::nullopt;
  }
  return std::string(params);
}

bool IsBlank(const Cell& cell) { return cell.glyph == ' ' || cell.glyph == '\0'; }

// Cells that look the same: a blank shows nothing of its text colour.
bool Same(const Cell& a, const Cell& b) {
  if (IsBlank(a) && IsBlank(b)) return a.background == b.background;
  return a == b;
}

struct Position {
  int row, column;
  bool rowKnown, columnKnown;
};

}  // namespace

Writer::Writer(Capabilities caps) : caps_(std::move(caps)) {
  if (caps_.foreground.empty() || caps_.background.empty()) caps_.colours = 0;
  const int foregrounds = caps_.colours >= 16 ? 16 : caps_.colours >= 8 ? 8 : 0;
  const int backgrounds = caps_.colours >= 8 ? 8 : 0;
  for (int i = 0; i < foregrounds; ++i) foregroundSgr_[static_cast<std::size_t>(i)] = Expand(caps_.foreground, i);
  for (int i = 0; i < backgrounds; ++i) backgroundSgr_[static_cast<std::size_t>(i)] = Expand(caps_.background, i);
  boldSgr_ = Expand(caps_.bold, 0);
  blinkSgr_ = Expand(caps_.blink, 0);

  // Where every attribute string is a plain SGR, one sequence can carry
  // several of them, and "0" in it resets.
  combinedSgr_ = true;
  auto check = [&](const std::string& s) { combinedSgr_ = combinedSgr_ && (s.empty() || SgrParameters(s)); };
  for (const std::string& s : foregroundSgr_) check(s);
  for (const std::string& s : backgroundSgr_) check(s);
  check(boldSgr_);
  check(blinkSgr_);
  if (combinedSgr_) {
    auto strip = [](std::string& s) {
      if (!s.empty()) s = *SgrParameters(s);
    };
    for (std::string& s : foregroundSgr_) strip(s);
    for (std::string& s : backgroundSgr_) strip(s);
    strip(boldSgr_);
    strip(blinkSgr_);
  }

  // Erasing leaves blanks in the current background only with bce.
  canErase_ = caps_.backColourErase && !caps_.eraseChars.empty();
  canEraseToEnd_ = caps_.backColourErase && !caps_.clearToEnd.empty();
  lastColumnKeepsRow_ = !caps_.marginsOff.empty() || !caps_.autoMargins || caps_.wrapPending;
  skipCorner_ = !lastColumnKeepsRow_;
}

std::string Writer::Begin() { return caps_.marginsOff; }

std::string Writer::Finish() {
  std::string out = caps_.attributesOff + caps_.marginsOn + caps_.cursorNormal;
  pen_ = Pen{};
  penKnown_ = !caps_.attributesOff.empty();
  return out;
}

std::string Writer::BelowPicture() const {
  return Expand(caps_.cursorAddress, Console::Rows - 1, 0) + "\n";
}

void Writer::Reset() {
  out_ += caps_.attributesOff;
  out_ += caps_.clearScreen;
  pen_ = Pen{};
  penKnown_ = !caps_.attributesOff.empty();
  row_ = column_ = 1;  // clear homes the cursor
  rowKnown_ = columnKnown_ = true;
}

std::string Writer::Notice(std::string_view text) {
  out_.clear();
  Reset();
  out_ += text;
  rowKnown_ = columnKnown_ = false;
  painted_ = false;
  return out_;
}

std::string Writer::Frame(const Console::Screen& screen) {
  out_.clear();
  const bool fresh = !painted_;
  if (fresh) Reset();
  if (const std::optional<Place> tail = BlankTail(screen, fresh)) {
    // The blank rest of the screen with one erase, where that is shorter
    // than erasing it row by row.
    Writer rowByRow = *this;
    rowByRow.PaintRows(screen, fresh, Console::Rows, Console::Columns);
    // Or everything from the first change erased to the tail's blank and
    // what stands on it painted afresh.
    std::optional<Writer> cleared;
    if (const std::optional<Place> first = FirstChange(screen); first && !fresh) {
      cleared.emplace(*this);
      cleared->EraseFrom(*first, screen.At(Console::Columns, Console::Rows));
      cleared->PaintRows(screen, false, Console::Rows, Console::Columns);
    }
    PaintRows(screen, fresh, tail->row, tail->column - 1);
    EraseFrom(*tail, screen.At(tail->column, tail->row));
    if (rowByRow.out_.size() < out_.size()) *this = std::move(rowByRow);
    if (cleared && cleared->out_.size() < out_.size()) *this = std::move(*cleared);
  } else {
    PaintRows(screen, fresh, Console::Rows, Console::Columns);
  }
  MoveTo(screen.row, screen.column);
  if (bell_) out_ += '\a';
  bell_ = false;
  painted_ = true;
  return out_;
}

Writer::Pen Writer::PenFor(const Cell& cell) const {
  Pen pen;
  const bool bright = cell.colour >= 8;
  if (caps_.colours >= 8) {
    const int ansi = DosPalette::PaletteIndexOfDosColour(cell.colour & 7);
    pen.foreground = caps_.colours >= 16 && bright ? ansi + 8 : ansi;
    pen.background = DosPalette::PaletteIndexOfDosColour(cell.background & 7);
    pen.bold = bright && caps_.colours < 16 && !boldSgr_.empty();
  } else {
    pen.bold = bright && !boldSgr_.empty();  // without colours only brightness shows
  }
  pen.blink = cell.blink && !blinkSgr_.empty();
  return pen;
}

std::string Writer::PenChange(const Pen& want) const {
  if (penKnown_ && pen_ == want) return {};
  // Bold and blink are turned off only by resetting everything.
  const bool reset = !penKnown_ || (pen_.bold && !want.bold) || (pen_.blink && !want.blink) ||
                     (pen_.foreground >= 0 && want.foreground < 0) || (pen_.background >= 0 && want.background < 0);
  const Pen from = reset ? Pen{} : pen_;
  const bool bold = want.bold && !from.bold;
  const bool blink = want.blink && !from.blink;
  const bool foreground = want.foreground >= 0 && want.foreground != from.foreground;
  const bool background = want.background >= 0 && want.background != from.background;
  if (combinedSgr_) {
    std::string params = reset ? "0" : "";
    auto add = [&](const std::string& p) {
      if (!params.empty()) params += ';';
      params += p;
    };
    if (bold) add(boldSgr_);
    if (blink) add(blinkSgr_);
    if (foreground) add(foregroundSgr_[static_cast<std::size_t>(want.foreground)]);
    if (background) add(backgroundSgr_[static_cast<std::size_t>(want.background)]);
    return "\x1b[" + params + "m";
  }
  std::string out = reset ? caps_.attributesOff : std::string();
  if (bold) out += boldSgr_;
  if (blink) out += blinkSgr_;
  if (foreground) out += foregroundSgr_[static_cast<std::size_t>(want.foreground)];
  if (background) out += backgroundSgr_[static_cast<std::size_t>(want.background)];
  return out;
}

void Writer::SetPen(const Cell& cell) {
  Pen want = PenFor(cell);
  std::string change = PenChange(want);
  // A blank needs only its background; the rest of the pen may stay. But
  // where the background changes anyway, the blank's own text colour
  // costs a few bytes more now and usually saves an SGR at the text that
  // follows it.
  if (IsBlank(cell) && penKnown_) {
    Pen backgroundOnly = pen_;
    backgroundOnly.background = want.background;
    std::string cheaper = PenChange(backgroundOnly);
    if (cheaper.empty() || change.size() > cheaper.size() + 3) {
      want = backgroundOnly;
      change = std::move(cheaper);
    }
  }
  out_ += change;
  pen_ = want;
  penKnown_ = true;
}

namespace {

// n steps by repeating the one-step string or by the parameterised one,
// whichever is shorter; nothing if the terminal has neither.
std::optional<std::string> Steps(const std::string& one, const std::string& parm, int n) {
  std::optional<std::string> best;
  if (!parm.empty()) best = Expand(parm, n);
  if (!one.empty() && (!best || one.size() * static_cast<std::size_t>(n) < best->size())) {
    std::string s;
    for (int i = 0; i < n; ++i) s += one;
    best = std::move(s);
  }
  return best;
}

}  // namespace

std::size_t Writer::RightCost(int n) const {
  if (n <= 0) return 0;
  const auto steps = Steps(caps_.cursorRight, caps_.parmRight, n);
  return steps ? steps->size() : Expand(caps_.cursorAddress, 0, 0).size();
}

std::string Writer::MoveBytes(int row, int column) const {
  const Position from{row_, column_, rowKnown_, columnKnown_};
  if (from.rowKnown && from.columnKnown && from.row == row && from.column == column) return {};
  std::string best = Expand(caps_.cursorAddress, row - 1, column - 1);
  auto consider = [&](std::optional<std::string> s) {
    if (s && s->size() < best.size()) best = std::move(*s);
  };
  if (!from.rowKnown) return best;

  std::optional<std::string> vertical = std::string();
  if (row < from.row) vertical = Steps(caps_.cursorUp, caps_.parmUp, from.row - row);
  if (row > from.row) vertical = Steps(caps_.cursorDown, caps_.parmDown, row - from.row);
  if (!vertical) return best;
  auto then = [&](std::optional<std::string> horizontal) -> std::optional<std::string> {
    if (!horizontal) return std::nullopt;
    return *vertical + *horizontal;
  };

  if (!caps_.carriageReturn.empty()) {
    const auto horizontal =
        column == 1 ? std::optional<std::string>(std::string()) : Steps(caps_.cursorRight, caps_.parmRight, column - 1);
    if (horizontal) consider(caps_.carriageReturn + *vertical + *horizontal);
  }
  if (!from.columnKnown) return best;
  if (column == from.column) consider(vertical);
  if (column < from.column) consider(then(Steps(caps_.cursorLeft, caps_.parmLeft, from.column - column)));
  if (column > from.column) {
    consider(then(Steps(caps_.cursorRight, caps_.parmRight, column - from.column)));
    // On the same row, writing the cells in between again may be shorter:
    // they are shown already and drawn in the current pen.
    if (row == from.row && column - from.column <= MaxReprint && penKnown_) {
      std::string glyphs;
      bool fits = true;
      for (int c = from.column; c < column && fits; ++c) {
        const Cell& cell = shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
        const Pen pen = PenFor(cell);
        fits = IsBlank(cell) ? pen.background == pen_.background : pen == pen_;
        glyphs += Codepage::ToUtf8(static_cast<unsigned char>(cell.glyph));
      }
      if (fits) consider(glyphs);
    }
  }
  return best;
}

void Writer::MoveTo(int row, int column) {
  out_ += MoveBytes(row, column);
  row_ = row;
  column_ = column;
  rowKnown_ = columnKnown_ = true;
}

void Writer::Put(const Cell& cell, int row, int column) {
  out_ += Codepage::ToUtf8(static_cast<unsigned char>(cell.glyph));
  shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = cell;
  if (column < Console::Columns) {
    column_ = column + 1;
    return;
  }
  // Past the last column the cursor is at 80 or 81 depending on the
  // terminal's width and margins: only a carriage return or an absolute
  // move is safe.
  columnKnown_ = false;
  rowKnown_ = lastColumnKeepsRow_;
}

// Rows 1 to lastRow, the last of them up to lastColumn.
void Writer::PaintRows(const Console::Screen& screen, bool fresh, int lastRow, int lastColumn) {
  for (int row = 1; row < lastRow; ++row) PaintRow(screen, row, fresh);
  if (lastColumn >= 1) PaintRow(screen, lastRow, fresh, lastColumn);
}

// Where the run of blanks of one background that ends the screen starts,
// if erasing to the end could paint it and some of it has changed.
std::optional<Writer::Place> Writer::BlankTail(const Console::Screen& screen, bool fresh) const {
  if (!canEraseToEnd_) return std::nullopt;
  const Cell& corner = screen.At(Console::Columns, Console::Rows);
  if (!IsBlank(corner)) return std::nullopt;
  int index = Console::Rows * Console::Columns;  // cells counted from 0, row by row
  bool changed = false;
  while (index > 0) {
    const int row = (index - 1) / Console::Columns + 1, column = (index - 1) % Console::Columns + 1;
    const Cell& cell = screen.At(column, row);
    if (!IsBlank(cell) || cell.background != corner.background) break;
    changed = changed || fresh ||
              !Same(shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)], cell);
    --index;
  }
  if (!changed) return std::nullopt;
  return Place{index / Console::Columns + 1, index % Console::Columns + 1};
}

// The first cell, row by row, that differs from what the terminal shows.
std::optional<Writer::Place> Writer::FirstChange(const Console::Screen& screen) const {
  for (int row = 1; row <= Console::Rows; ++row) {
    if (const int column = NextChange(screen, row, 1, false); column != 0) return Place{row, column};
  }
  return std::nullopt;
}

// Erases from `from` to the end in blank's background; the terminal then
// shows blanks there.
void Writer::EraseFrom(Place from, const Cell& blank) {
  MoveTo(from.row, from.column);
  SetPen(blank);
  out_ += caps_.clearToEnd;
  for (int row = from.row; row <= Console::Rows; ++row) {
    for (int column = row == from.row ? from.column : 1; column <= Console::Columns; ++column) {
      shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = blank;
    }
  }
}

// The first cell from `from` on this row up to lastColumn that must be
// painted, 0 if none.
int Writer::NextChange(const Console::Screen& screen, int row, int from, bool fresh, int lastColumn) const {
  for (int c = from; c <= lastColumn; ++c) {
    if (fresh || !Same(shown_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)], screen.At(c, row)))
      return c;
  }
  return 0;
}

void Writer::PaintRow(const Console::Screen& screen, int row, bool fresh, int lastColumn) {
  auto& shownRow = shown_[static_cast<std::size_t>(row - 1)];
  for (int c = NextChange(screen, row, 1, fresh, lastColumn); c != 0; c = NextChange(screen, row, c, fresh, lastColumn)) {
    const Cell& want = screen.At(c, row);
    if (skipCorner_ && row == Console::Rows && c == Console::Columns) {
      shownRow[Console::Columns - 1] = want;
      break;
    }
    if (canErase_ && IsBlank(want)) {
      // The run of blanks on this background from here; blanks already
      // shown may join it, as erasing them again changes nothing.
      int last = c;
      for (int k = c + 1; k <= lastColumn; ++k) {
        const Cell& cell = screen.At(k, row);
        if (!IsBlank(cell) || cell.background != want.background) break;
        if (fresh || !Same(shownRow[static_cast<std::size_t>(k - 1)], cell)) last = k;
      }
      const int n = last - c + 1;
      const std::string erase = Expand(caps_.eraseChars, n);
      // Erasing leaves the cursor at the run's start, spaces leave it past
      // the end: count the move on to the next change either way.
      std::size_t echCost = erase.size(), spaceCost = static_cast<std::size_t>(n);
      if (const int next = NextChange(screen, row, last + 1, fresh, lastColumn); next != 0) {
        echCost += RightCost(next - c);
        spaceCost += RightCost(next - last - 1);
      }
      if (echCost < spaceCost) {
        MoveTo(row, c);
        SetPen(want);
        out_ += erase;
        for (int k = c; k <= last; ++k) shownRow[static_cast<std::size_t>(k - 1)] = screen.At(k, row);
        c = last + 1;
        continue;
      }
    }
    MoveTo(row, c);
    SetPen(want);
    Put(want, row, c);
    ++c;
  }
}

}  // namespace ScreenWriter
