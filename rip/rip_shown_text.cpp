#include "rip/rip_shown_text.h"

#include <algorithm>

namespace RipShownText {

namespace {

// A hostile file's millions of texts: the older half goes, so a long file
// costs its newest texts' memory at most.
void Add(std::vector<Rip::Text>& texts, Rip::Text text) {
  if (texts.size() >= 2 * Rip::MaxTexts) texts.erase(texts.begin(), texts.end() - Rip::MaxTexts);
  texts.push_back(std::move(text));
}

}  // namespace

void Graphics(std::vector<Rip::Text>& texts, const RipCanvas::Canvas& canvas, const RipText::Style& style,
              RipCanvas::Point at, std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos || !canvas.viewportOn) return;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  const int from = RipText::Advance(style, text.substr(0, first));
  const int to = RipText::Advance(style, text.substr(0, end)) - 1;
  const RipText::Metric m = RipText::MetricOf(style);
  const int x = canvas.viewport.x0 + at.x, y = canvas.viewport.y0 + at.y;
  Rip::Text shown{x + from, y + m.top, x + to, y + m.base, std::string(text.substr(first, end - first)),
                  canvas.colour};
  if (style.upwards) {
    shown = {x + m.top, y - to, x + m.base, y - from, shown.bytes, canvas.colour};
    shown.upwards = true;
  }
  if (shown.x1 < shown.x0 || shown.y1 < shown.y0) return;
  Add(texts, std::move(shown));
}

void WindowCell(std::vector<Rip::Text>& texts, RipCanvas::Rect cell, unsigned char byte, std::uint8_t colour,
                std::uint8_t background) {
  if (!texts.empty()) {
    Rip::Text& last = texts.back();
    if (last.background == background && last.colour == colour && !last.upwards && last.y0 == cell.y0 &&
        last.y1 == cell.y1 && last.x1 + 1 == cell.x0) {
      last.x1 = cell.x1;
      last.bytes += static_cast<char>(byte);
      return;
    }
  }
  Add(texts, {cell.x0, cell.y0, cell.x1, cell.y1, std::string(1, static_cast<char>(byte)), colour, background});
}

void ScrollUp(std::vector<Rip::Text>& texts, RipCanvas::Rect window, int rows) {
  std::erase_if(texts, [&](Rip::Text& t) {
    if (!window.Contains(t.x0, t.y0) || !window.Contains(t.x1, t.y1)) return false;
    t.y0 -= rows;
    t.y1 -= rows;
    return t.y0 < window.y0;
  });
}

}  // namespace RipShownText
