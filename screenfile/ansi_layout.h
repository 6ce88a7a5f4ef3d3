// The layout of the .CLR file: the same picture coloured with ANSI escape sequences.
// Each operation writes through ScreenFile, which the screen-file set has
// opened on this layout's file.
#pragma once

namespace AnsiLayout {

void WriteHeader();
void WriteTextLine();
void WriteFooter();

}  // namespace AnsiLayout
