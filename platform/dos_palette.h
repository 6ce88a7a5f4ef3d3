// The 16 DOS text colours: how a VGA shows each (the RGB the PNG pictures
// and the tests use) and which terminal palette index shows it. DOS numbers
// its colours blue first (1 blue, 4 red), ANSI red first (1 red, 4 blue);
// the bright half is the same in both, 8 on.
#pragma once

#include <array>
#include <cstdint>

namespace DosPalette {

struct Rgb {
  std::uint8_t red, green, blue;
  auto operator<=>(const Rgb&) const = default;
};

// The VGA's default text-mode palette, by DOS colour number. Colour 6 is
// brown, not dark yellow: the VGA halves its green.
inline constexpr std::array<Rgb, 16> Colours = {{
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
}};

// The swap of the two orders is its own inverse.
inline constexpr std::array<int, 8> SwapOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Terminal palette index (0 … 15) of a DOS colour, and back.
constexpr int PaletteIndexOfDosColour(int dos) { return SwapOrder[static_cast<unsigned>(dos) & 7u] + (dos & 8); }
constexpr int DosColourOfPaletteIndex(int index) { return PaletteIndexOfDosColour(index); }

}  // namespace DosPalette
