// A sixel picture read back for the tests, as a terminal reads it: the
// size its raster attributes give, the colour registers it defines (in the
// format's percentages) and, per pixel, the register that set it.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct SixelPicture {
  int width = 0, height = 0;  // from the raster attributes
  int drawnHeight = 0;        // the rows the bands reach, six a band
  std::map<int, std::array<int, 3>> registers;  // red, green, blue in per cent
  std::vector<int> pixels;    // width × height, the register, or -1 where none set it
  std::string problem;        // empty when read

  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The first sixel string (ESC P … q … ESC \) in bytes.
SixelPicture ReadSixels(std::string_view bytes);

}  // namespace e2e
