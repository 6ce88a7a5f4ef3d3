#include "rip/rip_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <utility>

namespace RipCanvas {

const std::array<FillPattern, 12> FillPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // background
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleaving lines
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
}};

namespace {

// Whole rows are filled or moved at memory speed, some 16 times faster a
// pixel than pixels set one by one; they are counted so.
std::uint64_t RowWork(int width, int height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) / 16 + 1;
}

std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x); }

// The angle of a point seen from an ellipse's centre, in degrees 0 … 360,
// measured on the circle the ellipse is squeezed from (y grows downwards).
double AngleOf(int dx, int dy, int xRadius, int yRadius) {
  const double ux = xRadius > 0 ? static_cast<double>(dx) / xRadius : 0.0;
  const double uy = yRadius > 0 ? static_cast<double>(-dy) / yRadius : 0.0;
  double degrees = std::atan2(uy, ux) * 180.0 / std::numbers::pi;
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

// Whether an angle lies on the counter-clockwise way from start to end.
bool OnArc(double angle, int start, int end) {
  if (end - start >= 360) return true;
  const double s = start % 360;
  const double e = end % 360;
  if (s <= e) return angle >= s - 0.5 && angle <= e + 0.5;
  return angle >= s - 0.5 || angle <= e + 0.5;
}

}  // namespace

std::uint8_t Canvas::At(int x, int y) const {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return 0;
  return pixels_[Index(x, y)];
}

void Canvas::Put(int x, int y, std::uint8_t value) {
  ++work_;
  if (x < 0 || x >= Width || y < 0 || y >= Height) return;
  pixels_[Index(x, y)] = value & 0x0F;
}

void Canvas::ClearRect(Rect rect, std::uint8_t value) {
  const int x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1, Width - 1);
  const int y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1, Height - 1);
  if (x0 > x1 || y0 > y1) return;
  for (int y = y0; y <= y1; ++y) {
    const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(x0, y));
    std::fill(row, row + (x1 - x0 + 1), static_cast<std::uint8_t>(value & 0x0F));
  }
  Charge(RowWork(x1 - x0 + 1, y1 - y0 + 1));
}

void Canvas::ScrollUp(Rect rect, int rows, std::uint8_t value) {
  const int x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1, Width - 1);
  const int y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1, Height - 1);
  if (x0 > x1 || y0 > y1) return;
  for (int y = y0; y + rows <= y1; ++y) {
    const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(Index(x0, y + rows));
    std::copy(from, from + (x1 - x0 + 1), pixels_.begin() + static_cast<std::ptrdiff_t>(Index(x0, y)));
  }
  ClearRect({x0, std::max(y0, y1 - rows + 1), x1, y1}, value);
  Charge(RowWork(x1 - x0 + 1, y1 - y0 + 1));
}

void Canvas::Pixel(int x, int y, std::uint8_t value, bool inWriteMode) {
  ++work_;
  if (!viewportOn) return;
  const int sx = viewport.x0 + x, sy = viewport.y0 + y;
  if (!viewport.Contains(sx, sy)) return;
  std::uint8_t& pixel = pixels_[Index(sx, sy)];
  pixel = inWriteMode && writeMode == WriteMode::Xor ? (pixel ^ value) & 0x0F : value & 0x0F;
}

void Canvas::FillPixel(int x, int y) {
  const int sx = viewport.x0 + x, sy = viewport.y0 + y;
  const bool lit = (fillPattern[static_cast<std::size_t>(sy & 7)] & (0x80 >> (sx & 7))) != 0;
  Pixel(x, y, lit ? fillColour : 0, false);
}

void Canvas::LinePixel(int x, int y) { Pixel(x, y, colour, true); }

// Bresenham's walk, both end points drawn, the minor step taken on a tie:
// a line that runs more across than down goes from its first point to its
// second, a steeper one from its top down. Those are the pixels the
// terminal's graphics library lights, measured on real RIP art, so that a
// fill meets the same borders. A thick line is the walk
// three times, beside itself across its minor direction.
void Canvas::Line(Point from, Point to) {
  const bool wide = thickness >= 3;
  const bool mostlyAcross = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
  if (!mostlyAcross && from.y > to.y) std::swap(from, to);
  const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  const int major = mostlyAcross ? dx : dy, minor = mostlyAcross ? dy : dx;
  int error = 2 * minor - major;
  int x = from.x, y = from.y;
  for (int step = 0; step <= major; ++step) {
    if (linePattern & (0x8000 >> (step % 16))) {
      LinePixel(x, y);
      if (wide) {
        if (mostlyAcross) {
          LinePixel(x, y - 1);
          LinePixel(x, y + 1);
        } else {
          LinePixel(x - 1, y);
          LinePixel(x + 1, y);
        }
      }
    }
    if (error >= 0) {
      (mostlyAcross ? y : x) += mostlyAcross ? sy : sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    (mostlyAcross ? x : y) += mostlyAcross ? sx : sy;
  }
}

void Canvas::Rectangle(Point a, Point b) {
  Line({a.x, a.y}, {b.x, a.y});
  Line({b.x, a.y}, {b.x, b.y});
  Line({b.x, b.y}, {a.x, b.y});
  Line({a.x, b.y}, {a.x, a.y});
}

void Canvas::Bar(Point a, Point b) {
  if (!viewportOn) return;
  // Only the part inside the viewport is walked.
  const int x0 = std::max(std::min(a.x, b.x), 0), x1 = std::min(std::max(a.x, b.x), viewport.x1 - viewport.x0);
  const int y0 = std::max(std::min(a.y, b.y), 0), y1 = std::min(std::max(a.y, b.y), viewport.y1 - viewport.y0);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) FillPixel(x, y);
}

Point Canvas::OnEllipse(Point centre, int xRadius, int yRadius, int degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  return {centre.x + static_cast<int>(std::lround(xRadius * std::cos(radians))),
          centre.y - static_cast<int>(std::lround(yRadius * std::sin(radians)))};
}

void Canvas::Arc(Point centre, int xRadius, int yRadius, int start, int end) {
  if (start == end) return;
  const bool whole = end - start >= 360 || (start % 360 == 0 && end % 360 == 0);
  const int half = thickness >= 3 ? 1 : 0;
  bool flat = true;  // the walk's first part, where the curve runs more across than down
  auto plot = [&](int dx, int dy) {
    if (!whole && !OnArc(AngleOf(dx, dy, xRadius, yRadius), start, end)) return;
    for (int o = -half; o <= half; ++o)
      Pixel(centre.x + dx + (flat ? 0 : o), centre.y + dy + (flat ? o : 0), colour, false);
  };
  auto four = [&](int dx, int dy) {
    plot(dx, dy);
    if (dx != 0) plot(-dx, dy);
    if (dy != 0) plot(dx, -dy);
    if (dx != 0 && dy != 0) plot(-dx, -dy);
  };
  // The midpoint ellipse walk, in 64-bit: radii squared reach 2^21.
  const std::int64_t a = xRadius, b = yRadius;
  const std::int64_t a2 = a * a, b2 = b * b;
  std::int64_t x = 0, y = b;
  std::int64_t px = 0, py = 2 * a2 * y;
  std::int64_t p = b2 - a2 * b + a2 / 4;
  while (px < py) {
    four(static_cast<int>(x), static_cast<int>(y));
    ++x;
    px += 2 * b2;
    if (p < 0) {
      p += b2 + px;
    } else {
      --y;
      py -= 2 * a2;
      p += b2 + px - py;
    }
  }
  flat = false;
  p = b2 * (2 * x + 1) * (2 * x + 1) / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
  while (y >= 0) {
    four(static_cast<int>(x), static_cast<int>(y));
    --y;
    py -= 2 * a2;
    if (p > 0) {
      p += a2 - py;
    } else {
      ++x;
      px += 2 * b2;
      p += a2 - py + px;
    }
  }
}

void Canvas::FillEllipse(Point centre, int xRadius, int yRadius) {
  if (!viewportOn) return;
  const int top = std::max(-yRadius, -centre.y);
  const int bottom = std::min(yRadius, viewport.y1 - viewport.y0 - centre.y);
  for (int dy = top; dy <= bottom; ++dy) {
    const double v = yRadius > 0 ? static_cast<double>(dy) / yRadius : 0.0;
    const int span = static_cast<int>(std::floor(xRadius * std::sqrt(std::max(0.0, 1.0 - v * v)) + 0.5));
    const int x0 = std::max(centre.x - span, 0);
    const int x1 = std::min(centre.x + span, viewport.x1 - viewport.x0);
    for (int x = x0; x <= x1; ++x) FillPixel(x, centre.y + dy);
  }
}

void Canvas::FillPolygon(const std::vector<Point>& points) {
  if (!viewportOn || points.size() < 2) return;
  int top = points[0].y, bottom = points[0].y;
  for (const Point& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, viewport.y1 - viewport.y0);
  const int right = viewport.x1 - viewport.x0;
  std::vector<int> crossings;
  for (int y = top; y <= bottom; ++y) {
    crossings.clear();
    // Each row crosses the edges on its own line. An edge is walked from
    // its top end down, its crossing cut to a whole pixel toward that
    // end, as the terminal's integer walk of the edge cuts it; a span runs
    // between two crossings, both taken.
    for (std::size_t i = 0; i < points.size(); ++i) {
      Point a = points[i], b = points[(i + 1) % points.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      if (a.y > b.y) std::swap(a, b);
      const std::int64_t along = static_cast<std::int64_t>(y - a.y) * (b.x - a.x) / (b.y - a.y);
      crossings.push_back(a.x + static_cast<int>(along));
    }
    Charge(points.size());
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int x0 = std::max(crossings[i], 0);
      const int x1 = std::min(crossings[i + 1], right);
      for (int x = x0; x <= x1; ++x) FillPixel(x, y);
    }
  }
}

void Canvas::PieSlice(Point centre, int xRadius, int yRadius, int start, int end) {
  if (start == end) return;
  const bool whole = end - start >= 360;
  int span = whole ? 360 : ((end % 360) - (start % 360) + 360) % 360;
  if (span == 0) span = 360;
  std::vector<Point> outline;
  if (span < 360) outline.push_back(centre);
  for (int step = 0; step <= span; ++step) outline.push_back(OnEllipse(centre, xRadius, yRadius, start + step));
  FillPolygon(outline);
  Arc(centre, xRadius, yRadius, start, start + span);
  if (span < 360) {
    const std::uint16_t pattern = linePattern;
    const WriteMode mode = writeMode;
    linePattern = 0xFFFF;  // the radii are always solid, and copied
    writeMode = WriteMode::Copy;
    Line(centre, OnEllipse(centre, xRadius, yRadius, start));
    Line(centre, OnEllipse(centre, xRadius, yRadius, start + span));
    linePattern = pattern;
    writeMode = mode;
  }
}

void Canvas::FloodFill(Point seed, std::uint8_t border) {
  if (!viewportOn) return;
  const int w = viewport.x1 - viewport.x0 + 1, h = viewport.y1 - viewport.y0 + 1;
  if (seed.x < 0 || seed.y < 0 || seed.x >= w || seed.y >= h) return;
  // A solid fill also stops at pixels already in its own colour, as the
  // terminal's does: it cannot tell them from pixels it has just painted.
  // Art leans on it: a fill seeded beside an area filled in its colour
  // earlier leaves what lies beyond that area alone.
  const bool solid = fillPattern == FillPatterns[1];
  auto open = [&](int x, int y) {
    const std::uint8_t v = At(viewport.x0 + x, viewport.y0 + y);
    return v != border && !(solid && v == fillColour);
  };
  if (!open(seed.x, seed.y)) return;
  // The area is found first, as runs of each row between border pixels,
  // and painted after: the pattern it paints, whatever its colours, cannot
  // change where the fill goes. A run is taken whole, so a row's runs never
  // overlap and one pixel of a run tells whether it was taken.
  struct Run {
    int left, right;
  };
  std::vector<std::vector<Run>> rows(static_cast<std::size_t>(h));
  auto taken = [&](int x, int y) {
    const std::vector<Run>& runs = rows[static_cast<std::size_t>(y)];
    const auto after = std::upper_bound(runs.begin(), runs.end(), x, [](int v, const Run& r) { return v < r.left; });
    return after != runs.begin() && std::prev(after)->right >= x;
  };
  std::vector<Point> seeds{seed};
  while (!seeds.empty()) {
    const Point p = seeds.back();
    seeds.pop_back();
    if (taken(p.x, p.y)) continue;
    int left = p.x, right = p.x;
    while (left > 0 && open(left - 1, p.y)) --left;
    while (right < w - 1 && open(right + 1, p.y)) ++right;
    std::vector<Run>& runs = rows[static_cast<std::size_t>(p.y)];
    runs.insert(std::upper_bound(runs.begin(), runs.end(), left, [](int v, const Run& r) { return v < r.left; }),
                Run{left, right});
    Charge(static_cast<std::uint64_t>(right - left + 1));
    for (int y : {p.y - 1, p.y + 1}) {
      if (y < 0 || y >= h) continue;
      for (int x = left; x <= right; ++x) {
        if (!open(x, y)) continue;
        if (!taken(x, y)) seeds.push_back({x, y});
        while (x < right && open(x + 1, y)) ++x;  // one seed a run
      }
      Charge(static_cast<std::uint64_t>(right - left + 1) / 4 + 1);
    }
  }
  for (int y = 0; y < h; ++y)
    for (const Run& run : rows[static_cast<std::size_t>(y)])
      for (int x = run.left; x <= run.right; ++x) FillPixel(x, y);
}

}  // namespace RipCanvas
