// A terminal's picture, cell by cell: what a test expects the screen to show
// and what a terminal emulator did show, in one type, with one printer for
// failure messages.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console.h"

namespace e2e {

// Colours are terminal palette indexes (0–255), or DefaultColour when the
// cell uses the terminal's default colour.
inline constexpr int DefaultColour = -1;

// The look of one cell.
struct CellLook {
  int foreground = DefaultColour;
  int background = DefaultColour;
  bool bold = false;
  bool blink = false;
  bool operator==(const CellLook&) const = default;
};

// The terminal palette index that shows a DOS colour on a 16-colour (or
// better) terminal: DOS numbers blue first, ANSI numbers red first.
int PaletteIndexOfDosColour(int dosColour);

// Unicode glyph of a code page 437 byte, as a DOS screen shows it; 0x00
// shows as a blank.
char32_t Cp437Glyph(unsigned char byte);
// UTF-8 of a run of code page 437 bytes, glyph by glyph.
std::string Cp437ToUtf8(std::string_view bytes);
// UTF-8 of any character a terminal may show.
std::string Utf8Of(char32_t codePoint);

struct Cell {
  char32_t glyph = U' ';
  CellLook look;
  bool operator==(const Cell&) const = default;
};

// What a wanted picture may leave open, cell by cell.
enum Open : unsigned char { Nothing = 0, Glyph = 1, Foreground = 2, Background = 4, Everything = 7 };

class Picture {
 public:
  explicit Picture(int columns = 80, int rows = 25);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Columns and rows count from 1.
  Cell& At(int column, int row);
  const Cell& At(int column, int row) const;

  // Code page 437 bytes from column on, in DOS colours, as the console
  // shows them.
  void Put(int column, int row, std::string_view cp437, int dosForeground, int dosBackground);

  // The glyphs of a row as UTF-8.
  std::string RowText(int row) const;

  // Cells whose glyph or colours a comparison does not look at: what the
  // test cannot know, or what is free.
  void LeaveOpen(int column, int row, int count, Open what = Everything);
  Open OpenAt(int column, int row) const;

  int cursorColumn = 1;
  int cursorRow = 1;
  bool cursorOpen = false;

 private:
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<Open> open_;
};

// Every row, numbered, and the cursor.
void PrintTo(const Picture& picture, std::ostream* out);

// The console's model as a terminal with 16 colours or more shows it; byte
// 0 stays apart from a blank (U+0000).
Picture PictureOf(const Console::Screen& screen);

// What a comparison looks at besides the glyphs.
struct Compared {
  bool colours = true;
  bool cursor = true;
  // Every colour of every cell, even a blank's text colour: for the
  // console's own model, where nothing is hidden.
  bool everyColour = false;
};

// The shown picture against the wanted one, whose cells stand at the top
// left of the shown one (a larger window). A blank shows no text colour
// and a full block no background, so those are not compared (unless
// everyColour); blinking is. The first few differing cells are named,
// then the whole shown picture is printed.
::testing::AssertionResult SamePicture(const Picture& want, const Picture& shown, Compared compared = {});

}  // namespace e2e
