#include "rip/rip_palette.h"

namespace RipPalette {

Rip::Rgb Master(int entry) {
  auto level = [entry](int strong, int weak) {
    return static_cast<std::uint8_t>(((entry >> strong) & 1) * 0xAA + ((entry >> weak) & 1) * 0x55);
  };
  return Rip::Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace RipPalette
