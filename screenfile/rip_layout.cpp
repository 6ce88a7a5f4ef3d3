#include "screenfile/rip_layout.h"

#include "screenfile/layout_pieces.h"

// The header is one RIPscrip scene on the 640 × 350 screen: a bevelled
// panel, a black text window outlined in light blue, the three header texts
// and the credit each drawn over a black copy of itself, and a <CLICK>
// button that sends a carriage return. The text lines that follow are plain
// ANSI text, which the caller's terminal shows inside that text window.
// Numbers are fixed-width base-36 MegaNums; a text parameter runs to the
// next "|", which is why no field may hold one.

namespace RipLayout {

using namespace LayoutPieces;

std::string Header(const Screen::Content& content) {
  Rows out;
  // Line 1, after LeadIn: reset windows, forget mouse fields, text window
  // over the whole 80 × 25 screen.
  out.Put("!|*|1K|w0000270O02");
  out.EndRow();

  // Line 2: the whole screen again, in the 8 × 8 cell size, wrapping on.
  out.Put("!|w0000271610");
  out.EndRow();

  // Line 3: full viewport, reset again, the panel's button style, a solid
  // one-pixel line, normal write mode.
  out.Put("!|v0000HR9P|*|1K|1B0000020PWE060F080B080300020407000000|=00000001|W00");
  out.EndRow();

  // Line 4: the panel from (10,10) to (630,330), then the black text area
  // outlined in light blue, then the font and colour of the BBS name's
  // black copy.
  out.Put("!|Y00000100|1U0A0AHI961U00<><>|c09|S0100|B141OGO8M|R141OGO8M|Y08000200|c00");
  out.EndRow();

  // Line 5: the BBS name in black, then in yellow two pixels right and down.
  out.Put("!|@0U0K");
  out.Put(content.bbsNameField);
  out.Put("|c0E|@0W0M");
  out.Put(content.bbsNameField);
  out.EndRow();

  // Line 6: the SysOp name in black, then in white.
  out.Put("!|Y02000500|c00|@9Q1A");
  out.Put(content.sysopNameField);
  out.Put("|c0F|@9S1B");
  out.Put(content.sysopNameField);
  out.EndRow();

  // Line 7: the date in black, then in yellow.
  out.Put("!|Y03000100|c00|@E60O");
  out.Put(content.dateStamp);
  out.Put("|c0E|@E90Q");
  out.Put(content.dateStamp);
  out.EndRow();

  // Line 8: the <CLICK> button; its host command ^M is a carriage return.
  out.Put("!|1B00000201EE030F0809080100020407000000|Y00000100|1U168P3M910C00<><CLICK><>^M");
  out.EndRow();

  // Line 9: the text window for the lines (68 × 29 cells inside the black
  // area), then the credit in black.
  out.Put("!|w0609211110|c00|@7B8N");
  out.Put(content.credit);
  out.Put("|c0B");
  out.EndRow();

  // Line 10: the credit in light cyan, then the end of the commands.
  out.Put("!|@7C8O");
  out.Put(content.credit);
  out.Put("|#|#|#");
  out.EndRow();
  return std::move(out).Bytes();
}

std::string Line(const Screen::Content& content, const Screen::TextLine& line) {
  Rows out;
  // The line that Escape ended has no blanks after its cells.
  out.Put("\x1B[1;");
  out.Put(content.ansiColourCode);
  out.Put("m");
  out.Put(line.cells);
  if (!line.endedByEscape) out.Put(Blanks(2));
  out.EndRow();
  return std::move(out).Bytes();
}

std::string Footer(const Screen::Content&) {
  Rows out;
  out.Put('\x10');
  out.EndRow();
  return std::move(out).Bytes();
}

}  // namespace RipLayout
