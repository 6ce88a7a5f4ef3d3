#include "rip/rip_text_window.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/dos_palette.h"
#include "platform/pc_font.h"
#include "rip/rip_shown_text.h"

namespace RipTextWindow {

namespace {

// The five cell sizes: cell width and height, the grid, the PC font drawn
// in it (cut to 7 columns, or each column doubled for 16).
struct CellSize {
  int width, height, columns, rows;
  PcFont::Font (*font)();
};
constexpr std::array<CellSize, 5> CellSizes = {{
    {8, 8, 80, 43, PcFont::Cga},
    {7, 8, 91, 43, PcFont::Cga},
    {8, 14, 80, 25, PcFont::Ega},
    {7, 14, 91, 25, PcFont::Ega},
    {16, 14, 40, 25, PcFont::Ega},
}};

const CellSize& CellOf(int size) { return CellSizes[static_cast<std::size_t>(std::clamp(size, 0, 4))]; }

int Given(const std::vector<int>& numbers, std::size_t index, int otherwise) {
  return index < numbers.size() && numbers[index] >= 0 ? numbers[index] : otherwise;
}

}  // namespace

bool TextWindow::Define(Frame frame) {
  if (frame.x0 == 0 && frame.y0 == 0 && frame.x1 == 0 && frame.y1 == 0) {
    visible_ = false;  // the window switched off: text is dropped
    frame_ = frame;
    return true;
  }
  const CellSize& cell = CellOf(frame.size);
  Frame kept = frame;
  kept.size = std::clamp(frame.size, 0, 4);
  kept.x0 = std::clamp(frame.x0, 0, cell.columns - 1);
  kept.x1 = std::clamp(frame.x1, kept.x0, cell.columns - 1);
  kept.y0 = std::clamp(frame.y0, 0, cell.rows - 1);
  kept.y1 = std::clamp(frame.y1, kept.y0, cell.rows - 1);
  Frame withoutWrap = kept;
  withoutWrap.wrap = frame_.wrap;
  const bool same = visible_ && withoutWrap == frame_;
  frame_ = kept;
  visible_ = true;
  if (!same) GoTo(0, 0);
  return kept == frame;
}

void TextWindow::Reset() {
  visible_ = true;
  frame_ = Frame{};
  column_ = row_ = 0;
  rendition_ = {};
  parser_ = Ansi::Parser(Grammar);
}

RipCanvas::Rect TextWindow::Pixels() const {
  const CellSize& cell = CellOf(frame_.size);
  return {frame_.x0 * cell.width, frame_.y0 * cell.height, (frame_.x1 + 1) * cell.width - 1,
          (frame_.y1 + 1) * cell.height - 1};
}

void TextWindow::Erase() {
  if (!Visible()) return;
  canvas_.ClearRect(Pixels(), 0);
  GoTo(0, 0);
}

void TextWindow::EraseToEndOfLine() {
  if (!Visible()) return;
  const CellSize& cell = CellOf(frame_.size);
  const RipCanvas::Rect all = Pixels();
  const int top = all.y0 + row_ * cell.height;
  canvas_.ClearRect({all.x0 + std::min(column_, Columns()) * cell.width, top, all.x1, top + cell.height - 1}, 0);
}

void TextWindow::GoTo(int column, int row) {
  column_ = std::clamp(column, 0, Columns() - 1);
  row_ = std::clamp(row, 0, Rows() - 1);
}

void TextWindow::NewLine() {
  if (row_ < Rows() - 1) {
    ++row_;
    return;
  }
  if (!frame_.wrap) return;
  canvas_.ScrollUp(Pixels(), CellOf(frame_.size).height, 0);
  // The texts the scroll moves are looked through, which costs work too.
  canvas_.Charge(texts_.size());
  RipShownText::ScrollUp(texts_, Pixels(), CellOf(frame_.size).height);
}

void TextWindow::Print(unsigned char byte) {
  if (column_ >= Columns()) {
    if (!frame_.wrap) return;  // cut at the right margin
    column_ = 0;
    NewLine();
  }
  const CellSize& cell = CellOf(frame_.size);
  const PcFont::Font font = cell.font();
  // The palette's first 16 are the DOS colours.
  const std::uint8_t foreground = rendition_.DosForeground();
  const std::uint8_t background = rendition_.DosBackground();
  const int left = (frame_.x0 + column_) * cell.width;
  const int top = (frame_.y0 + row_) * cell.height;
  const int stretch = cell.width / 8 > 1 ? 2 : 1;
  for (int y = 0; y < cell.height; ++y) {
    for (int x = 0; x < cell.width; ++x) {
      const bool lit = font.Lit(byte, std::min(x / stretch, font.width - 1), std::min(y, font.height - 1));
      canvas_.Put(left + x, top + y, lit ? foreground : background);
    }
  }
  RipShownText::WindowCell(texts_, {left, top, left + cell.width - 1, top + cell.height - 1}, byte, foreground,
                           background);
  ++column_;
}

void TextWindow::Control(unsigned char byte) {
  switch (byte) {
    case '\r':
      column_ = 0;
      break;
    case '\n':
      NewLine();
      break;
    case '\f':
      Erase();
      break;
    case '\b':
      if (column_ > 0) column_ = std::min(column_, Columns()) - 1;
      break;
    case '\t':
      column_ = std::min((column_ / 8 + 1) * 8, Columns() - 1);
      break;
    default:
      break;  // the lead-in, the closing byte, bell and the rest show nothing
  }
}

void TextWindow::Sequence(std::string_view parameters, char final) {
  std::vector<int> n;
  // A private mode's sequence (ESC [ ? …), or parameters that are no
  // numbers, change nothing a picture shows.
  if (!Ansi::Numbers(parameters, n)) return;
  switch (final) {
    case 'm':
      rendition_.Apply(n);
      break;
    case 'H':
    case 'f':
      GoTo(Given(n, 1, 1) - 1, Given(n, 0, 1) - 1);
      break;
    case 'A':
      GoTo(column_, row_ - std::max(Given(n, 0, 1), 1));
      break;
    case 'B':
      GoTo(column_, row_ + std::max(Given(n, 0, 1), 1));
      break;
    case 'C':
      GoTo(column_ + std::max(Given(n, 0, 1), 1), row_);
      break;
    case 'D':
      GoTo(std::min(column_, Columns()) - std::max(Given(n, 0, 1), 1), row_);
      break;
    case 'J':
      if (Given(n, 0, 0) == 2) Erase();
      break;
    case 'K':
      if (Given(n, 0, 0) == 0) EraseToEndOfLine();
      break;
    case 's':
      savedColumn_ = column_;
      savedRow_ = row_;
      break;
    case 'u':
      GoTo(savedColumn_, savedRow_);
      break;
    default:
      break;  // other sequences change nothing a picture shows
  }
}

void TextWindow::Feed(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    if (canvas_.Exhausted()) return;
    canvas_.Charge(1);
    Take(byte);
  }
}

void TextWindow::Take(unsigned char byte) {
  const Ansi::Step step = parser_.Take(byte);
  switch (step.kind) {
    case Ansi::Step::Kind::Within:
      return;
    case Ansi::Step::Kind::Sequence:
      if (Visible()) Sequence(step.parameters, step.final);
      return;
    case Ansi::Step::Kind::Broken:
      // An Escape without its [ takes the byte after it along; a sequence
      // broken off by another byte lets that byte count.
      if (step.held.size() > 1) Take(byte);
      return;
    case Ansi::Step::Kind::Text:
      break;
  }
  if (byte < 0x20) {
    if (Visible()) Control(byte);
  } else if (Visible()) {
    Print(byte);
  }
}

}  // namespace RipTextWindow
