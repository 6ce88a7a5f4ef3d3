// A picture in character cells that keep its text: the drawing in block
// symbols (half blocks, quadrants or sextants), each cell in the two DOS
// colours that show most of its pixels, and the picture's texts written as
// characters in the cells where they stand, over the drawing.
//
// Rows are shared out over the picture evenly, except where two lines of
// text would fall into one row: then each line takes a row of its own and
// the drawing between them is given the rows left, so that no line of text
// is lost to another.
#pragma once

#include <string>

#include "view/terminal_picture.h"

namespace CellPicture {

// About `rows` rows (more where the texts have more lines) of `columns`
// cells, each row ending in the default colours and a line feed: SGR
// colours, glyphs and line ends only.
std::string Draw(const TerminalPicture::Image& image, int columns, int rows, TerminalPicture::Symbols symbols);

}  // namespace CellPicture
