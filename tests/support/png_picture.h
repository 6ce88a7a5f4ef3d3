// A PNG picture read back (libpng) for the tests: its pixels as DOS RGB,
// and the colours inside one 8 × 16 character cell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_palette.h"

// For failure messages: "(170,0,170)".
namespace DosPalette {
std::ostream& operator<<(std::ostream& out, const Rgb& c);
}

namespace e2e {

using Rgb = DosPalette::Rgb;
using Colours = std::set<Rgb>;

struct PngPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::string problem;  // empty when read

  static constexpr int CellWidth = 8;
  static constexpr int CellHeight = 16;

  Rgb At(int x, int y) const;
  // Every colour inside the character cell at column, row (from 1).
  Colours Cell(int column, int row) const;
  Colours All() const;
};

PngPicture ReadPng(const std::filesystem::path& file);
PngPicture ReadPngBytes(const std::string& bytes);

}  // namespace e2e
