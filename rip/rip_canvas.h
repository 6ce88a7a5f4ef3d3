// The 640 × 350 screen of palette indices and the drawing state the
// RIPscrip primitives share: the graphics viewport (every primitive is
// placed relative to its corner and clipped at its edges), the write mode,
// the drawing colour, the line pattern and thickness, the fill pattern and
// its colour. Nothing is allocated by a coordinate: shapes are walked and
// each pixel is clipped, so a number of any size costs no memory.
//
// Every pixel visited counts as work. A screen (from one reset of the
// windows to the next) that runs past WorkBudget is not drawn further, and
// a file whose screens together run past FileWorkBudget skips on to its
// newest, so a hostile file ends in bounded time and an appended one still
// shows the screen callers see.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace RipCanvas {

inline constexpr int Width = 640;
inline constexpr int Height = 350;
inline constexpr std::uint64_t WorkBudget = std::uint64_t{1} << 26;
inline constexpr std::uint64_t FileWorkBudget = WorkBudget * 4;

// Inclusive corners in screen pixels.
struct Rect {
  int x0 = 0, y0 = 0, x1 = Width - 1, y1 = Height - 1;
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct Point {
  int x, y;
};

enum class WriteMode { Copy, Xor };

// Line patterns: the most significant bit toward the line's start.
inline constexpr std::array<std::uint16_t, 4> LinePatterns = {0xFFFF, 0x3333, 0x1E3F, 0x1F1F};

// The twelve fill patterns, eight rows each, bit 7 the leftmost pixel.
using FillPattern = std::array<std::uint8_t, 8>;
extern const std::array<FillPattern, 12> FillPatterns;

class Canvas {
 public:
  explicit Canvas(std::vector<std::uint8_t>& pixels) : pixels_(pixels) {}

  // The drawing state.
  Rect viewport;
  bool viewportOn = true;
  WriteMode writeMode = WriteMode::Copy;
  std::uint8_t colour = 15;
  std::uint16_t linePattern = 0xFFFF;
  int thickness = 1;
  FillPattern fillPattern = FillPatterns[1];
  std::uint8_t fillColour = 15;

  bool Exhausted() const { return work_ > WorkBudget; }
  bool FileExhausted() const { return fileWork_ + work_ > FileWorkBudget; }
  void Charge(std::uint64_t units) { work_ += units; }
  // A new screen starts with the whole budget.
  void NewScreen() {
    fileWork_ += work_;
    work_ = 0;
  }

  // Screen pixels, outside any viewport.
  std::uint8_t At(int x, int y) const;
  void Put(int x, int y, std::uint8_t colour);
  void ClearRect(Rect rect, std::uint8_t colour);
  // Moves the rows y0+1 … y1 of the columns x0 … x1 up by one text row of
  // `rows` pixels, and blanks what they leave.
  void ScrollUp(Rect rect, int rows, std::uint8_t colour);

  // Viewport pixels: (x, y) from the viewport's corner, clipped at its edges.
  void Pixel(int x, int y, std::uint8_t colour, bool inWriteMode);
  // The fill pattern's pixel at a viewport point: fill colour or colour 0.
  void FillPixel(int x, int y);

  // The primitives, in viewport coordinates.
  void Line(Point from, Point to);  // colour, pattern, thickness, write mode
  void Rectangle(Point a, Point b);
  void Bar(Point a, Point b);  // fill pattern, no border
  // An elliptical arc counter-clockwise from `start` to `end` degrees (0 at
  // three o'clock), in the drawing colour and thickness; equal angles draw
  // nothing, a span of 360 or more the whole ellipse.
  void Arc(Point centre, int xRadius, int yRadius, int start, int end);
  void FillEllipse(Point centre, int xRadius, int yRadius);
  // A slice: filled, then outlined by its arc and the two radii.
  void PieSlice(Point centre, int xRadius, int yRadius, int start, int end);
  // Even-odd filling of the area inside the points, no outline.
  void FillPolygon(const std::vector<Point>& points);
  // Every pixel 4-connected to the seed that is not `border` takes the fill
  // pattern; the viewport bounds it.
  void FloodFill(Point seed, std::uint8_t border);

  // The point on an ellipse at a angle in degrees.
  static Point OnEllipse(Point centre, int xRadius, int yRadius, int degrees);

 private:
  void LinePixel(int x, int y);

  std::vector<std::uint8_t>& pixels_;
  std::uint64_t work_ = 0;
  std::uint64_t fileWork_ = 0;
};

}  // namespace RipCanvas
