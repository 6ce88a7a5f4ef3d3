// The stroked fonts of RIPscrip text, drawn from free Hershey vector fonts
// (Debian's hershey-fonts-data) made into data at build time. Which Hershey
// font stands for which RIPscrip font is set in CMakeLists.txt and told in
// the manual.
#pragma once

namespace RipStrokeFont {

struct Font {
  // The printable ASCII glyphs from the blank on, in JHF form: left and
  // right edge, then the vertices, each coordinate a byte minus 'R', " R"
  // lifting the pen.
  const char* const* glyphs;
  int capitalTop;  // the top of "H", in font units (y grows downwards)
  int baseline;    // the foot of "H"
  const char* source;  // the Hershey file it was made from
};

inline constexpr int GlyphCount = 95;

// RIPscrip's stroked fonts 1 (Triplex) to 10 (Bold); nullptr for any other.
const Font* ForRipFont(int font);

}  // namespace RipStrokeFont
