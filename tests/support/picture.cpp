/*
 * Models a terminal's screen as a grid of glyphs and looks, and compares two such grids. A wanted
 * picture is filled through Put and At, with LeaveOpen marking what may differ; PictureOf makes
 * one from the console's model. SamePicture lays the wanted grid over the shown one and turns
 * differences into a gtest failure. Cells and open marks sit in two vectors that share one
 * row-by-row index, and the range check is in At, which the other accessors call before they
 * index.
 */
#include "tests/support/picture.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "platform/codepage.h"
#include "platform/dos_palette.h"

namespace e2e {

int PaletteIndexOfDosColour(int dosColour) { return DosPalette::PaletteIndexOfDosColour(dosColour); }

char32_t Cp437Glyph(unsigned char byte) { return Codepage::ToUnicode(byte); }

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) out += Codepage::ToUtf8(static_cast<unsigned char>(b));
  return out;
}

std::string Utf8Of(char32_t c) { return Codepage::EncodeUtf8(c); }

// An untouched cell is a blank in default colours with nothing open, so a comparison still checks
// it.
Picture::Picture(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows)),
      open_(static_cast<std::size_t>(columns * rows), Nothing) {}

// A later mark replaces an earlier one: Background after Glyph leaves only the background open. A
// run past the right edge throws, with the cells before the edge already marked.
void Picture::LeaveOpen(int column, int row, int count, Open what) {
  for (int c = column; c < column + count; ++c) {
    At(c, row);  // in the picture
    open_[static_cast<std::size_t>((row - 1) * columns_ + (c - 1))] = what;
  }
}

Open Picture::OpenAt(int column, int row) const {
  // Called for its range check alone: in 80 columns, column 0 of row 2 would otherwise give index
  // 79, the last cell of row 1.
  At(column, row);
  return open_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

Cell& Picture::At(int column, int row) {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) throw std::out_of_range("cell outside the picture");
  // Column 3 of row 2 in 80 columns is index 80 + 2 = 82.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

// The cast only borrows the check and the index; the other At changes nothing itself.
const Cell& Picture::At(int column, int row) const { return const_cast<Picture*>(this)->At(column, row); }

// Text does not wrap: a byte past the last column throws, with the earlier ones already written.
// Bold and blink keep their former values.
void Picture::Put(int column, int row, std::string_view cp437, int dosForeground, int dosBackground) {
  for (char b : cp437) {
    Cell& cell = At(column++, row);
    cell.glyph = Cp437Glyph(static_cast<unsigned char>(b));
    cell.look.foreground = PaletteIndexOfDosColour(dosForeground);
    cell.look.background = PaletteIndexOfDosColour(dosBackground);
  }
}

std::string Picture::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= columns_; ++c) out += Utf8Of(At(c, row).glyph);
  return out;
}

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << picture.Columns() << "x" << picture.Rows() << ", cursor at column " << picture.cursorColumn << " row "
       << picture.cursorRow << "\n";
  for (int r = 1; r <= picture.Rows(); ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", r);
    *out << number << "|" << picture.RowText(r) << "|\n";
  }
}

Picture PictureOf(const Console::Screen& screen) {
  Picture picture(Console::Columns, Console::Rows);
  for (int row = 1; row <= Console::Rows; ++row) {
    for (int column = 1; column <= Console::Columns; ++column) {
      const Console::Cell& cell = screen.At(column, row);
      const unsigned char byte = static_cast<unsigned char>(cell.glyph);
      Cell& shown = picture.At(column, row);
      // Skipping the glyph table keeps byte 0 unequal to a blank in SamePicture, which also
      // compares its text colour, since only U+0020 hides that.
      shown.glyph = byte == 0 ? U'\0' : Cp437Glyph(byte);
      shown.look.foreground = PaletteIndexOfDosColour(cell.colour);
      shown.look.background = PaletteIndexOfDosColour(cell.background);
      shown.look.blink = cell.blink;
    }
  }
  picture.cursorColumn = screen.column;
  picture.cursorRow = screen.row;
  return picture;
}

namespace {

std::string ColourName(int index) { return index == DefaultColour ? "default" : std::to_string(index); }

}  // namespace

::testing::AssertionResult SamePicture(const Picture& want, const Picture& shown, Compared compared) {
  // Checked first because shown.At would throw on a smaller picture; a larger one passes, its
  // extra cells ignored.
  if (want.Columns() > shown.Columns() || want.Rows() > shown.Rows()) {
    return ::testing::AssertionFailure() << "the picture is " << shown.Columns() << "x" << shown.Rows() << ", want "
                                         << want.Columns() << "x" << want.Rows();
  }
  std::ostringstream problems;
  int count = 0;
  for (int row = 1; row <= want.Rows(); ++row) {
    for (int column = 1; column <= want.Columns(); ++column) {
      const Cell& w = want.At(column, row);
      const Cell& s = shown.At(column, row);
      const Open open = want.OpenAt(column, row);
      // An open glyph: the colours go by the glyph shown.
      const char32_t glyph = open & Glyph ? s.glyph : w.glyph;
      bool bad = !(open & Glyph) && w.glyph != s.glyph;
      if (compared.colours) {
        // Judged by the wanted glyph, or the shown one if the glyph is open: a blank wanted as 7
        // on 4 matches one shown as 2 on 4, but not 7 on 1.
        const bool hidesText = glyph == U' ' && !compared.everyColour;
        const bool hidesGround = glyph == U'\u2588' && !compared.everyColour;
        if (!(open & Foreground) && !hidesText && w.look.foreground != s.look.foreground) bad = true;
        if (!(open & Background) && !hidesGround && w.look.background != s.look.background) bad = true;
        // Blinking goes with the text colour.
        if (!(open & Foreground) && w.look.blink != s.look.blink) bad = true;
      }
      // The count goes up for each bad cell, so the total stays right although only eight are
      // described.
      if (bad && ++count <= 8) {
        problems << "  column " << column << " row " << row << ": want '"
                 << (open & Glyph ? std::string("any") : Utf8Of(w.glyph)) << "'";
        if (compared.colours) {
          problems << " " << (open & Foreground ? "any" : ColourName(w.look.foreground)) << " on "
                   << (open & Background ? "any" : ColourName(w.look.background)) << (w.look.blink ? " blinking" : "");
        }
        problems << ", shown '" << Utf8Of(s.glyph) << "'";
        if (compared.colours) {
          problems << " " << ColourName(s.look.foreground) << " on " << ColourName(s.look.background)
                   << (s.look.blink ? " blinking" : "");
        }
        problems << "\n";
      }
    }
  }
  std::ostringstream printed;
  PrintTo(shown, &printed);
  // Cell differences come before the cursor check, so a misplaced cursor gets its own message only
  // once the cells match.
  if (count > 0) return ::testing::AssertionFailure() << count << " cells differ:\n" << problems.str() << printed.str();
  if (compared.cursor && !want.cursorOpen &&
      (want.cursorColumn != shown.cursorColumn || want.cursorRow != shown.cursorRow)) {
    return ::testing::AssertionFailure() << "the cursor is not at column " << want.cursorColumn << " row "
                                         << want.cursorRow << "\n"
                                         << printed.str();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
