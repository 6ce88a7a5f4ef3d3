// The glyphs of a stretch of one row of a console screen, as code page 437
// bytes: the console model's, or a frame a test kept.
#pragma once

#include <string>

#include "platform/console.h"

inline std::string ScreenText(const Console::Screen& screen, int column, int row, int length) {
  std::string text;
  for (int col = column; col < column + length; ++col) text += screen.At(col, row).glyph;
  return text;
}

// The model's row `row` from `column` on, `length` glyphs.
inline std::string ScreenText(int column, int row, int length) {
  return ScreenText(Console::Model(), column, row, length);
}
