// Looking at a drawn RIP picture: a glyph of the PC's CGA font at a place,
// the box round one colour's pixels, a colour's count in an area.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/pc_font.h"
#include "rip/rip_picture.h"

namespace RipChecks {

// The box round the pixels of one colour inside an area; empty when none.
struct Box {
  int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < 0; }
};

inline Box LitBox(const Rip::Picture& picture, int colour, int ax0, int ay0, int ax1, int ay1) {
  Box box;
  for (int y = ay0; y <= ay1; ++y)
    for (int x = ax0; x <= ax1; ++x)
      if (picture.At(x, y) == colour) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
  return box;
}

inline int Count(const Rip::Picture& picture, int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += picture.At(x, y) == colour;
  return n;
}

// Each byte's CGA glyph from (x, y) on, 8 pixels apart, enlarged by
// `size`: lit pixels in `colour`, the others in `background`.
inline void ExpectText(const Rip::Picture& picture, std::string_view text, int x, int y, int colour,
                       int background = 0, int size = 1) {
  const PcFont::Font cga = PcFont::Cga();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int left = x + static_cast<int>(i) * 8 * size;
    for (int gy = 0; gy < 8 * size; ++gy)
      for (int gx = 0; gx < 8 * size; ++gx)
        ASSERT_EQ(picture.At(left + gx, y + gy), cga.Lit(byte, gx / size, gy / size) ? colour : background)
            << "byte " << int(byte) << " (" << i << " of \"" << text << "\") at pixel " << gx << "," << gy;
  }
}

}  // namespace RipChecks
