// A picture of at most 16 colours written as a PNG (libpng), row by row, so
// that a tall picture never stands whole in memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/dos_palette.h"

namespace PngFile {

using Palette = std::array<DosPalette::Rgb, 16>;
// Fills one row of width palette indexes (0 … 15), the rows from the top.
using RowPainter = std::function<void(int y, std::uint8_t* row)>;

// An empty result, or why the picture could not be written.
std::string Write(std::FILE* out, int width, int height, const Palette& palette, const RowPainter& paint);

}  // namespace PngFile
