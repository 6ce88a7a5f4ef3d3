// The level-1 commands: mouse fields, buttons, text regions and the
// clipboard are drawn or taken; what needs the caller's disk, a dialogue
// or a file transfer is taken and named as not drawn.
#include <algorithm>
#include <array>

#include "rip/rip_button.h"
#include "rip/rip_clipboard.h"
#include "rip/rip_command.h"

namespace RipLevel1Commands {

namespace {

using RipCommand::Arguments;
using RipScene::Scene;

int N(const Arguments& a, std::size_t i) { return a.numbers[i]; }

void Mouse(Scene& s, const Arguments& a) {
  const RipCanvas::Rect& v = s.canvas.viewport;
  s.AddMouseRegion({v.x0 + N(a, 1), v.y0 + N(a, 2), v.x0 + N(a, 3), v.y0 + N(a, 4), std::string(a.rest)});
}

void KillMouseFields(Scene& s, const Arguments&) { s.picture.mouseRegions.clear(); }

void BeginText(Scene& s, const Arguments& a) {
  s.inTextRegion = true;
  s.textRegion = {N(a, 0), N(a, 1), N(a, 2), N(a, 3)};
  s.textRegionY = N(a, 1);
}

// A line of the text region, left-aligned or spread to both margins by
// widening the blanks between its words.
void RegionText(Scene& s, const Arguments& a) {
  if (!s.inTextRegion) {
    s.Problem("|1t region text outside a text region (not drawn)");
    return;
  }
  RipText::Style font = s.font;
  font.upwards = false;
  const RipText::Metric m = RipText::MetricOf(font);
  const int height = m.drop + 1;
  const RipCanvas::Rect& r = s.textRegion;
  if (s.textRegionY + height - 1 > r.y1) return;  // fallen off the bottom: the region does not scroll
  std::string_view text = a.rest;
  const int spare = (r.x1 - r.x0 + 1) - RipText::Advance(font, text);
  const auto gaps = static_cast<int>(std::count(text.begin(), text.end(), ' '));
  if (N(a, 0) == 1 && gaps > 0 && spare > 0) {
    int x = r.x0, gap = 0;
    while (!text.empty()) {
      const std::size_t blank = text.find(' ');
      const std::string_view word = text.substr(0, blank);
      s.DrawText(font, {x, s.textRegionY}, word);
      x += RipText::Advance(font, word);
      if (blank == std::string_view::npos) break;
      x += RipText::Advance(font, " ") + spare / gaps + (gap < spare % gaps ? 1 : 0);
      ++gap;
      text.remove_prefix(blank + 1);
    }
  } else {
    s.DrawText(font, {r.x0, s.textRegionY}, text);
  }
  s.textRegionY += height;
}

void EndText(Scene& s, const Arguments&) { s.inTextRegion = false; }

void GetImage(Scene& s, const Arguments& a) {
  if (!RipClipboard::Get(s, {N(a, 0), N(a, 1), N(a, 2), N(a, 3)}))
    s.Problem("|1C get image of a rectangle not inside the viewport (ignored)");
}

void PutImage(Scene& s, const Arguments& a) {
  if (N(a, 2) > 4) s.Problem("|1P put image mode beyond 4 (pasted as a copy)");
  const auto mode = N(a, 2) <= 4 ? static_cast<RipClipboard::Paste>(N(a, 2)) : RipClipboard::Paste::Copy;
  RipClipboard::Put(s, {N(a, 0), N(a, 1)}, mode);
}

void ButtonStyle(Scene& s, const Arguments& a) {
  RipScene::ButtonStyle& b = s.buttonStyle;
  b.width = N(a, 0);
  b.height = N(a, 1);
  b.orientation = std::min(N(a, 2), 4);
  b.flags = N(a, 3);
  b.bevel = N(a, 4);
  b.labelColour = static_cast<std::uint8_t>(N(a, 5) & 0x0F);
  b.shadowColour = static_cast<std::uint8_t>(N(a, 6) & 0x0F);
  b.bright = static_cast<std::uint8_t>(N(a, 7) & 0x0F);
  b.dark = static_cast<std::uint8_t>(N(a, 8) & 0x0F);
  b.surface = static_cast<std::uint8_t>(N(a, 9) & 0x0F);
  b.group = N(a, 10);
  b.flags2 = N(a, 11);
  b.underlineColour = static_cast<std::uint8_t>(N(a, 12) & 0x0F);
  b.cornerColour = static_cast<std::uint8_t>(N(a, 13) & 0x0F);
}

void Button(Scene& s, const Arguments& a) {
  RipButton::Button button;
  button.x0 = N(a, 0);
  button.y0 = N(a, 1);
  button.x1 = N(a, 2);
  button.y1 = N(a, 3);
  button.hotkey = N(a, 4);
  button.selected = (N(a, 5) & 1) != 0;
  RipButton::SplitText(a.rest, button);
  RipButton::Draw(s, button);
}

// Rows of the whole screen copied up or down, in whole bytes of 8 columns.
void CopyRegion(Scene& s, const Arguments& a) {
  const int x0 = N(a, 0) & ~7, x1 = std::min(N(a, 2) | 7, RipCanvas::Width - 1);
  const int y0 = N(a, 1), y1 = std::min(N(a, 3), RipCanvas::Height - 1), to = N(a, 5);
  if (x0 > x1 || y0 > y1 || to == y0 || to + (y1 - y0) >= RipCanvas::Height) return;
  std::vector<std::uint8_t> rows;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) rows.push_back(s.canvas.At(x, y));
  std::size_t i = 0;
  for (int y = to; y <= to + (y1 - y0); ++y)
    for (int x = x0; x <= x1; ++x) s.canvas.Put(x, y, rows[i++]);
}

constexpr std::array<RipCommand::Command, 17> Commands = {{
    {"1M", "mouse field", "22222115", Mouse, true},
    {"1K", "kill mouse fields", "", KillMouseFields},
    {"1T", "begin text region", "22222", BeginText},
    {"1t", "region text", "1", RegionText, true},
    {"1E", "end text region", "", EndText},
    {"1C", "get image", "22221", GetImage},
    {"1P", "put image", "2221", PutImage},
    {"1W", "write icon (no icon files are written)", "1", nullptr},
    {"1I", "load icon (icon files are not read)", "22212", nullptr},
    {"1B", "button style", "222422222222226", ButtonStyle},
    {"1U", "button", "2222211", Button, true},
    {"1D", "define text variable", "32", nullptr},
    {"1\x1B", "query text variable", "13", nullptr},
    {"1G", "copy region", "222222", CopyRegion},
    {"1R", "read scene (local .RIP files are not read)", "8", nullptr},
    {"1F", "file query", "24", nullptr},
    {"9\x1B", "enter block transfer mode", "1124", nullptr},
}};

}  // namespace

std::span<const RipCommand::Command> Table() { return Commands; }

}  // namespace RipLevel1Commands
