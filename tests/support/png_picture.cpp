/*
 * Decodes a PNG into packed RGB bytes and gathers the distinct colours of a character cell or the
 * whole picture. Both readers start libpng on their source and hand over to Finish, which converts
 * the pixels and frees the image. Failures come back as text in problem, not as exceptions from
 * libpng.
 */
#include "tests/support/png_picture.h"

#include <png.h>

std::ostream& DosPalette::operator<<(std::ostream& out, const Rgb& c) {
  return out << '(' << int(c.red) << ',' << int(c.green) << ',' << int(c.blue) << ')';
}

namespace e2e {
namespace {

PngPicture Finish(png_image& image) {
  PngPicture drawn;
  // The readers ignore the begin call's result because the image itself records the failure.
  if (PNG_IMAGE_FAILED(image)) {
    drawn.problem = image.message;
    png_image_free(&image);
    return drawn;
  }
  // Set before PNG_IMAGE_SIZE, which depends on it: 640 × 400 pixels at 3 bytes take 768000.
  image.format = PNG_FORMAT_RGB;
  drawn.width = static_cast<int>(image.width);
  drawn.height = static_cast<int>(image.height);
  drawn.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, drawn.rgb.data(), 0, nullptr)) {
    const std::string problem = image.message;
    // Clears the size too, so Cell and All find no pixels after a failed read.
    drawn = {};
    drawn.problem = problem;
  }
  png_image_free(&image);
  return drawn;
}

}  // namespace

// Unchecked: x and y must lie inside the picture.
Rgb PngPicture::At(int x, int y) const {
  const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Colours PngPicture::Cell(int column, int row) const {
  Colours seen;
  // Column 2 covers x 8 to 15; cells over the right or bottom edge are clipped.
  for (int y = (row - 1) * CellHeight; y < row * CellHeight && y < height; ++y)
    for (int x = (column - 1) * CellWidth; x < column * CellWidth && x < width; ++x) seen.insert(At(x, y));
  return seen;
}

Colours PngPicture::All() const {
  Colours seen;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) seen.insert(At(x, y));
  return seen;
}

PngPicture ReadPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_file(&image, file.c_str());
  return Finish(image);
}

PngPicture ReadPngBytes(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
  return Finish(image);
}

}  // namespace e2e
