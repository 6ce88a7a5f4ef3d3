#include "rip/rip_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/pc_font.h"
#include "rip/rip_stroke_font.h"

namespace RipText {

namespace {

using RipCanvas::Canvas;
using RipCanvas::Point;

// Each font's cell at sizes 1 … 10 (top, bow, base, drop): the figures a
// caller's terminal places text by, so labels centre and lines stack as
// there.
constexpr std::array<std::array<Metric, 10>, 11> Metrics = {{
    {{{0, 2, 6, 7}, {0, 4, 13, 15}, {0, 6, 20, 23}, {0, 8, 27, 31}, {0, 10, 34, 39},
      {0, 12, 41, 47}, {0, 14, 48, 55}, {0, 16, 55, 63}, {0, 18, 62, 71}, {0, 20, 69, 79}}},
    {{{6, 10, 18, 22}, {6, 11, 20, 24}, {8, 13, 23, 28}, {10, 17, 31, 38}, {13, 23, 41, 50},
      {16, 28, 51, 62}, {20, 34, 62, 76}, {25, 42, 77, 94}, {30, 51, 93, 114}, {40, 67, 124, 152}}},
    {{{2, 3, 5, 6}, {2, 4, 6, 7}, {2, 3, 6, 7}, {3, 5, 9, 11}, {4, 7, 12, 14},
      {5, 9, 15, 18}, {6, 10, 13, 22}, {7, 12, 22, 27}, {9, 15, 27, 33}, {12, 20, 36, 44}}},
    {{{7, 11, 19, 23}, {7, 12, 21, 25}, {9, 14, 24, 29}, {11, 18, 32, 39}, {14, 24, 42, 51},
      {18, 30, 53, 64}, {22, 36, 64, 78}, {28, 45, 80, 97}, {33, 54, 96, 117}, {74, 102, 158, 186}}},
    {{{7, 11, 19, 23}, {7, 12, 21, 25}, {9, 14, 24, 29}, {11, 18, 32, 39}, {14, 24, 42, 51},
      {18, 30, 53, 64}, {22, 36, 64, 78}, {28, 45, 80, 97}, {33, 54, 96, 117}, {44, 72, 128, 156}}},
    {{{10, 17, 22, 29}, {10, 18, 24, 32}, {12, 21, 27, 36}, {16, 28, 37, 49}, {21, 37, 49, 65},
      {26, 46, 61, 80}, {32, 56, 74, 98}, {40, 70, 92, 122}, {48, 84, 111, 147}, {63, 111, 147, 195}}},
    {{{9, 13, 21, 25}, {9, 14, 23, 27}, {11, 16, 26, 31}, {14, 21, 35, 42}, {18, 28, 46, 56},
      {23, 35, 58, 69}, {28, 42, 70, 84}, {35, 52, 87, 104}, {42, 63, 105, 126}, {56, 84, 140, 168}}},
    {{{5, 9, 17, 21}, {5, 10, 19, 23}, {7, 12, 22, 27}, {9, 16, 30, 37}, {12, 22, 40, 49},
      {15, 27, 50, 61}, {19, 33, 61, 75}, {24, 41, 77, 93}, {29, 50, 92, 113}, {39, 67, 123, 151}}},
    {{{8, 12, 20, 24}, {8, 13, 22, 26}, {10, 15, 25, 30}, {13, 20, 34, 41}, {17, 27, 45, 54},
      {22, 34, 57, 68}, {27, 41, 69, 83}, {34, 51, 86, 103}, {41, 62, 104, 125}, {54, 83, 139, 167}}},
    {{{7, 14, 32, 38}, {7, 15, 35, 41}, {9, 18, 40, 47}, {12, 24, 54, 64}, {16, 32, 72, 85},
      {20, 40, 96, 106}, {25, 49, 109, 129}, {31, 61, 136, 161}, {38, 74, 164, 194}, {51, 99, 219, 259}}},
    {{{11, 17, 35, 39}, {13, 19, 39, 43}, {14, 22, 44, 49}, {19, 29, 59, 66}, {27, 39, 79, 88},
      {33, 49, 99, 110}, {39, 59, 119, 133}, {49, 74, 149, 166}, {59, 89, 179, 200}, {79, 199, 239, 267}}},
}};

int SizeOf(const Style& style) { return std::clamp(style.size, 1, 10); }
int FontOf(const Style& style) { return std::clamp(style.font, BitmapFont, LastFont); }

// A point of the text's own space (along the text, down from its top) on
// the screen, in whole pixels.
Point Place(const Style& style, Point at, int along, int down) {
  return style.upwards ? Point{at.x + down, at.y - along} : Point{at.x + along, at.y + down};
}

// The terminal's size factors for stroked text, sizes 1 to 10, as a
// multiplier over a divisor: size 4 draws a font at its own units.
struct Factor {
  int multiplier, divisor;
};
constexpr std::array<Factor, 10> SizeFactors = {
    {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};

// How the terminal's stroked fonts (0 … 10) stand against their Hershey
// faces, measured on real RIP art where fills lean on each stroke's
// place. The triplex fonts keep the Hershey strokes but not their cells: a
// glyph's leftmost stroke stands at the pen and the pen moves on from there
// to the glyph's right edge, plus `extraUnits`; the triplex script's glyphs
// run a unit wider and stand a pixel lower than its metrics say. The other
// faces differ from the terminal's letters, and keep their Hershey cells,
// widened or narrowed so that a line of text ends where it ends there: the
// gothic letters are some 14% narrower.
struct Placement {
  bool inkAtPen;
  int extraUnits, dropPixels;
  double widening;
};
constexpr std::array<Placement, 11> Placements = {{
    {false, 0, 0, 1.0},
    {true, 0, 0, 1.0},
    {false, 0, 0, 1.0},
    {false, 0, 0, 1.0},
    {false, 0, 0, 0.86},
    {false, 0, 0, 1.0},
    {false, 0, 0, 1.0},
    {true, 1, 1, 1.0},
    {false, 0, 0, 1.0},
    {false, 0, 0, 1.0},
    {false, 0, 0, 1.0},
}};

const Placement& PlacementOf(const Style& style) { return Placements[static_cast<std::size_t>(FontOf(style))]; }

// The small font's letters at size 4 are squarer than at 5: 25% wider at
// the height of ours.
constexpr int SmallFont = 2;
constexpr double SmallFontAtFour = 1.25;

// Font units to pixels, cut toward zero as the terminal's integer
// arithmetic cuts them: so a stroke lands on the pixel the terminal's
// does, and a fill seeded inside it stays inside.
struct Scaler {
  double perUnit;
  int Pixels(double units) const {
    const double v = units * perUnit;
    return static_cast<int>(v < 0 ? std::ceil(v - 1e-9) : std::floor(v + 1e-9));
  }
};

// A font's units made its capital height at size 4 (the metric's), then
// the size's factor.
Scaler ScalerOf(const RipStrokeFont::Font& font, const Style& style, bool across) {
  const Metric four = Metrics[static_cast<std::size_t>(FontOf(style))][3];
  const Factor factor = SizeFactors[static_cast<std::size_t>(SizeOf(style) - 1)];
  double perUnit = static_cast<double>(four.base - four.top) / (font.baseline - font.capitalTop) *
                   factor.multiplier / factor.divisor;
  if (across)
    perUnit *= FontOf(style) == SmallFont && SizeOf(style) == 4 ? SmallFontAtFour : PlacementOf(style).widening;
  return {perUnit};
}

const char* GlyphOf(const RipStrokeFont::Font& font, unsigned char c) {
  // Bytes beyond ASCII have no Hershey glyph; they take a blank's room.
  const int index = c >= 0x20 && c < 0x20 + RipStrokeFont::GlyphCount ? c - 0x20 : 0;
  return font.glyphs[index];
}

// A glyph's cell in font units: the unit at the pen, and how far the pen
// moves. A glyph with no strokes (the blank) keeps its Hershey cell.
struct Cell {
  int origin, width;
};

Cell CellOf(const char* glyph, const Style& style) {
  const int left = glyph[0] - 'R', right = glyph[1] - 'R';
  int ink = right + 1;
  for (const char* v = glyph + 2; v[0] != '\0' && v[1] != '\0'; v += 2)
    if (!(v[0] == ' ' && v[1] == 'R')) ink = std::min(ink, v[0] - 'R');
  if (!PlacementOf(style).inkAtPen || ink > right) return {left, right - left};
  return {ink, right - ink + PlacementOf(style).extraUnits};
}

// Whether the text has gone past the viewport's edge in its direction, so
// nothing more of it can show, or the scene has used up its work.
bool PastTheEdge(const Canvas& canvas, const Style& style, int along, Point at) {
  if (canvas.Exhausted()) return true;
  if (style.upwards) return at.y - along < -1;
  return at.x + along > canvas.viewport.x1 - canvas.viewport.x0 + 1;
}

// Whether a character cell `width` long at `along` lies wholly before the
// viewport's start in the text's direction (a text placed far to the left
// of the screen, as a long centred label is), so it need not be walked.
bool BeforeTheEdge(const Canvas& canvas, const Style& style, int along, int width, Point at) {
  if (style.upwards) return at.y - along - width > canvas.viewport.y1 - canvas.viewport.y0 + 1;
  return at.x + along + width < -1;
}

}  // namespace

Metric MetricOf(const Style& style) {
  return Metrics[static_cast<std::size_t>(FontOf(style))][static_cast<std::size_t>(SizeOf(style) - 1)];
}

int Advance(const Style& style, std::string_view text) {
  const RipStrokeFont::Font* font = RipStrokeFont::ForRipFont(FontOf(style));
  if (!font) return static_cast<int>(std::min<std::size_t>(text.size(), 1u << 20)) * 8 * SizeOf(style);
  // The terminal measures a text in font units and scales the sum, so a
  // label centres on that width, not on the glyphs' whole-pixel steps.
  const Scaler across = ScalerOf(*font, style, true);
  long units = 0;
  for (unsigned char c : text) {
    units += CellOf(GlyphOf(*font, c), style).width;
    if (units > 1 << 20) break;
  }
  if (!PlacementOf(style).inkAtPen) return static_cast<int>(std::lround(static_cast<double>(units) * across.perUnit));
  return across.Pixels(static_cast<double>(units));
}

Point Draw(Canvas& canvas, const Style& style, Point at, std::string_view text) {
  const int size = SizeOf(style);
  const RipStrokeFont::Font* font = RipStrokeFont::ForRipFont(FontOf(style));
  int along = 0;
  if (!font) {
    const PcFont::Font cga = PcFont::Cga();
    for (unsigned char c : text) {
      if (PastTheEdge(canvas, style, along, at)) break;
      if (BeforeTheEdge(canvas, style, along, cga.width * size, at)) {
        along += cga.width * size;
        continue;
      }
      for (int gy = 0; gy < cga.height; ++gy) {
        for (int gx = 0; gx < cga.width; ++gx) {
          if (!cga.Lit(c, gx, gy)) continue;
          for (int sy = 0; sy < size; ++sy) {
            for (int sx = 0; sx < size; ++sx) {
              const Point p = Place(style, at, along + gx * size + sx, gy * size + sy);
              canvas.Pixel(p.x, p.y, canvas.colour, true);
            }
          }
        }
      }
      along += cga.width * size;
    }
    return Place(style, at, along, 0);
  }

  const Scaler across = ScalerOf(*font, style, true), down = ScalerOf(*font, style, false);
  const int baseline = MetricOf(style).base + PlacementOf(style).dropPixels;
  // Strokes are drawn solid and one pixel wide whatever the line style.
  const std::uint16_t pattern = canvas.linePattern;
  const int thickness = canvas.thickness;
  canvas.linePattern = 0xFFFF;
  canvas.thickness = 1;
  // A face in its Hershey cells steps on by fractions of a pixel; the
  // triplex fonts by each glyph's whole pixels.
  const bool whole = PlacementOf(style).inkAtPen;
  double pen = 0;
  for (unsigned char c : text) {
    along = static_cast<int>(std::lround(pen));
    if (PastTheEdge(canvas, style, along, at)) break;
    const char* glyph = GlyphOf(*font, c);
    const Cell cell = CellOf(glyph, style);
    const double advance = whole ? across.Pixels(cell.width) : cell.width * across.perUnit;
    if (BeforeTheEdge(canvas, style, along, static_cast<int>(advance) + 2, at)) {
      pen += advance;
      continue;
    }
    bool penDown = false;
    Point last{};
    for (const char* v = glyph + 2; v[0] != '\0' && v[1] != '\0'; v += 2) {
      if (v[0] == ' ' && v[1] == 'R') {
        penDown = false;
        continue;
      }
      const Point p = Place(style, at, along + across.Pixels(v[0] - 'R' - cell.origin),
                            baseline + down.Pixels(v[1] - 'R' - font->baseline));
      if (penDown) canvas.Line(last, p);
      last = p;
      penDown = true;
    }
    pen += advance;
  }
  canvas.linePattern = pattern;
  canvas.thickness = thickness;
  return Place(style, at, static_cast<int>(std::lround(pen)), 0);
}

}  // namespace RipText
