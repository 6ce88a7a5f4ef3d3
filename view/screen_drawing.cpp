#include "view/screen_drawing.h"

#include <algorithm>

#include "platform/pc_font.h"

namespace ScreenDrawing {

// The text screens' rows under one another, at least one row.
Drawing OfText(const ScreenModel::Reading& reading, std::vector<const ScreenModel::Row*>& rows) {
  static const ScreenModel::Row Blank{};
  for (const ScreenModel::Screen& screen : reading.screens)
    for (const ScreenModel::Row& row : screen.rows) rows.push_back(&row);
  if (rows.empty()) rows.push_back(&Blank);
  const PcFont::Font font = PcFont::Vga();
  Drawing d;
  d.width = ScreenModel::Columns * font.width;
  d.height = static_cast<int>(rows.size()) * font.height;
  d.paint = [font, &rows](int y, std::uint8_t* out) {
    const ScreenModel::Row& row = *rows[static_cast<std::size_t>(y / font.height)];
    const int line = y % font.height;
    for (const ScreenModel::Cell& cell : row)
      for (int x = 0; x < font.width; ++x) *out++ = font.Lit(cell.byte, x, line) ? cell.foreground : cell.background;
  };
  return d;
}

Drawing OfRip(const TerminalPicture::Image& image) {
  Drawing d;
  d.width = image.width;
  d.height = image.height;
  d.palette = image.palette;
  d.paint = [&image](int y, std::uint8_t* out) {
    const auto from = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
    std::copy(from, from + image.width, out);
  };
  return d;
}

}  // namespace ScreenDrawing
