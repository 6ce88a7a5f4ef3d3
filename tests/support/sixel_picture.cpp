#include "tests/support/sixel_picture.h"

#include <cctype>

namespace e2e {
namespace {

// The decimal number at `at` (moved past it); -1 when none is there.
int Number(std::string_view s, std::size_t& at) {
  if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return -1;
  int n = 0;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && n < 100000) n = n * 10 + (s[at++] - '0');
  return n;
}

// Numbers separated by ';' from `at`.
std::vector<int> Numbers(std::string_view s, std::size_t& at) {
  std::vector<int> numbers{Number(s, at)};
  while (at < s.size() && s[at] == ';') {
    ++at;
    numbers.push_back(Number(s, at));
  }
  return numbers;
}

}  // namespace

SixelPicture ReadSixels(std::string_view bytes) {
  SixelPicture p;
  const std::size_t start = bytes.find("\x1bP");
  const std::size_t q = start == std::string_view::npos ? start : bytes.find('q', start);
  const std::size_t end = q == std::string_view::npos ? q : bytes.find("\x1b\\", q);
  if (end == std::string_view::npos) {
    p.problem = "no whole sixel string";
    return p;
  }
  const std::string_view s = bytes.substr(q + 1, end - q - 1);
  std::size_t at = 0;
  if (at < s.size() && s[at] == '"') {
    ++at;
    const std::vector<int> raster = Numbers(s, at);
    if (raster.size() == 4) {
      p.width = raster[2];
      p.height = raster[3];
    }
  }
  if (p.width <= 0 || p.height <= 0) {
    p.problem = "no raster attributes with a size";
    return p;
  }
  p.pixels.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), -1);
  int x = 0, band = 0, colour = 0;
  while (at < s.size()) {
    const char c = s[at];
    if (c == '#') {
      ++at;
      const std::vector<int> n = Numbers(s, at);
      colour = n[0];
      if (n.size() == 5 && n[1] == 2) p.registers[colour] = {n[2], n[3], n[4]};
      continue;
    }
    if (c == '$' || c == '-') {
      ++at;
      x = 0;
      if (c == '-') ++band;
      continue;
    }
    int repeat = 1;
    if (c == '!') {
      ++at;
      repeat = Number(s, at);
      if (at >= s.size()) break;
    }
    const char sixel = s[at++];
    if (sixel < '?' || sixel > '~') {
      p.problem = std::string("a byte that is no sixel: ") + std::to_string(static_cast<unsigned char>(sixel));
      return p;
    }
    for (int r = 0; r < repeat; ++r, ++x) {
      for (int k = 0; k < 6; ++k) {
        if (!((sixel - '?') & (1 << k))) continue;
        const int y = band * 6 + k;
        if (y + 1 > p.drawnHeight) p.drawnHeight = y + 1;
        if (x < p.width && y < p.height) p.pixels[static_cast<std::size_t>(y) * p.width + x] = colour;
        else p.problem = "a pixel outside the raster";
      }
    }
  }
  return p;
}

}  // namespace e2e
