// A picture of 16 colours shown in a terminal: as sixels or by the kitty
// graphics protocol where the terminal says it can, otherwise in character
// cells, which a pipe, a pager or a file keeps too. Nothing is resampled
// that fits: a sixel is the picture's own pixels in its 16 colour
// registers, the kitty picture its own PNG; only a window too small for it
// gets a smaller picture, each of its pixels a colour the picture has.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_palette.h"
#include "rip/rip_picture.h"

namespace TerminalPicture {

enum class Way { Cells, Sixels, Kitty };

// The finest character cells the terminal's font has glyphs for: half
// blocks (every font with the PC's block glyphs), quadrants, sextants.
enum class Symbols { HalfBlocks, Quadrants, Sextants };

// What is known of where the picture goes.
struct Terminal {
  Way way = Way::Cells;
  Symbols symbols = Symbols::Quadrants;
  int columns = 80;
  int rows = 0;  // 0: no window (a pipe or a file), as many rows as the picture takes
  int cellWidth = 8, cellHeight = 16;  // in pixels
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indexes, row by row
  std::array<DosPalette::Rgb, 16> palette{};
  // The texts on it, written as characters where it is shown in cells.
  std::vector<Rip::Text> texts;
};

// The picture's place: the pixels it is sent at (its own size, or smaller
// in the same proportions so that it fits the window with a row to spare)
// and the whole cells it takes. In cells, at most 80 columns.
struct Fit {
  int width = 0, height = 0;
  int columns = 0, rows = 0;
};
Fit FitIn(const Terminal& terminal, int width, int height);

// What to write: the picture and a line end after it. The cells form holds
// nothing but SGR colours, glyphs and line ends.
std::string Draw(const Image& image, const Terminal& terminal);

}  // namespace TerminalPicture
