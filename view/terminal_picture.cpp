#include "view/terminal_picture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "view/cell_picture.h"
#include "view/png_file.h"

namespace TerminalPicture {
namespace {

constexpr int MostColumns = 80;
// The kitty protocol carries a picture in pieces of at most this many
// base64 bytes.
constexpr std::size_t KittyChunk = 4096;

int CeilDiv(long a, long b) { return static_cast<int>((a + b - 1) / b); }

// The order in which a 4 × 4 block of a smaller picture's pixels takes
// the colours under it: spread out, so that the shares stay even across
// any area.
constexpr std::array<std::array<int, 4>, 4> Spread = {{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// Each pixel of a smaller picture one of the palette indexes of the source
// pixels under it, chosen so that every colour keeps its share of the
// area: a dither of blue on black stays blue on black, and thin bright
// lines stay in a share of their pixels. The colour that most of them
// hold would leave a half-and-half dither to whichever index comes first
// and drop every colour that covers less than half, darkening the
// picture; a blend would give colours it does not have.
Image Shrunk(const Image& image, int width, int height) {
  if (width == image.width && height == image.height) return image;
  Image small;
  small.width = width;
  small.height = height;
  small.palette = image.palette;
  small.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
      std::array<int, 16> count{};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) ++count[image.pixels[static_cast<std::size_t>(sy) * image.width + sx] & 15u];
      // The colour whose share of the pixels under it holds this pixel's
      // place in the block's order, the place at the middle of its 16th.
      const long under = static_cast<long>(x1 - x0) * (y1 - y0);
      const long place = (2L * Spread[static_cast<std::size_t>(y & 3)][static_cast<std::size_t>(x & 3)] + 1) * under;
      long before = 0;
      std::size_t colour = 0;
      while (colour < 15 && 32 * (before + count[colour]) <= place) before += count[colour++];
      small.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(colour);
    }
  }
  return small;
}

// Sixels: the 16 colour registers, then each band of six rows colour by
// colour. The last band is padded with rows no colour sets, so the
// picture keeps its own height; pixels no colour sets stay as they are.
std::string Sixels(const Image& image) {
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const DosPalette::Rgb& c = image.palette[i];
    auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
    out += "#" + std::to_string(i) + ";2;" + percent(c.red) + ";" + percent(c.green) + ";" + percent(c.blue);
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(image.width));
  for (int top = 0; top < image.height; top += 6) {
    bool firstColour = true;
    for (int colour = 0; colour < 16; ++colour) {
      int used = 0;  // the columns up to the last one this colour sets
      for (int x = 0; x < image.width; ++x) {
        std::uint8_t b = 0;
        for (int k = 0; k < 6 && top + k < image.height; ++k)
          if ((image.pixels[static_cast<std::size_t>(top + k) * image.width + x] & 15u) == static_cast<unsigned>(colour)) b |= static_cast<std::uint8_t>(1u << k);
        bits[static_cast<std::size_t>(x)] = b;
        if (b != 0) used = x + 1;
      }
      if (used == 0) continue;
      if (!firstColour) out += '$';
      firstColour = false;
      out += "#" + std::to_string(colour);
      for (int x = 0; x < used;) {
        int run = 1;
        while (x + run < used && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) ++run;
        const char sixel = static_cast<char>(63 + bits[static_cast<std::size_t>(x)]);
        out += run > 3 ? "!" + std::to_string(run) + sixel : std::string(static_cast<std::size_t>(run), sixel);
        x += run;
      }
    }
    if (top + 6 < image.height) out += '-';
  }
  return out + "\x1b\\";
}

std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = (v << 8) | (k < left ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= left ? digits[(v >> (18 - 6 * k)) & 63u] : '=';
  }
  return out;
}

// The kitty graphics protocol: the picture as its own PNG (f=100), shown
// over whole cells, no answer asked for (q=2), so that none is left for
// the shell.
std::string Kitty(const Image& image, const Fit& fit) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&buffer, &size);
  if (memory == nullptr) return {};
  const std::string problem =
      PngFile::Write(memory, image.width, image.height, image.palette, [&image](int y, std::uint8_t* row) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width, row);
      });
  std::fclose(memory);
  const std::string png(buffer, size);
  std::free(buffer);
  if (!problem.empty()) return {};
  const std::string data = Base64(png);
  std::string out;
  for (std::size_t at = 0; at < data.size(); at += KittyChunk) {
    const bool more = at + KittyChunk < data.size();
    out += "\x1b_G";
    if (at == 0)
      out += "a=T,f=100,q=2,c=" + std::to_string(fit.columns) + ",r=" + std::to_string(fit.rows) + ",";
    out += std::string("m=") + (more ? "1" : "0") + ";" + data.substr(at, KittyChunk) + "\x1b\\";
  }
  return out;
}

}  // namespace

Fit FitIn(const Terminal& t, int width, int height) {
  Fit fit;
  const int cellWidth = std::max(t.cellWidth, 1), cellHeight = std::max(t.cellHeight, 1);
  const int spareRows = t.rows > 0 ? std::max(t.rows - 1, 1) : 0;  // the last row for the prompt
  if (t.way == Way::Cells) {
    fit.columns = std::clamp(t.columns, 1, MostColumns);
    fit.rows = std::max(1, static_cast<int>((2L * height * fit.columns * cellWidth / (static_cast<long>(width) * cellHeight) + 1) / 2));
    if (spareRows > 0 && fit.rows > spareRows) {
      fit.rows = spareRows;
      fit.columns = std::max(1, static_cast<int>(static_cast<long>(spareRows) * width * cellHeight /
                                                 (static_cast<long>(height) * cellWidth)));
    }
    fit.width = width;
    fit.height = height;
    return fit;
  }
  // The largest scale, at most 1, at which the picture fits: both sides
  // by the same fraction.
  const long roomWidth = static_cast<long>(std::max(t.columns, 1)) * cellWidth;
  const long roomHeight = spareRows > 0 ? static_cast<long>(spareRows) * cellHeight : height;
  fit.width = width;
  fit.height = height;
  if (roomWidth * height < roomHeight * width) {  // the width decides
    if (roomWidth < width) {
      fit.width = static_cast<int>(roomWidth);
      fit.height = static_cast<int>(std::max(1L, roomWidth * height / width));
    }
  } else if (roomHeight < height) {
    fit.height = static_cast<int>(roomHeight);
    fit.width = static_cast<int>(std::max(1L, roomHeight * width / height));
  }
  fit.columns = CeilDiv(fit.width, cellWidth);
  fit.rows = CeilDiv(fit.height, cellHeight);
  return fit;
}

std::string Draw(const Image& image, const Terminal& terminal) {
  if (image.width <= 0 || image.height <= 0) return {};
  const Fit fit = FitIn(terminal, image.width, image.height);
  std::string out;
  switch (terminal.way) {
    case Way::Sixels:
      out = Sixels(Shrunk(image, fit.width, fit.height));
      break;
    case Way::Kitty:
      out = Kitty(image, fit);
      break;
    case Way::Cells:
      return CellPicture::Draw(image, fit.columns, fit.rows, terminal.symbols);
  }
  return out + "\n";
}

}  // namespace TerminalPicture
