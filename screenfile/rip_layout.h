// The layout of the .RIP file: a RIPscrip scene, then the text lines as ANSI text.
// Each operation writes through ScreenFile, which the screen-file set has
// opened on this layout's file.
#pragma once

namespace RipLayout {

void WriteHeader();
void WriteTextLine();
void WriteFooter();

}  // namespace RipLayout
