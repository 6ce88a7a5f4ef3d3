#include "view/cell_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/codepage.h"

namespace CellPicture {
namespace {

using TerminalPicture::Image;
using TerminalPicture::Symbols;

// The colours present in each 8 × 8 block of the picture, a bit each: a
// text's letters are there still if their colour is in the blocks under
// them.
class ColourBlocks {
 public:
  explicit ColourBlocks(const Image& image)
      : columns_((image.width + 7) / 8), rows_((image.height + 7) / 8),
        masks_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        masks_[static_cast<std::size_t>(y / 8) * columns_ + x / 8] |=
            static_cast<std::uint16_t>(1u << (image.pixels[static_cast<std::size_t>(y) * image.width + x] & 15u));
  }
  bool Holds(int x0, int y0, int x1, int y1, std::uint8_t colour) const {
    for (int by = y0 / 8; by <= y1 / 8; ++by)
      for (int bx = x0 / 8; bx <= x1 / 8; ++bx)
        if (masks_[static_cast<std::size_t>(by) * columns_ + bx] & (1u << (colour & 15u))) return true;
    return false;
  }

 private:
  int columns_, rows_;
  std::vector<std::uint16_t> masks_;
};

// How many pixels of a colour a box holds, from a running sum of each
// colour that a text has, made when first asked: thousands of texts cost
// a look each, not their area.
class ColourCounts {
 public:
  explicit ColourCounts(const Image& image) : image_(image) {}
  int In(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    std::vector<int>& sum = sums_[colour & 15u];
    const int w = image_.width + 1;
    if (sum.empty()) {
      sum.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(image_.height + 1), 0);
      for (int y = 0; y < image_.height; ++y)
        for (int x = 0; x < image_.width; ++x)
          sum[static_cast<std::size_t>(y + 1) * w + x + 1] =
              sum[static_cast<std::size_t>(y) * w + x + 1] + sum[static_cast<std::size_t>(y + 1) * w + x] -
              sum[static_cast<std::size_t>(y) * w + x] +
              ((image_.pixels[static_cast<std::size_t>(y) * image_.width + x] & 15u) == (colour & 15u));
    }
    auto at = [&](int x, int y) { return sum[static_cast<std::size_t>(y) * w + x]; };
    return at(x1 + 1, y1 + 1) - at(x0, y1 + 1) - at(x1 + 1, y0) + at(x0, y0);
  }

 private:
  const Image& image_;
  std::array<std::vector<int>, 16> sums_;
};

struct Box {
  int x0, y0, x1, y1;
  long Area() const { return static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1); }
};

long Overlap(const Box& a, const Box& b) {
  const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) + 1, h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) + 1;
  return w > 0 && h > 0 ? static_cast<long>(w) * h : 0;
}

// One character of a text: the part of the text's box it takes.
Box CharBox(const Rip::Text& t, std::size_t i) {
  const Rip::Letter b = Rip::LetterOf(t, i);
  return {b.x0, b.y0, b.x1, b.y1};
}

// A text cut to the picture; nothing when it lies wholly outside.
bool OnPicture(const Box& b, const Image& image) {
  return b.x1 >= 0 && b.y1 >= 0 && b.x0 < image.width && b.y0 < image.height;
}
Box Clipped(Box b, const Image& image) {
  return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, image.width - 1), std::min(b.y1, image.height - 1)};
}

// Which of the picture's texts still show: a letter that has lost half
// the pixels it was drawn with in its colour (erased, then maybe another
// text drawn near it in the same colour), a letter whose colour is gone
// from around it, or one that a later text was drawn over (a drop shadow
// under its text), does not.
std::vector<std::vector<bool>> Showing(const Image& image) {
  const ColourBlocks blocks(image);
  ColourCounts counts(image);
  std::vector<std::vector<bool>> shows(image.texts.size());
  for (std::size_t r = 0; r < image.texts.size(); ++r) {
    const Rip::Text& t = image.texts[r];
    shows[r].assign(t.bytes.size(), false);
    for (std::size_t i = 0; i < t.bytes.size(); ++i) {
      const Box b = CharBox(t, i);
      if (t.bytes[i] == ' ' || t.bytes[i] == 0 || !OnPicture(b, image)) continue;
      if (i < t.drawn.size() && t.drawn[i] > 0) {
        const Rip::Letter g = Rip::GlyphOf(t, i);
        const Box own = Clipped({g.x0, g.y0, g.x1, g.y1}, image);
        shows[r][i] = OnPicture({g.x0, g.y0, g.x1, g.y1}, image) &&
                      2 * counts.In(own.x0, own.y0, own.x1, own.y1, t.colour) > t.drawn[i];
        continue;
      }
      // Its neighbours' room too: a byte the font has no glyph for still
      // shows between letters that are there.
      const int wide = b.x1 - b.x0 + 1, tall = b.y1 - b.y0 + 1;
      const Box c = Clipped(t.upwards ? Box{b.x0, b.y0 - tall, b.x1, b.y1 + tall} : Box{b.x0 - wide, b.y0, b.x1 + wide, b.y1},
                            image);
      shows[r][i] = blocks.Holds(c.x0, c.y0, c.x1, c.y1, t.colour);
    }
  }
  // Newest first: the letters of older texts that lie more than half
  // under newer ones' boxes do not show. The boxes are marked in 4 × 4
  // blocks, so that a file of thousands of texts costs their area once.
  constexpr int Block = 4;
  const int across = (image.width + Block - 1) / Block, down = (image.height + Block - 1) / Block;
  std::vector<bool> covered(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), false);
  for (std::size_t r = image.texts.size(); r-- > 0;) {
    const Rip::Text& t = image.texts[r];
    for (std::size_t i = 0; i < t.bytes.size(); ++i) {
      const Box b = CharBox(t, i);
      if (!shows[r][i] || !OnPicture(b, image)) continue;
      const Box c = Clipped(b, image);
      int under = 0, all = 0;
      for (int by = c.y0 / Block; by <= c.y1 / Block; ++by)
        for (int bx = c.x0 / Block; bx <= c.x1 / Block; ++bx, ++all)
          under += covered[static_cast<std::size_t>(by) * across + bx];
      if (2 * under > all) shows[r][i] = false;
    }
    const Box whole{t.x0, t.y0, t.x1, t.y1};
    if (!OnPicture(whole, image)) continue;
    const Box c = Clipped(whole, image);
    for (int by = c.y0 / Block; by <= c.y1 / Block; ++by)
      for (int bx = c.x0 / Block; bx <= c.x1 / Block; ++bx) covered[static_cast<std::size_t>(by) * across + bx] = true;
  }
  // A blank between letters that show shows too, as a blank cell: a line
  // reads as words, not as words on the drawing.
  for (std::size_t r = 0; r < image.texts.size(); ++r) {
    const std::string& bytes = image.texts[r].bytes;
    bool before = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != ' ') {
        before = shows[r][i];
        continue;
      }
      const std::size_t next = bytes.find_first_not_of(' ', i);
      if (before && next != std::string::npos && shows[r][next]) shows[r][i] = true;
    }
  }
  return shows;
}

// The rows: for each pixel row of the picture, the cell row it goes to,
// and for each text across, the row of its line.
struct Rows {
  int count = 0;
  std::vector<int> ofPixel;
  std::vector<int> ofText;
};

Rows ShareRows(const Image& image, const std::vector<std::vector<bool>>& shows, int rows) {
  // The lines: texts across whose heights overlap by half the lower one.
  struct Line {
    int y0, y1;
    std::vector<std::size_t> texts;
  };
  std::vector<std::size_t> order;
  for (std::size_t r = 0; r < image.texts.size(); ++r)
    if (!image.texts[r].upwards && std::find(shows[r].begin(), shows[r].end(), true) != shows[r].end())
      order.push_back(r);
  auto centre = [&](std::size_t r) { return image.texts[r].y0 + image.texts[r].y1; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return centre(a) < centre(b); });
  std::vector<Line> lines;
  for (std::size_t r : order) {
    const Rip::Text& t = image.texts[r];
    if (!lines.empty()) {
      Line& last = lines.back();
      const int shared = std::min(last.y1, t.y1) - std::max(last.y0, t.y0) + 1;
      if (2 * shared >= std::min(last.y1 - last.y0, t.y1 - t.y0) + 1) {
        last.y0 = std::min(last.y0, t.y0);
        last.y1 = std::max(last.y1, t.y1);
        last.texts.push_back(r);
        continue;
      }
    }
    lines.push_back({t.y0, t.y1, {r}});
  }

  Rows out;
  out.count = std::max({rows, static_cast<int>(lines.size()), 1});
  const int height = image.height;
  auto even = [&](double y) { return y * out.count / height; };
  // Each line's row: its even one, or the next free below the line above,
  // or, near the bottom, the last free above the line below.
  std::vector<int> row(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    row[i] = std::clamp(static_cast<int>(even((lines[i].y0 + lines[i].y1 + 1) / 2.0)), 0, out.count - 1);
    if (i > 0) row[i] = std::max(row[i], row[i - 1] + 1);
  }
  for (std::size_t i = lines.size(); i-- > 0;) row[i] = std::min(row[i], (i + 1 < lines.size() ? row[i + 1] : out.count) - 1);

  // The pixel rows to cell rows: straight between the lines' centres,
  // which stand where their rows are, and the picture's top and bottom.
  std::vector<std::pair<double, double>> anchors = {{0.0, 0.0}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double y = (lines[i].y0 + lines[i].y1 + 1) / 2.0;
    const double at = static_cast<int>(even(y)) == row[i] ? even(y) : row[i] + 0.5;
    if (y > anchors.back().first && at > anchors.back().second && y < height && at < out.count) anchors.push_back({y, at});
  }
  anchors.push_back({static_cast<double>(height), static_cast<double>(out.count)});
  out.ofPixel.resize(static_cast<std::size_t>(height));
  std::size_t a = 0;
  for (int y = 0; y < height; ++y) {
    const double middle = y + 0.5;
    while (a + 2 < anchors.size() && middle >= anchors[a + 1].first) ++a;
    const auto& [y0, r0] = anchors[a];
    const auto& [y1, r1] = anchors[a + 1];
    out.ofPixel[static_cast<std::size_t>(y)] =
        std::clamp(static_cast<int>(r0 + (middle - y0) * (r1 - r0) / (y1 - y0)), 0, out.count - 1);
  }
  out.ofText.assign(image.texts.size(), -1);
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t r : lines[i].texts) out.ofText[r] = row[i];
  return out;
}

struct Cell {
  bool shown = false;
  unsigned char byte = ' ';
  std::uint8_t colour = 7;
  int background = -1;
  Box box{};  // the character's own, for a later text to hide it by
  std::size_t text = 0;  // which text it is of
};

// Each text's letters into the cells: a line across from the column the
// middle of its showing letters stands at, letter after letter; upwards, a
// letter a row. What does not show at either end, blanks above all,
// counts for nothing: a line of the text window, filled out with blanks
// to its width, is wider than a narrow window's cells, and placed by its
// whole width it would go to the first column, over the drawing, away
// from where its letters stand.
void Write(std::vector<std::vector<Cell>>& cells, const Image& image, const std::vector<std::vector<bool>>& shows,
           const Rows& rows, int columns) {
  for (std::size_t r = 0; r < image.texts.size(); ++r) {
    const Rip::Text& t = image.texts[r];
    const Box over{t.x0, t.y0, t.x1, t.y1};
    const auto first = std::find(shows[r].begin(), shows[r].end(), true);
    if (first == shows[r].end()) continue;
    const auto from = static_cast<std::size_t>(first - shows[r].begin());
    const auto to = static_cast<std::size_t>(shows[r].rend() - std::find(shows[r].rbegin(), shows[r].rend(), true));
    const auto n = static_cast<int>(to - from);
    const double middle = (CharBox(t, from).x0 + CharBox(t, to - 1).x1 + 1) / 2.0 * columns / image.width;
    for (std::size_t i = from; i < to; ++i) {
      if (!shows[r][i]) continue;
      const Box b = CharBox(t, i);
      int row, column;
      if (t.upwards) {
        row = rows.ofPixel[static_cast<std::size_t>(std::clamp((b.y0 + b.y1) / 2, 0, image.height - 1))];
        column = std::clamp(static_cast<int>(middle), 0, columns - 1);
      } else {
        row = rows.ofText[r];
        const int start = std::clamp(static_cast<int>(middle - n / 2.0 + 0.5), 0, std::max(columns - n, 0));
        column = start + static_cast<int>(i - from);
        if (column >= columns) break;
      }
      if (row < 0) continue;
      // An older letter beside this one that this text covers goes.
      std::vector<Cell>& line = cells[static_cast<std::size_t>(row)];
      for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c) {
        Cell& beside = line[static_cast<std::size_t>(c)];
        if (beside.shown && beside.text != r && 2 * Overlap(over, beside.box) > beside.box.Area()) beside.shown = false;
      }
      line[static_cast<std::size_t>(column)] = {true, static_cast<unsigned char>(t.bytes[i]), t.colour, t.background, b, r};
    }
  }
}

// The block symbols, by which of a cell's parts (left to right, top to
// bottom, a bit each from bit 0) take the text colour.
constexpr std::array<char32_t, 4> HalfBlocks = {U' ', U'\u2580', U'\u2584', U'\u2588'};
constexpr std::array<char32_t, 16> Quadrants = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

char32_t Sextant(unsigned parts) {
  // U+1FB00 on: every pattern but the blank, the two halves and the full
  // block, which have glyphs of their own.
  if (parts == 0) return U' ';
  if (parts == 21) return U'\u258C';
  if (parts == 42) return U'\u2590';
  if (parts == 63) return U'\u2588';
  return static_cast<char32_t>(0x1FB00 + parts - 1 - (parts > 21 ? 1 : 0) - (parts > 42 ? 1 : 0));
}

// The DOS colour nearest c, other than `except`.
int NearestDosColour(DosPalette::Rgb c, int except = -1) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    if (i == except) continue;
    const DosPalette::Rgb& d = DosPalette::Colours[static_cast<std::size_t>(i)];
    const long distance = (c.red - d.red) * (c.red - d.red) + (c.green - d.green) * (c.green - d.green) +
                          (c.blue - d.blue) * (c.blue - d.blue);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// What one cell shows: a glyph and its two palette indexes.
struct Look {
  char32_t glyph;
  std::uint8_t foreground, background;
};

// The pair of colours and the symbol that leave the fewest of the cell's
// pixels in another colour, each part taking whichever of the two holds
// more of it.
Look Drawn(const Image& image, int x0, int x1, int y0, int y1, Symbols symbols, std::array<int, 16>& total) {
  const int across = symbols == Symbols::HalfBlocks ? 1 : 2;
  const int down = symbols == Symbols::Sextants ? 3 : 2;
  std::array<std::array<int, 16>, 6> count{};
  total.fill(0);
  for (int py = 0; py < down; ++py) {
    const int ya = y0 + py * (y1 - y0) / down, yb = std::max(ya + 1, y0 + (py + 1) * (y1 - y0) / down);
    for (int px = 0; px < across; ++px) {
      const int xa = x0 + px * (x1 - x0) / across, xb = std::max(xa + 1, x0 + (px + 1) * (x1 - x0) / across);
      for (int y = ya; y < yb && y < image.height; ++y)
        for (int x = xa; x < xb && x < image.width; ++x) {
          const unsigned colour = image.pixels[static_cast<std::size_t>(y) * image.width + x] & 15u;
          ++count[static_cast<std::size_t>(py * across + px)][colour];
          ++total[colour];
        }
    }
  }
  const int parts = across * down;
  std::vector<int> present;
  for (int c = 0; c < 16; ++c)
    if (total[static_cast<std::size_t>(c)] > 0) present.push_back(c);
  if (present.size() < 2) {
    const auto only = static_cast<std::uint8_t>(present.empty() ? 0 : present[0]);
    return {U' ', only, only};
  }
  long bestMissed = -1;
  int bestA = 0, bestB = 0;
  for (std::size_t i = 0; i < present.size(); ++i)
    for (std::size_t j = i + 1; j < present.size(); ++j) {
      long missed = 0;
      for (int p = 0; p < parts; ++p) {
        const auto& part = count[static_cast<std::size_t>(p)];
        int all = 0;
        for (int v : part) all += v;
        missed += all - std::max(part[static_cast<std::size_t>(present[i])], part[static_cast<std::size_t>(present[j])]);
      }
      if (bestMissed < 0 || missed < bestMissed) {
        bestMissed = missed;
        bestA = present[i];
        bestB = present[j];
      }
    }
  unsigned pattern = 0;
  for (int p = 0; p < parts; ++p) {
    const auto& part = count[static_cast<std::size_t>(p)];
    if (part[static_cast<std::size_t>(bestA)] > part[static_cast<std::size_t>(bestB)]) pattern |= 1u << p;
  }
  const unsigned full = (1u << parts) - 1;
  // The half blocks as the lower one, whose text colour is the lower half.
  if (symbols == Symbols::HalfBlocks && pattern == 1) {
    pattern = 2;
    std::swap(bestA, bestB);
  }
  if (pattern == 0) return {U' ', static_cast<std::uint8_t>(bestB), static_cast<std::uint8_t>(bestB)};
  if (pattern == full) return {U' ', static_cast<std::uint8_t>(bestA), static_cast<std::uint8_t>(bestA)};
  const char32_t glyph = symbols == Symbols::HalfBlocks ? HalfBlocks[pattern]
                         : symbols == Symbols::Quadrants ? Quadrants[pattern]
                                                         : Sextant(pattern);
  return {glyph, static_cast<std::uint8_t>(bestA), static_cast<std::uint8_t>(bestB)};
}

}  // namespace

std::string Draw(const Image& image, int columns, int rows, Symbols symbols) {
  if (image.width <= 0 || image.height <= 0 || columns <= 0) return {};
  std::array<int, 16> dos{}, terminal{};
  for (std::size_t i = 0; i < 16; ++i) {
    dos[i] = NearestDosColour(image.palette[i]);
    terminal[i] = DosPalette::PaletteIndexOfDosColour(dos[i]);
  }
  const std::vector<std::vector<bool>> shows = Showing(image);
  const Rows shared = ShareRows(image, shows, rows);
  std::vector<std::vector<Cell>> cells(static_cast<std::size_t>(shared.count),
                                       std::vector<Cell>(static_cast<std::size_t>(columns)));
  Write(cells, image, shows, shared, columns);

  // Each row's pixel rows: those that go to it, or, where the lines took
  // the rows faster than the pixels came, the one nearest.
  std::vector<int> top(static_cast<std::size_t>(shared.count) + 1, image.height);
  for (int y = image.height; y-- > 0;) top[static_cast<std::size_t>(shared.ofPixel[static_cast<std::size_t>(y)])] = y;
  for (int r = shared.count; r-- > 0;)
    top[static_cast<std::size_t>(r)] = std::min(top[static_cast<std::size_t>(r)], top[static_cast<std::size_t>(r) + 1]);

  std::string out;
  for (int r = 0; r < shared.count; ++r) {
    int y0 = std::min(top[static_cast<std::size_t>(r)], image.height - 1);
    const int y1 = std::max(y0 + 1, top[static_cast<std::size_t>(r) + 1]);
    int pen = -1;
    for (int c = 0; c < columns; ++c) {
      const int x0 = c * image.width / columns, x1 = std::max(x0 + 1, (c + 1) * image.width / columns);
      std::array<int, 16> total{};
      Look look = Drawn(image, x0, x1, y0, y1, symbols, total);
      const Cell& cell = cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (cell.shown) {
        int behind = cell.background;
        if (behind < 0) {
          total[cell.colour & 15u] = 0;
          behind = static_cast<int>(std::max_element(total.begin(), total.end()) - total.begin());
        }
        look = {Codepage::ToUnicode(cell.byte), cell.colour, static_cast<std::uint8_t>(behind)};
      }
      const unsigned ink = look.foreground & 15u, paper = look.background & 15u;
      const int fg = terminal[ink];
      int bg = terminal[paper];
      // Two colours of the picture that come to one DOS colour, as black
      // and a dark red halfway to red do, would hide a text in one on the
      // other: the one behind it takes the next nearest.
      if (cell.shown && ink != paper && fg == bg)
        bg = DosPalette::PaletteIndexOfDosColour(NearestDosColour(image.palette[paper], dos[ink]));
      if (fg * 16 + bg != pen) {
        out += "\x1b[" + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8) + ";" +
               std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8) + "m";
        pen = fg * 16 + bg;
      }
      out += Codepage::EncodeUtf8(look.glyph);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace CellPicture
