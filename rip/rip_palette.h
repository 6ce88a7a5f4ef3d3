// The EGA's colours: the 64 of its master palette, and the 16 of them a
// RIPscrip screen starts with (a scene may pick others).
#pragma once

#include <array>
#include <cstdint>

#include "rip/rip_picture.h"

namespace RipPalette {

inline constexpr int MasterColours = 64;

// A master palette entry: bits 0-2 are blue, green and red at two thirds,
// bits 3-5 the same at one third.
Rip::Rgb Master(int entry);

// The master entries of the 16 colours after a reset.
inline constexpr std::array<std::uint8_t, 16> DefaultEntries = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace RipPalette
