#include "view/png_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace PngFile {
namespace {

void Failed(png_structp png, png_const_charp message) {
  auto* problem = static_cast<std::string*>(png_get_error_ptr(png));
  *problem = message;
  std::longjmp(png_jmpbuf(png), 1);
}

void Warned(png_structp, png_const_charp) {}

// Where the bytes go, and why a write of them failed: libpng's own writer
// says only "Write Error", which a full disk and a closed pipe share.
struct Sink {
  std::FILE* out;
  int error = 0;
};

void Put(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, length, sink->out) == length) return;
  sink->error = errno != 0 ? errno : EIO;
  png_error(png, std::strerror(sink->error));
}

void Flushed(png_structp) {}

}  // namespace

std::string Write(std::FILE* out, int width, int height, const Palette& palette, const RowPainter& paint) {
  std::string problem;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, Failed, Warned);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  // Made before the jump point, so that no object with a destructor is
  // skipped by a longjmp.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  std::vector<png_byte> packed(static_cast<std::size_t>(width + 1) / 2);
  Sink sink{out};
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &sink, Put, Flushed);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      paint(y, row.data());
      // Two pixels a byte, the left one in the high half.
      std::fill(packed.begin(), packed.end(), 0);
      for (int x = 0; x < width; ++x)
        packed[static_cast<std::size_t>(x / 2)] |= static_cast<png_byte>((row[static_cast<std::size_t>(x)] & 15) << (x % 2 ? 0 : 4));
      png_write_row(png, packed.data());
    }
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
  if (problem.empty() && (std::fflush(out) != 0 || std::ferror(out))) problem = std::strerror(errno);
  return problem;
}

}  // namespace PngFile
