#include "screenfile/ansi_layout.h"

#include <string_view>

#include "platform/glyphs.h"
#include "screenfile/layout_pieces.h"

// The plain picture on a magenta panel. Every box, the panel included, has
// its left and top edges bold on its own colour and its right and bottom
// edges black, so it looks raised. An SGR changes only what it lists, so
// each piece sets just the colours that differ from the cell before it.

namespace AnsiLayout {

using namespace Glyph;
using namespace LayoutPieces;

namespace {

// Only the newsletter screen has its credit in the columns of the .BBS
// footer; the welcome screens have it one column further left.
struct CreditPlace {
  std::size_t dashesBefore;  // A
  std::size_t dashesAfter;   // B
};

CreditPlace CreditPlaceFor(std::string_view baseName) {
  return baseName == "SFNWSLTR" ? CreditPlace{17, 16} : CreditPlace{16, 17};
}

}  // namespace

std::string Header(const Screen::Content& content) {
  Rows out;
  // Row 1 places its boxes by cursor moves from the left margin, so a form
  // feed or LeadIn before it cannot shift them; columns 1–2, 35–39 and
  // 62–66 stay unwritten.
  out.Put(Piece("\x1B[?7h\x1B[255D\x1B[2C\x1B[0;1;34;44m", DownAndRight));
  out.Put(Run(30, Horizontal));
  out.Put(Piece("\x1B[0;30;44m", DownAndLeft, "\x1B[5C\x1B[1;34m", DownAndRight));
  out.Put(Run(20, Horizontal));
  out.Put(Piece("\x1B[0;30;44m", DownAndLeft, "\x1B[5C\x1B[1;34m", DownAndRight));
  out.Put(Run(8, Horizontal));
  out.Put(Piece("\x1B[0;30;44m", DownAndLeft, "\x1B[40m"));
  out.EndRow();

  // Row 2: the fields in bold yellow; the ─ right of each box is its
  // shadow, bold black on black.
  out.Put(Piece("\x1B[1;35;45m", DownAndRight, Horizontal, "\x1B[34;44m", Vertical, "\x1B[33m"));
  out.Put(content.bbsNameField);
  out.Put(Piece("\x1B[0;30;44m", Vertical, "\x1B[1;40m", Horizontal, "\x1B[35;45m", Run(4, Horizontal), "\x1B[34;44m",
            Vertical, "\x1B[33m"));
  out.Put(content.sysopNameField);
  out.Put(Piece("\x1B[0;30;44m", Vertical, "\x1B[1;40m", Horizontal, "\x1B[35;45m", Run(4, Horizontal), "\x1B[34;44m",
            Vertical, "\x1B[33m"));
  out.Put(content.dateStamp);
  out.Put(Piece("\x1B[0;30;44m", Vertical, "\x1B[1;40m", Horizontal, "\x1B[35;45m", Horizontal, "\x1B[0;30;45m",
            DownAndLeft, "\x1B[40m"));
  out.EndRow();

  // Row 3: the bottoms of the boxes and their shadow blocks.
  out.Put(Piece("\x1B[1;35;45m", Vertical, ' ', "\x1B[34;44m", UpAndRight, "\x1B[0;30;44m"));
  out.Put(Run(30, Horizontal));
  out.Put(Piece(UpAndLeft, "\x1B[45m", FullBlock, Blanks(4), "\x1B[1;34;44m", UpAndRight, "\x1B[0;30;44m"));
  out.Put(Run(20, Horizontal));
  out.Put(Piece(UpAndLeft, "\x1B[45m", FullBlock, Blanks(4), "\x1B[1;34;44m", UpAndRight, "\x1B[0;30;44m"));
  out.Put(Run(8, Horizontal));
  out.Put(Piece(UpAndLeft, "\x1B[45m", FullBlock, ' ', Vertical, "\x1B[40m"));
  out.EndRow();

  // Row 4: the shadows under the boxes.
  out.Put(Piece("\x1B[1;35;45m", Vertical, Blanks(2), "\x1B[0;30;45m"));
  out.Put(Run(32, UpperHalfBlock));
  out.Put(Blanks(5));
  out.Put(Run(22, UpperHalfBlock));
  out.Put(Blanks(5));
  out.Put(Run(10, UpperHalfBlock));
  out.Put(Piece(' ', Vertical, "\x1B[40m"));
  out.EndRow();

  // Row 5: the top of the text box.
  out.Put(Piece("\x1B[1;35;45m", Vertical, Blanks(4), "\x1B[34;44m", DownAndRight));
  out.Put(Run(67, Horizontal));
  out.Put(Piece("\x1B[0;30;44m", DownAndLeft));
  out.Put(Piece("\x1B[45m", Blanks(4), Vertical, "\x1B[0m"));
  out.EndRow();
  return std::move(out).Bytes();
}

std::string Line(const Screen::Content& content, const Screen::TextLine& line) {
  Rows out;
  // The cells in bold, in the colour the user chose, on the text box's
  // blue.
  out.Put(Piece("\x1B[0;1;35;45m", Vertical, Blanks(4), "\x1B[34;44m", Vertical, ' ', "\x1B[1;"));
  out.Put(content.ansiColourCode);
  out.Put("m");
  out.Put(line.cells);
  out.Put(Blanks(2));
  out.Put(Piece("\x1B[0;30;44m", Vertical, "\x1B[45m", FullBlock, Blanks(3), Vertical, "\x1B[0m"));
  out.EndRow();
  return std::move(out).Bytes();
}

std::string Footer(const Screen::Content& content) {
  Rows out;
  // Row 1 starts from the left margin like header row 1, so the text box
  // closes in its own columns whatever the caller's cursor did.
  out.Put(Piece("\x1B[?7h\x1B[255D\x1B[0;1;35;45m", Vertical, Blanks(4), "\x1B[34;44m", UpAndRight, "\x1B[0;30;44m"));
  out.Put(Run(67, Horizontal));
  out.Put(Piece(UpAndLeft, "\x1B[45m", FullBlock, Blanks(3), Vertical, "\x1B[40m"));
  out.EndRow();

  // Row 2: the text box's shadow.
  out.Put(Piece("\x1B[1;35;45m", Vertical, Blanks(5), "\x1B[0;30;45m"));
  out.Put(Run(69, UpperHalfBlock));
  out.Put(Piece(Blanks(3), Vertical, "\x1B[40m"));
  out.EndRow();

  // Row 3: the panel's bottom edge with the credit in white.
  const CreditPlace place = CreditPlaceFor(content.baseName);
  out.Put(Piece("\x1B[1;35;45m", UpAndRight, "\x1B[0;30;45m"));
  out.Put(Run(place.dashesBefore, Horizontal));
  out.Put(Piece(VerticalAndLeft, "\x1B[37m"));
  out.Put(content.credit);
  out.Put("\x1B[30m");
  out.Put(VerticalAndRight);
  out.Put(Run(place.dashesAfter, Horizontal));
  out.Put(Piece(UpAndLeft, "\x1B[0m"));
  out.Put('\x10');
  out.EndRow();
  return std::move(out).Bytes();
}

}  // namespace AnsiLayout
