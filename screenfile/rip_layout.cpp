#include "screenfile/rip_layout.h"

#include "frontend/run_state.h"
#include "screenfile/layout_pieces.h"
#include "screenfile/screen_texts.h"

// The header is one RIPscrip scene on the 640 × 350 screen: a bevelled
// panel, a black text window outlined in light blue, the three header texts
// and the credit each drawn over a black copy of itself, and a <CLICK>
// button that sends a carriage return. The text lines that follow are plain
// ANSI text, which the caller's terminal shows inside that text window.
// Numbers are fixed-width base-36 MegaNums; a text parameter runs to the
// next "|", which is why no field may hold one.

namespace RipLayout {

using namespace LayoutPieces;

void WriteHeader() {
  // Line 1, after LeadIn: reset windows, forget mouse fields, text window
  // over the whole 80 × 25 screen.
  Put("!|*|1K|w0000270O02");
  EndRow();

  // Line 2: the whole screen again, in the 8 × 8 cell size, wrapping on.
  Put("!|w0000271610");
  EndRow();

  // Line 3: full viewport, reset again, the panel's button style, a solid
  // one-pixel line, normal write mode.
  Put("!|v0000HR9P|*|1K|1B0000020PWE060F080B080300020407000000|=00000001|W00");
  EndRow();

  // Line 4: the panel from (10,10) to (630,330), then the black text area
  // outlined in light blue, then the font and colour of the BBS name's
  // black copy.
  Put("!|Y00000100|1U0A0AHI961U00<><>|c09|S0100|B141OGO8M|R141OGO8M|Y08000200|c00");
  EndRow();

  // Line 5: the BBS name in black, then in yellow two pixels right and down.
  Put("!|@0U0K");
  Put(RunState.BbsNameField);
  Put("|c0E|@0W0M");
  Put(RunState.BbsNameField);
  EndRow();

  // Line 6: the SysOp name in black, then in white.
  Put("!|Y02000500|c00|@9Q1A");
  Put(RunState.SysopNameField);
  Put("|c0F|@9S1B");
  Put(RunState.SysopNameField);
  EndRow();

  // Line 7: the date in black, then in yellow.
  Put("!|Y03000100|c00|@E60O");
  Put(RunState.DateStamp);
  Put("|c0E|@E90Q");
  Put(RunState.DateStamp);
  EndRow();

  // Line 8: the <CLICK> button; its host command ^M is a carriage return.
  Put("!|1B00000201EE030F0809080100020407000000|Y00000100|1U168P3M910C00<><CLICK><>^M");
  EndRow();

  // Line 9: the text window for the lines (68 × 29 cells inside the black
  // area), then the credit in black.
  Put("!|w0609211110|c00|@7B8N");
  Put(CreditText);
  Put("|c0B");
  EndRow();

  // Line 10: the credit in light cyan, then the end of the commands.
  Put("!|@7C8O");
  Put(CreditText);
  Put("|#|#|#");
  EndRow();
}

void WriteTextLine() {
  // The line that Escape ended has no blanks after its cells.
  Put("\x1B[1;");
  Put(RunState.AnsiColourCode);
  Put("m");
  Put(RunState.LineBuffer.Cells(1, 64));
  if (RunState.LineCount != EscapeMark) Put(Blanks(2));
  EndRow();
}

void WriteFooter() {
  Put('\x10');
  EndRow();
}

}  // namespace RipLayout
