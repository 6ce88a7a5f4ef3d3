// The PC's own text-mode fonts: 256 code page 437 glyphs, 8 pixels wide,
// as the VGA (8 × 16), the EGA (8 × 14) and the CGA (8 × 8) draw them. The
// renderer draws the .BBS and .CLR text and the .RIP's bitmap text and text
// window with them, so a picture shows what a caller's PC showed.
#pragma once

#include <cstdint>

namespace PcFont {

struct Font {
  int width;   // always 8
  int height;  // 16, 14 or 8
  // height bytes a glyph, glyphs in byte order; bit 7 is the leftmost pixel.
  const std::uint8_t* bits;

  // Whether the pixel at (x, y) of the byte's glyph is set; x 0..7, y 0..height-1.
  bool Lit(unsigned char byte, int x, int y) const {
    return (bits[byte * height + y] & (0x80 >> x)) != 0;
  }
};

Font Vga();  // 8 × 16
Font Ega();  // 8 × 14
Font Cga();  // 8 × 8

}  // namespace PcFont
