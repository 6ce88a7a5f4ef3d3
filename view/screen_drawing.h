// A screen as a picture's rows, for the PNG writer: a text screen's model
// in the VGA's 8 × 16 text font and its 16 colours, 80 columns (640
// pixels) by the rows the file fills, the screens of an appended file one
// below the other, blinking text in its colours, still; a .RIP's drawn
// picture as it is.
#pragma once

#include <vector>

#include "view/png_file.h"
#include "view/screen_model.h"
#include "view/terminal_picture.h"

namespace ScreenDrawing {

struct Drawing {
  int width = 0;
  int height = 0;
  PngFile::Palette palette = DosPalette::Colours;
  PngFile::RowPainter paint;
};

// rows: kept by the caller while the drawing is painted.
Drawing OfText(const ScreenModel::Reading& reading, std::vector<const ScreenModel::Row*>& rows);
// image: kept by the caller while the drawing is painted.
Drawing OfRip(const TerminalPicture::Image& image);

}  // namespace ScreenDrawing
