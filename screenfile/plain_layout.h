// The layout of the .BBS file: plain code page 437 text with box glyphs.
// Each operation writes through ScreenFile, which the screen-file set has
// opened on this layout's file.
#pragma once

namespace PlainLayout {

void WriteHeader();
void WriteTextLine();
void WriteFooter();

}  // namespace PlainLayout
