// Build-time tool: turns a TrueType conversion of a PC ROM font (Debian's
// fonts-pc) into the 256 code page 437 glyphs of one cell size, as C++
// data. The ROM fonts are pixel outlines on a whole-pixel grid, so a
// monochrome rendering at the font's own pixel size gives the ROM's bits
// back exactly; nothing is scaled or smoothed.
//
// The fonts' em need not be the cell's height (the EGA's 14 rows stand in
// a 16-pixel em), so the cell is placed by the full block █, which fills a
// ROM cell exactly.
//
//   pc_font_generator FONT.ttf HEIGHT EM NAME OUT.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

[[noreturn]] void Fail(const std::string& problem) {
  std::fprintf(stderr, "pc_font_generator: %s\n", problem.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) Fail("usage: pc_font_generator FONT.ttf HEIGHT EM NAME OUT.cpp");
  const std::string fontPath = argv[1];
  const int height = std::atoi(argv[2]);
  const int em = std::atoi(argv[3]);
  const std::string name = argv[4];
  constexpr int Width = 8;

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) Fail("FreeType cannot start");
  if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) Fail(fontPath + ": not a font FreeType reads");
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) Fail(fontPath + ": no such size");
  const FT_UInt fullBlock = FT_Get_Char_Index(face, Codepage::ToUnicode(0xDB));
  if (fullBlock == 0 || FT_Load_Glyph(face, fullBlock, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
    Fail(fontPath + ": no full block to place the cell by");
  if (static_cast<int>(face->glyph->bitmap.rows) != height || face->glyph->bitmap.width != 8)
    Fail(fontPath + ": the full block is not 8 by " + std::to_string(height) + " at this em");
  const int cellTop = face->glyph->bitmap_top;

  std::vector<unsigned char> bits(256 * static_cast<std::size_t>(height), 0);
  for (int byte = 0; byte < 256; ++byte) {
    // Byte 0 shows as a blank in the code page table; the ROM draws it so too.
    const char32_t character = byte == 0 ? U' ' : Codepage::ToUnicode(static_cast<unsigned char>(byte));
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0) Fail(fontPath + ": no glyph for byte " + Codepage::ByteName(static_cast<unsigned char>(byte)));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) Fail("cannot render a glyph");
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = cellTop - glyph->bitmap_top + static_cast<int>(row);
      if (y < 0 || y >= height) continue;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int x = glyph->bitmap_left + static_cast<int>(column);
        if (x < 0 || x >= Width) continue;
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        if (line[column / 8] & (0x80 >> (column % 8)))
          bits[static_cast<std::size_t>(byte * height + y)] |= static_cast<unsigned char>(0x80 >> x);
      }
    }
  }

  std::ofstream out(argv[5], std::ios::binary);
  out << "// Made at build time by pc_font_generator from " << fontPath << "; do not edit.\n"
      << "#include <cstdint>\n\nnamespace PcFont::Data {\n\nextern const std::uint8_t " << name << "[" << bits.size()
      << "];\nconst std::uint8_t " << name << "[" << bits.size() << "] = {";
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(bits[i]) << ',';
  }
  out << "\n};\n\n}  // namespace PcFont::Data\n";
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out ? 0 : 1;
}
