#include "screenfile/plain_layout.h"

#include "platform/glyphs.h"
#include "screenfile/layout_pieces.h"

// The picture is a frame 79 columns wide: three boxes on its top edge hold
// the BBS name, the SysOp name and the date, a text box below them holds
// the lines, and the bottom edge carries the credit. Every box casts a
// shadow one column right and one row down: █ beside it, ▀ under it.

namespace PlainLayout {

using namespace Glyph;
using namespace LayoutPieces;

std::string Header(const Screen::Content& content) {
  Rows out;
  // Row 1 continues the line LeadIn began: the tops of the three boxes.
  out.Put(Blanks(2));
  out.Put(DownAndRight);
  out.Put(Run(30, Horizontal));
  out.Put(DownAndLeft);
  out.Put(Blanks(5));
  out.Put(DownAndRight);
  out.Put(Run(20, Horizontal));
  out.Put(DownAndLeft);
  out.Put(Blanks(5));
  out.Put(DownAndRight);
  out.Put(Run(8, Horizontal));
  out.Put(DownAndLeft);
  out.EndRow();

  // Row 2: the frame's top edge runs through the middle of the boxes.
  out.Put(Piece(DownAndRight, Horizontal, Vertical));
  out.Put(content.bbsNameField);
  out.Put(Vertical);
  out.Put(Run(5, Horizontal));
  out.Put(Vertical);
  out.Put(content.sysopNameField);
  out.Put(Vertical);
  out.Put(Run(5, Horizontal));
  out.Put(Vertical);
  out.Put(content.dateStamp);
  out.Put(Piece(Vertical, Horizontal, Horizontal, DownAndLeft));
  out.EndRow();

  // Row 3: the bottoms of the boxes, each with its shadow block.
  out.Put(Piece(Vertical, ' ', UpAndRight));
  out.Put(Run(30, Horizontal));
  out.Put(Piece(UpAndLeft, FullBlock));
  out.Put(Blanks(4));
  out.Put(UpAndRight);
  out.Put(Run(20, Horizontal));
  out.Put(Piece(UpAndLeft, FullBlock));
  out.Put(Blanks(4));
  out.Put(UpAndRight);
  out.Put(Run(8, Horizontal));
  out.Put(Piece(UpAndLeft, FullBlock, ' ', Vertical));
  out.EndRow();

  // Row 4: the shadows under the boxes.
  out.Put(Vertical);
  out.Put(Blanks(2));
  out.Put(Run(32, UpperHalfBlock));
  out.Put(Blanks(5));
  out.Put(Run(22, UpperHalfBlock));
  out.Put(Blanks(5));
  out.Put(Run(10, UpperHalfBlock));
  out.Put(Piece(' ', Vertical));
  out.EndRow();

  // Row 5: the top of the text box.
  out.Put(Vertical);
  out.Put(Blanks(4));
  out.Put(DownAndRight);
  out.Put(Run(67, Horizontal));
  out.Put(DownAndLeft);
  out.Put(Blanks(4));
  out.Put(Vertical);
  out.EndRow();
  return std::move(out).Bytes();
}

std::string Line(const Screen::Content&, const Screen::TextLine& line) {
  Rows out;
  // The two blanks after the 64 cells keep the right border in column 74
  // whichever key ended the line.
  out.Put(Vertical);
  out.Put(Blanks(4));
  out.Put(Piece(Vertical, ' '));
  out.Put(line.cells);
  out.Put(Blanks(2));
  out.Put(Piece(Vertical, FullBlock));
  out.Put(Blanks(3));
  out.Put(Vertical);
  out.EndRow();
  return std::move(out).Bytes();
}

std::string Footer(const Screen::Content& content) {
  Rows out;
  // Row 1: the bottom of the text box.
  out.Put(Vertical);
  out.Put(Blanks(4));
  out.Put(UpAndRight);
  out.Put(Run(67, Horizontal));
  out.Put(Piece(UpAndLeft, FullBlock));
  out.Put(Blanks(3));
  out.Put(Vertical);
  out.EndRow();

  // Row 2: the text box's shadow.
  out.Put(Vertical);
  out.Put(Blanks(5));
  out.Put(Run(69, UpperHalfBlock));
  out.Put(Blanks(3));
  out.Put(Vertical);
  out.EndRow();

  // Row 3: the frame's bottom edge with the credit, and the byte 0x10
  // after its last column.
  out.Put(UpAndRight);
  out.Put(Run(17, Horizontal));
  out.Put(VerticalAndLeft);
  out.Put(content.credit);
  out.Put(VerticalAndRight);
  out.Put(Run(16, Horizontal));
  out.Put(UpAndLeft);
  out.Put('\x10');
  out.EndRow();
  return std::move(out).Bytes();
}

}  // namespace PlainLayout
