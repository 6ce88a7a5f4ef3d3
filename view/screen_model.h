// A text screen file as a caller's PC shows it: 80 columns of code page 437
// cells in DOS colours, as many rows as the file fills, fed byte by byte
// with what a board sends — the .BBS and the .CLR, and the ANSI a caller's
// terminal knows. It reads any such file, of this program or another tool,
// and knows nothing of the layouts.
//
// The bytes, as the board and a DOS screen take them:
// - 0x02, 0x03 (the lead-in) and 0x10 (the closing byte) tell the board
//   something and are never drawn;
// - a form feed clears the screen: what follows is the file's next screen
//   (an appended file holds several), and so is ESC [ 2 J;
// - CR, LF (down only, as on DOS), BS (back, not erasing) and TAB (to the
//   next multiple of 8) move the cursor; writing the 80th column moves to
//   the next row at once unless autowrap is off (ESC [ ? 7 l);
// - CSI sequences: CUU, CUD, CUF, CUB, CUP and HVP, save and restore (s, u),
//   SGR (0, 1, 5, 7, 22, 25, 27, 30–37, 39, 40–47, 49), ED and EL,
//   ESC [ ? 7 h / l; any other complete sequence is taken and does nothing;
// - every other byte is drawn as its code page 437 glyph (ESC as ←, when no
//   sequence follows it), byte 0 as a blank.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ScreenModel {

inline constexpr int Columns = 80;
// All screens of one file together hold at most this many rows; a file that
// would go further is cut there (a screen is 25 rows; a 1 MiB file of plain
// rows is about 13,000).
inline constexpr int MaxRows = 16384;

struct Cell {
  unsigned char byte = ' ';   // code page 437; 0 shows as a blank
  std::uint8_t foreground = 7;  // DOS colour 0 … 15
  std::uint8_t background = 0;  // DOS colour 0 … 7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

using Row = std::array<Cell, Columns>;

struct Screen {
  std::vector<Row> rows;  // from the top; the last is the last one written
};

struct Reading {
  std::vector<Screen> screens;  // at least one, perhaps empty
  bool cut = false;             // the file held more than MaxRows rows
};

Reading Read(std::string_view bytes);

}  // namespace ScreenModel
