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

void Graphics(std::vector<Rip::Text>& texts, RipCanvas::Canvas& canvas, const RipText::Style& style,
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
  // Each glyph's width on its own, so that a long text costs its length;
  // only for the glyphs that start on the screen: those after the first to
  // start past its far edge cannot show, and a text may hold millions.
  const int room = shown.upwards ? shown.y1 + 1 : Rip::Width - shown.x0;
  shown.along.assign(1, 0);
  for (std::size_t i = 0; i < shown.bytes.size() && shown.along.back() < room; ++i) {
    const char c = shown.bytes[i];
    shown.along.push_back(std::min(shown.along.back() + RipText::Advance(style, std::string_view(&c, 1)), 1 << 20));
  }
  shown.drawn.resize(shown.along.size() - 1);
  for (std::size_t i = 0; i < shown.drawn.size(); ++i) {
    const Rip::Letter b = Rip::GlyphOf(shown, i);
    const int x0 = std::max(b.x0, 0), x1 = std::min(b.x1, Rip::Width - 1);
    const int y0 = std::max(b.y0, 0), y1 = std::min(b.y1, Rip::Height - 1);
    int count = 0;
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px) count += canvas.At(px, py) == canvas.colour;
    shown.drawn[i] = count;
    // Looking costs a sixteenth of a pixel drawn, as clearing does.
    if (x0 <= x1 && y0 <= y1)
      canvas.Charge(static_cast<std::uint64_t>(x1 - x0 + 1) * static_cast<std::uint64_t>(y1 - y0 + 1) / 16 + 1);
  }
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

namespace Rip {

Letter LetterOf(const Text& t, std::size_t i) {
  const auto n = static_cast<long>(t.bytes.size());
  const auto k = static_cast<long>(i);
  if (t.upwards) {
    const long h = t.y1 - t.y0 + 1;
    return {t.x0, static_cast<int>(t.y1 - (k + 1) * h / n + 1), t.x1,
            static_cast<int>(std::max<long>(t.y1 - (k + 1) * h / n + 1, t.y1 - k * h / n))};
  }
  const long w = t.x1 - t.x0 + 1;
  return {static_cast<int>(t.x0 + k * w / n), t.y0,
          static_cast<int>(std::max<long>(t.x0 + k * w / n, t.x0 + (k + 1) * w / n - 1)), t.y1};
}

Letter GlyphOf(const Text& t, std::size_t i) {
  if (i + 1 >= t.along.size()) return LetterOf(t, i);
  const int start = t.along[i], end = std::max(t.along[i + 1] - 1, start);
  if (t.upwards) return {t.x0, t.y1 - end, t.x1, t.y1 - start};
  return {t.x0 + start, t.y0, t.x0 + end, t.y1};
}

}  // namespace Rip
