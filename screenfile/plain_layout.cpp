#include "screenfile/plain_layout.h"

#include "frontend/run_state.h"
#include "screenfile/glyphs.h"
#include "screenfile/layout_pieces.h"
#include "screenfile/screen_texts.h"

// The picture is a frame 79 columns wide: three boxes on its top edge hold
// the BBS name, the SysOp name and the date, a text box below them holds
// the lines, and the bottom edge carries the credit. Every box casts a
// shadow one column right and one row down: █ beside it, ▀ under it.

namespace PlainLayout {

using namespace Glyph;
using namespace LayoutPieces;

void WriteHeader() {
  // Row 1 continues the line LeadIn began: the tops of the three boxes.
  Put(Blanks(2));
  Put(DownAndRight);
  Put(Run(30, Horizontal));
  Put(DownAndLeft);
  Put(Blanks(5));
  Put(DownAndRight);
  Put(Run(20, Horizontal));
  Put(DownAndLeft);
  Put(Blanks(5));
  Put(DownAndRight);
  Put(Run(8, Horizontal));
  Put(DownAndLeft);
  EndRow();

  // Row 2: the frame's top edge runs through the middle of the boxes.
  Put(Piece(DownAndRight, Horizontal, Vertical));
  Put(RunState.BbsNameField);
  Put(Vertical);
  Put(Run(5, Horizontal));
  Put(Vertical);
  Put(RunState.SysopNameField);
  Put(Vertical);
  Put(Run(5, Horizontal));
  Put(Vertical);
  Put(RunState.DateStamp);
  Put(Piece(Vertical, Horizontal, Horizontal, DownAndLeft));
  EndRow();

  // Row 3: the bottoms of the boxes, each with its shadow block.
  Put(Piece(Vertical, ' ', UpAndRight));
  Put(Run(30, Horizontal));
  Put(Piece(UpAndLeft, FullBlock));
  Put(Blanks(4));
  Put(UpAndRight);
  Put(Run(20, Horizontal));
  Put(Piece(UpAndLeft, FullBlock));
  Put(Blanks(4));
  Put(UpAndRight);
  Put(Run(8, Horizontal));
  Put(Piece(UpAndLeft, FullBlock, ' ', Vertical));
  EndRow();

  // Row 4: the shadows under the boxes.
  Put(Vertical);
  Put(Blanks(2));
  Put(Run(32, UpperHalfBlock));
  Put(Blanks(5));
  Put(Run(22, UpperHalfBlock));
  Put(Blanks(5));
  Put(Run(10, UpperHalfBlock));
  Put(Piece(' ', Vertical));
  EndRow();

  // Row 5: the top of the text box.
  Put(Vertical);
  Put(Blanks(4));
  Put(DownAndRight);
  Put(Run(67, Horizontal));
  Put(DownAndLeft);
  Put(Blanks(4));
  Put(Vertical);
  EndRow();
}

void WriteTextLine() {
  // Cell 65 is always a blank and is not read; the two blanks after cell
  // 64 keep the right border in column 74 whichever key ended the line.
  Put(Vertical);
  Put(Blanks(4));
  Put(Piece(Vertical, ' '));
  Put(RunState.LineBuffer.Cells(1, 64));
  Put(Blanks(2));
  Put(Piece(Vertical, FullBlock));
  Put(Blanks(3));
  Put(Vertical);
  EndRow();
}

void WriteFooter() {
  // Row 1: the bottom of the text box.
  Put(Vertical);
  Put(Blanks(4));
  Put(UpAndRight);
  Put(Run(67, Horizontal));
  Put(Piece(UpAndLeft, FullBlock));
  Put(Blanks(3));
  Put(Vertical);
  EndRow();

  // Row 2: the text box's shadow.
  Put(Vertical);
  Put(Blanks(5));
  Put(Run(69, UpperHalfBlock));
  Put(Blanks(3));
  Put(Vertical);
  EndRow();

  // Row 3: the frame's bottom edge with the credit, and the byte 0x10
  // after its last column.
  Put(UpAndRight);
  Put(Run(17, Horizontal));
  Put(VerticalAndLeft);
  Put(CreditText);
  Put(VerticalAndRight);
  Put(Run(16, Horizontal));
  Put(UpAndLeft);
  Put('\x10');
  EndRow();
}

}  // namespace PlainLayout
