// The text window: where a RIPscrip terminal shows every byte that is not
// a command, as an ANSI terminal would, inside a rectangle of character
// cells of one of five sizes. Text takes the ANSI colours (ESC [ … m), the
// cursor moves with CR, LF, backspace, tab and the ANSI cursor sequences, a
// form feed clears the window; the window wraps and scrolls if its wrap
// flag says so. The lead-in and closing bytes of a board's screen files
// are taken and not drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_parser.h"
#include "rip/rip_canvas.h"
#include "rip/rip_picture.h"

namespace RipTextWindow {

// A window's corners in cells, its wrap flag and its cell size (0 … 4).
struct Frame {
  int x0 = 0, y0 = 0, x1 = 79, y1 = 42;
  bool wrap = true;
  int size = 0;
  bool operator==(const Frame&) const = default;
};

class TextWindow {
 public:
  // texts: where the characters it shows are noted (RipShownText).
  TextWindow(RipCanvas::Canvas& canvas, std::vector<Rip::Text>& texts) : canvas_(canvas), texts_(texts) {}

  // A new window, its corners kept within the size's grid; false when they
  // had to be moved. The cursor goes home unless only the wrap flag changed.
  bool Define(Frame frame);
  // The whole screen in 8 × 8 cells, wrapping, cursor home.
  void Reset();
  void Erase();
  void EraseToEndOfLine();
  void GoTo(int column, int row);
  void Home() { GoTo(0, 0); }
  void Feed(std::string_view bytes);

  const Frame& frame() const { return frame_; }
  int column() const { return column_; }
  int row() const { return row_; }

 private:
  bool Visible() const { return visible_; }
  int Columns() const { return frame_.x1 - frame_.x0 + 1; }
  int Rows() const { return frame_.y1 - frame_.y0 + 1; }
  RipCanvas::Rect Pixels() const;
  void Print(unsigned char byte);
  void NewLine();
  void Control(unsigned char byte);
  void Take(unsigned char byte);
  void Sequence(std::string_view parameters, char final);

  RipCanvas::Canvas& canvas_;
  std::vector<Rip::Text>& texts_;
  Frame frame_;
  bool visible_ = true;
  int column_ = 0, row_ = 0;
  int savedColumn_ = 0, savedRow_ = 0;
  // RIPscrip's own ESC [ … ! sequences end at the "!".
  static constexpr Ansi::Grammar Grammar{0, 64, '!'};
  Ansi::Parser parser_{Grammar};
  Ansi::Rendition rendition_;
};

}  // namespace RipTextWindow
