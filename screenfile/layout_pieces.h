// What the three layouts write with. A row is a sequence of pieces: literal
// texts, glyphs, fields and runs of one glyph, each written through
// ScreenFile, which checks itself after every write.
#pragma once

#include <cstddef>

#include <string>
#include <string_view>

#include "platform/text_file.h"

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

inline void Put(std::string_view bytes, TextFile::CallSite where = TextFile::CallSite::Here()) {
  TextFile::Write(ScreenFile, bytes, where);
}

inline void Put(char byte, TextFile::CallSite where = TextFile::CallSite::Here()) {
  TextFile::Write(ScreenFile, byte, where);
}

// CR LF.
inline void EndRow(TextFile::CallSite where = TextFile::CallSite::Here()) {
  TextFile::EndLine(ScreenFile, where);
}

}  // namespace LayoutPieces
