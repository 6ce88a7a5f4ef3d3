#include "platform/pc_font.h"

// The glyph bits are made at build time from Debian's fonts-pc
// (cmake/pc_font_generator.cpp), so the program carries them and needs no
// font installed where it runs.
namespace PcFont::Data {
extern const std::uint8_t Vga[256 * 16];
extern const std::uint8_t Ega[256 * 14];
extern const std::uint8_t Cga[256 * 8];
}  // namespace PcFont::Data

namespace PcFont {

Font Vga() { return Font{8, 16, Data::Vga}; }
Font Ega() { return Font{8, 14, Data::Ega}; }
Font Cga() { return Font{8, 8, Data::Cga}; }

}  // namespace PcFont
