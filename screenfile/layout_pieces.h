// What the three layouts build their bytes with. A row is a sequence of
// pieces: literal texts, glyphs, fields and runs of one glyph, joined into
// one string that the screen-file set writes out.
#pragma once

#include <cstddef>

#include <string>
#include <string_view>

namespace LayoutPieces {

// Joins texts and single bytes into one piece, in the order given, so a
// piece such as "┌─│" reads as its three glyphs.
template <typename... Parts>
std::string Piece(const Parts&... parts) {
  std::string bytes;
  ((bytes += parts), ...);
  return bytes;
}

// n copies of one glyph.
inline std::string Run(std::size_t count, char glyph) { return std::string(count, glyph); }

inline std::string Blanks(std::size_t count) { return std::string(count, ' '); }

// The rows of one layout operation, piece after piece.
class Rows {
 public:
  void Put(std::string_view bytes) { bytes_ += bytes; }
  void Put(char byte) { bytes_ += byte; }
  // CR LF.
  void EndRow() { bytes_ += "\r\n"; }
  std::string Bytes() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace LayoutPieces
