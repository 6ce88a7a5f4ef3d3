// A picture of 16 colours shown in a terminal, with libchafa (loaded when
// first needed): as sixels or
// by the kitty graphics protocol where the terminal says it can, otherwise
// in character cells of half blocks in the terminal's own 16 colours, which
// a pipe, a pager or a file keeps too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_palette.h"

namespace TerminalPicture {

enum class Way { Cells, Sixels, Kitty };

// Asks the terminal on fd (read and written) with the kitty graphics query
// and the device attributes request (sixels are attribute 4), in raw mode,
// and waits 200 ms at most for the answers; the terminal's modes are put
// back before it returns. Cells when fd is no terminal or nothing says more.
Way Ask(int fd);

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // palette indexes, row by row
  std::array<DosPalette::Rgb, 16> palette{};
};

// What to write: cells at most columns wide (80 at most, the picture's own
// 8 pixels a column), or the picture at its own size in pixels. The cells
// form holds nothing but SGR colours, glyphs and line ends. Empty when
// libchafa cannot be loaded.
std::string Draw(const Image& image, Way way, int columns);

}  // namespace TerminalPicture
