// RIPscrip's graphics text: the 8 × 8 bitmap font (the CGA's, enlarged
// pixel by pixel) and the ten stroked fonts, at sizes 1 to 10, across or
// upwards. A text's place is the top left of its first character cell;
// upwards, the cell's top faces left and the text runs up from there.
#pragma once

#include <string_view>

#include "rip/rip_canvas.h"

namespace RipText {

inline constexpr int BitmapFont = 0;
inline constexpr int LastFont = 10;

struct Style {
  int font = BitmapFont;  // 0 bitmap, 1 … 10 stroked
  bool upwards = false;
  int size = 1;  // 1 … 10
};

// Where a font's characters stand in their cell at a size, in pixels from
// the cell's top: the top of the capitals, the top of the small letters,
// the baseline and the lowest descender.
struct Metric {
  int top, bow, base, drop;
};

Metric MetricOf(const Style& style);

// The width the terminal measures a text by, along its direction: what a
// label centres on and a justified line spreads by. For a stroked font it
// is its glyphs' widths summed in font units and scaled once, so it can
// run a pixel or so past the glyphs' whole-pixel steps that Draw takes.
int Advance(const Style& style, std::string_view text);

// Draws the text in the canvas's colour and write mode inside the viewport,
// and returns the drawing position after it.
RipCanvas::Point Draw(RipCanvas::Canvas& canvas, const Style& style, RipCanvas::Point at, std::string_view text);

}  // namespace RipText
