// The level-0 commands: windows, colours and the palette, line and fill
// styles, the drawing primitives, flood fill and graphics text.
#include <algorithm>
#include <array>
#include <cmath>

#include "rip/rip_command.h"
#include "rip/rip_palette.h"
#include "rip/rip_parser.h"

namespace RipCommand {

std::vector<RipCanvas::Point> Points(std::string_view text, int count, bool& complete) {
  std::vector<RipCanvas::Point> points;
  complete = true;
  for (int i = 0; i < count; ++i) {
    if (text.size() < 4) {
      complete = false;
      break;
    }
    const auto x = RipParser::MegaNum(text.substr(0, 2));
    const auto y = RipParser::MegaNum(text.substr(2, 2));
    if (!x || !y) {
      complete = false;
      break;
    }
    points.push_back({*x, *y});
    text.remove_prefix(4);
  }
  return points;
}

int Squeezed(int radius) {
  return static_cast<int>(static_cast<std::int64_t>(radius) * AspectX / AspectY);
}

}  // namespace RipCommand

namespace RipLevel0Commands {

namespace {

using RipCanvas::Point;
using RipCommand::Arguments;
using RipScene::Scene;

int N(const Arguments& a, std::size_t i) { return a.numbers[i]; }
Point At(const Arguments& a, std::size_t i) { return {a.numbers[i], a.numbers[i + 1]}; }

std::uint8_t Colour(Scene& scene, int value) {
  if (value > 15) scene.Problem("a colour beyond 15 (taken as its low four bits)");
  return static_cast<std::uint8_t>(value & 0x0F);
}

void TextWindow(Scene& s, const Arguments& a) {
  if (N(a, 4) > 1 || N(a, 5) > 4) s.Problem("|w text window with a wrap flag beyond 1 or a size beyond 4");
  if (!s.window.Define({N(a, 0), N(a, 1), N(a, 2), N(a, 3), N(a, 4) != 0, N(a, 5)}))
    s.Problem("|w text window beyond the grid of its cell size (kept inside it)");
}

void Viewport(Scene& s, const Arguments& a) {
  RipCanvas::Canvas& c = s.canvas;
  if (N(a, 0) == 0 && N(a, 1) == 0 && N(a, 2) == 0 && N(a, 3) == 0) {
    c.viewportOn = false;
    return;
  }
  if (N(a, 0) >= N(a, 2) || N(a, 1) >= N(a, 3) || N(a, 0) >= RipCanvas::Width || N(a, 1) >= RipCanvas::Height) {
    s.Problem("|v viewport whose corners are not upper left, lower right on the screen (ignored)");
    return;
  }
  c.viewport = {N(a, 0), N(a, 1), std::min(N(a, 2), RipCanvas::Width - 1), std::min(N(a, 3), RipCanvas::Height - 1)};
  c.viewportOn = true;
}

void ResetWindows(Scene& s, const Arguments&) {
  s.canvas.ClearRect({}, 0);
  s.canvas.viewport = {};
  s.canvas.viewportOn = true;
  s.window.Reset();
  s.palette = RipPalette::DefaultEntries;
  s.picture.mouseRegions.clear();
  s.clipboard = {};
}

void EraseWindow(Scene& s, const Arguments&) { s.window.Erase(); }

void EraseView(Scene& s, const Arguments&) {
  if (s.canvas.viewportOn) s.canvas.ClearRect(s.canvas.viewport, 0);
}

void GotoXy(Scene& s, const Arguments& a) { s.window.GoTo(N(a, 0), N(a, 1)); }
void Home(Scene& s, const Arguments&) { s.window.Home(); }
void EraseEol(Scene& s, const Arguments&) { s.window.EraseToEndOfLine(); }
void SetColour(Scene& s, const Arguments& a) { s.canvas.colour = Colour(s, N(a, 0)); }

std::uint8_t MasterEntry(Scene& s, int value) {
  if (value >= RipPalette::MasterColours) s.Problem("a palette entry beyond the 64 EGA colours (taken modulo 64)");
  return static_cast<std::uint8_t>(value % RipPalette::MasterColours);
}

void SetPalette(Scene& s, const Arguments& a) {
  for (std::size_t i = 0; i < s.palette.size(); ++i) s.palette[i] = MasterEntry(s, N(a, i));
}

void OnePalette(Scene& s, const Arguments& a) {
  s.palette[Colour(s, N(a, 0))] = MasterEntry(s, N(a, 1));
}

void WriteMode(Scene& s, const Arguments& a) {
  if (N(a, 0) > 1) s.Problem("|W write mode beyond 1 (taken as copy)");
  s.canvas.writeMode = N(a, 0) == 1 ? RipCanvas::WriteMode::Xor : RipCanvas::WriteMode::Copy;
}

void Move(Scene& s, const Arguments& a) { s.position = At(a, 0); }
void Text(Scene& s, const Arguments& a) { s.position = s.DrawText(s.font, s.position, a.rest); }

void TextXy(Scene& s, const Arguments& a) {
  s.position = s.DrawText(s.font, At(a, 0), a.rest);
}

void FontStyle(Scene& s, const Arguments& a) {
  if (N(a, 0) > RipText::LastFont) s.Problem("|Y font beyond 10 (the 8 x 8 font drawn instead)");
  if (N(a, 1) > 1) s.Problem("|Y direction beyond 1 (drawn upwards)");
  if (N(a, 2) < 1 || N(a, 2) > 10) s.Problem("|Y size outside 1 to 10 (the nearest drawn)");
  s.font.font = N(a, 0) > RipText::LastFont ? RipText::BitmapFont : N(a, 0);
  s.font.upwards = N(a, 1) != 0;
  s.font.size = std::clamp(N(a, 2), 1, 10);
}

void PixelAt(Scene& s, const Arguments& a) { s.canvas.Pixel(N(a, 0), N(a, 1), s.canvas.colour, false); }
void Line(Scene& s, const Arguments& a) { s.canvas.Line(At(a, 0), At(a, 2)); }
void Rectangle(Scene& s, const Arguments& a) { s.canvas.Rectangle(At(a, 0), At(a, 2)); }
void Bar(Scene& s, const Arguments& a) { s.canvas.Bar(At(a, 0), At(a, 2)); }

// Round shapes ignore the line pattern and the write mode.
void Circle(Scene& s, const Arguments& a) {
  s.canvas.Arc(At(a, 0), N(a, 2), RipCommand::Squeezed(N(a, 2)), 0, 360);
}
void Oval(Scene& s, const Arguments& a) { s.canvas.Arc(At(a, 0), N(a, 4), N(a, 5), N(a, 2), N(a, 3)); }

void FilledOval(Scene& s, const Arguments& a) {
  s.canvas.FillEllipse(At(a, 0), N(a, 2), N(a, 3));
  s.canvas.Arc(At(a, 0), N(a, 2), N(a, 3), 0, 360);
}

void Arc(Scene& s, const Arguments& a) {
  s.canvas.Arc(At(a, 0), N(a, 4), RipCommand::Squeezed(N(a, 4)), N(a, 2), N(a, 3));
}
void PieSlice(Scene& s, const Arguments& a) {
  s.canvas.PieSlice(At(a, 0), N(a, 4), RipCommand::Squeezed(N(a, 4)), N(a, 2), N(a, 3));
}
void OvalPieSlice(Scene& s, const Arguments& a) {
  s.canvas.PieSlice(At(a, 0), N(a, 4), N(a, 5), N(a, 2), N(a, 3));
}

void Bezier(Scene& s, const Arguments& a) {
  const std::array<Point, 4> p = {At(a, 0), At(a, 2), At(a, 4), At(a, 6)};
  const int segments = std::max(N(a, 8), 1);
  Point last = p[0];
  for (int i = 1; i <= segments; ++i) {
    const double t = static_cast<double>(i) / segments, u = 1.0 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    const Point next{static_cast<int>(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x),
                     static_cast<int>(b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y)};
    s.canvas.Line(last, next);
    last = next;
  }
}

std::vector<Point> PolygonPoints(Scene& s, const Arguments& a) {
  bool complete = true;
  std::vector<Point> points = RipCommand::Points(a.rest, N(a, 0), complete);
  if (!complete) s.Problem("a polygon or poly-line with fewer points than it counts (what there is is drawn)");
  return points;
}

void Outline(Scene& s, const std::vector<Point>& points, bool closed) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) s.canvas.Line(points[i], points[i + 1]);
  if (closed && points.size() > 2) s.canvas.Line(points.back(), points.front());
}

void Polygon(Scene& s, const Arguments& a) { Outline(s, PolygonPoints(s, a), true); }
void PolyLine(Scene& s, const Arguments& a) { Outline(s, PolygonPoints(s, a), false); }

// The fill first, then the outline over it in the drawing colour, as the
// terminal draws them: its art's grey and coloured borders show whole on
// their fills. An outline in colour 0 the terminal leaves out: its art's
// polygons bordered in black show no border at all.
void FillPolygon(Scene& s, const Arguments& a) {
  const std::vector<Point> points = PolygonPoints(s, a);
  s.canvas.FillPolygon(points);
  if (s.canvas.colour != 0) Outline(s, points, true);
}

void Fill(Scene& s, const Arguments& a) { s.canvas.FloodFill(At(a, 0), Colour(s, N(a, 2))); }

void LineStyle(Scene& s, const Arguments& a) {
  if (N(a, 0) > 4) s.Problem("|= line style beyond 4 (drawn solid)");
  if (N(a, 2) != 1 && N(a, 2) != 3) s.Problem("|= line thickness other than 1 or 3 (the nearest drawn)");
  s.canvas.linePattern = N(a, 0) == 4  ? static_cast<std::uint16_t>(N(a, 1))
                         : N(a, 0) < 4 ? RipCanvas::LinePatterns[static_cast<std::size_t>(N(a, 0))]
                                       : 0xFFFF;
  s.canvas.thickness = N(a, 2) >= 2 ? 3 : 1;
}

void FillStyle(Scene& s, const Arguments& a) {
  if (N(a, 0) >= static_cast<int>(RipCanvas::FillPatterns.size())) {
    s.Problem("|S fill pattern beyond 11 (drawn solid)");
  }
  s.canvas.fillPattern = N(a, 0) < static_cast<int>(RipCanvas::FillPatterns.size())
                             ? RipCanvas::FillPatterns[static_cast<std::size_t>(N(a, 0))]
                             : RipCanvas::FillPatterns[1];
  s.canvas.fillColour = Colour(s, N(a, 1));
}

void FillPattern(Scene& s, const Arguments& a) {
  for (std::size_t row = 0; row < 8; ++row) s.canvas.fillPattern[row] = static_cast<std::uint8_t>(N(a, row) & 0xFF);
  s.canvas.fillColour = Colour(s, N(a, 8));
}

void NoMore(Scene&, const Arguments&) {}

constexpr std::array<RipCommand::Command, 36> Commands = {{
    {"w", "text window", "222211", TextWindow},
    {"v", "viewport", "2222", Viewport},
    {"*", "reset windows", "", ResetWindows},
    {"e", "erase text window", "", EraseWindow},
    {"E", "erase graphics viewport", "", EraseView},
    {"g", "go to text x/y", "22", GotoXy},
    {"H", "text cursor home", "", Home},
    {">", "erase to end of line", "", EraseEol},
    {"c", "colour", "2", SetColour},
    {"Q", "set palette", "2222222222222222", SetPalette},
    {"a", "set one palette entry", "22", OnePalette},
    {"W", "write mode", "2", WriteMode},
    {"m", "move", "22", Move},
    {"T", "text", "", Text, true},
    {"@", "text at x/y", "22", TextXy, true},
    {"Y", "font style", "2222", FontStyle},
    {"X", "pixel", "22", PixelAt},
    {"L", "line", "2222", Line},
    {"R", "rectangle", "2222", Rectangle},
    {"B", "bar", "2222", Bar},
    {"C", "circle", "222", Circle},
    {"O", "oval", "222222", Oval},
    {"o", "filled oval", "2222", FilledOval},
    {"A", "arc", "22222", Arc},
    {"V", "oval arc", "222222", Oval},
    {"I", "pie slice", "22222", PieSlice},
    {"i", "oval pie slice", "222222", OvalPieSlice},
    {"Z", "Bezier curve", "222222222", Bezier},
    {"P", "polygon", "2", Polygon, true},
    {"p", "filled polygon", "2", FillPolygon, true},
    {"l", "poly-line", "2", PolyLine, true},
    {"F", "flood fill", "222", Fill},
    {"=", "line style", "242", LineStyle},
    {"S", "fill style", "22", FillStyle},
    {"s", "fill pattern", "222222222", FillPattern},
    {"#", "no more", "", NoMore},
}};

}  // namespace

std::span<const RipCommand::Command> Table() { return Commands; }

}  // namespace RipLevel0Commands
