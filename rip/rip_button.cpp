#include "rip/rip_button.h"

#include <algorithm>
#include <array>
#include <utility>

#include "rip/rip_clipboard.h"

namespace RipButton {

namespace {

using RipCanvas::Rect;
using RipScene::Scene;
namespace Flag = RipScene::Flag;

// How far in from the edges the chisel's gutter runs, by the button's height.
struct Inset {
  int fromHeight, x, y;
};
constexpr std::array<Inset, 9> ChiselInsets = {{
    {0, 1, 1}, {12, 3, 2}, {25, 4, 3}, {40, 6, 5}, {75, 7, 5}, {150, 8, 6}, {200, 10, 7}, {250, 11, 8}, {300, 13, 9},
}};

Inset ChiselInset(int height) {
  Inset inset = ChiselInsets[0];
  for (const Inset& row : ChiselInsets)
    if (height >= row.fromHeight) inset = row;
  return inset;
}

void Across(Scene& scene, int x0, int x1, int y, std::uint8_t colour) {
  for (int x = x0; x <= x1; ++x) scene.canvas.Pixel(x, y, colour, false);
}

void Down(Scene& scene, int x, int y0, int y1, std::uint8_t colour) {
  for (int y = y0; y <= y1; ++y) scene.canvas.Pixel(x, y, colour, false);
}

// A one-pixel frame lit from the top left: `light` above and left,
// `shade` below and right.
void Frame(Scene& scene, Rect r, std::uint8_t light, std::uint8_t shade) {
  Across(scene, r.x0, r.x1, r.y0, light);
  Down(scene, r.x0, r.y0, r.y1, light);
  Across(scene, r.x0 + 1, r.x1, r.y1, shade);
  Down(scene, r.x1, r.y0 + 1, r.y1, shade);
}

Rect Grown(Rect r, int by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

void Bevel(Scene& scene, Rect base, int size) {
  const RipScene::ButtonStyle& style = scene.buttonStyle;
  for (int d = 1; d <= size; ++d) {
    const Rect r = Grown(base, d);
    Frame(scene, r, style.bright, style.dark);
    // Where light meets shade, the corner colour.
    scene.canvas.Pixel(r.x1, r.y0, style.cornerColour, false);
    scene.canvas.Pixel(r.x0, r.y1, style.cornerColour, false);
  }
}

void Label(Scene& scene, const Button& button, Rect base, Rect outer) {
  if (button.label.empty()) return;
  const RipScene::ButtonStyle& style = scene.buttonStyle;
  RipText::Style font = scene.font;
  font.upwards = false;  // labels always read across
  const RipText::Metric m = RipText::MetricOf(font);
  const int width = RipText::Advance(font, button.label);
  const int height = (style.flags & 8192 ? m.drop : m.base) - m.top + 1;
  const int gap = 3;
  // The face's middle cut down, as the terminal halves it: a label of an
  // even-sized face stands on the upper and left of its two middle rows.
  const int middleX = (base.x0 + base.x1) / 2, middleY = (base.y0 + base.y1) / 2;
  const int indent = style.flags & Flag::Chisel ? 20 : 10;
  int x = middleX - width / 2;
  if (style.flags2 & Flag::LeftJustify) x = base.x0 + indent;
  if (style.flags2 & Flag::RightJustify) x = base.x1 - indent - width;
  int y = middleY - height / 2 - m.top;  // the cell's top, so the letters centre
  switch (style.orientation) {
    case 0: y = outer.y0 - gap - (m.base + 1); break;
    case 1: x = outer.x0 - gap - width; break;
    case 3: x = outer.x1 + gap + 1; break;
    case 4: y = outer.y1 + gap + 1 - m.top; break;
    default: break;
  }
  RipCanvas::Canvas& canvas = scene.canvas;
  const std::uint8_t colour = canvas.colour;
  const RipCanvas::WriteMode mode = canvas.writeMode;
  canvas.writeMode = RipCanvas::WriteMode::Copy;
  if (style.flags & Flag::Dropshadow) {
    canvas.colour = style.shadowColour;
    scene.DrawText(font, {x + 1, y + 1}, button.label);
  }
  canvas.colour = style.labelColour;
  scene.DrawText(font, {x, y}, button.label);
  // The hot key's first place in the label, highlighted or underlined.
  const std::size_t hot = button.hotkey > 0 && button.hotkey < 255
                              ? button.label.find(static_cast<char>(button.hotkey))
                              : std::string::npos;
  if (hot != std::string::npos) {
    const std::string_view before = std::string_view(button.label).substr(0, hot);
    const std::string_view key = std::string_view(button.label).substr(hot, 1);
    const int at = x + RipText::Advance(font, before);
    canvas.colour = style.underlineColour;
    if (style.flags2 & Flag::HighlightHotkey) RipText::Draw(canvas, font, {at, y}, key);
    if (style.flags & Flag::Underline) {
      const int under = y + m.drop + 1;
      Across(scene, at, at + RipText::Advance(font, key) - 1, under, style.underlineColour);
    }
  }
  canvas.colour = colour;
  canvas.writeMode = mode;
}

}  // namespace

void SplitText(std::string_view text, Button& button) {
  std::array<std::string*, 3> parts = {&button.icon, &button.label, &button.hostCommand};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t cut = i + 1 < parts.size() ? text.find("<>") : std::string_view::npos;
    *parts[i] = std::string(text.substr(0, cut));
    if (cut == std::string_view::npos) return;
    text.remove_prefix(cut + 2);
  }
}

void Draw(Scene& scene, const Button& button) {
  RipScene::ButtonStyle& style = scene.buttonStyle;
  Rect base{std::min(button.x0, button.x1), std::min(button.y0, button.y1), std::max(button.x0, button.x1),
            std::max(button.y0, button.y1)};
  if (style.width > 0 && style.height > 0) base = {button.x0, button.y0, button.x0 + style.width - 1,
                                                   button.y0 + style.height - 1};
  if (!scene.canvas.viewportOn) return;

  // The base image.
  if (style.flags & Flag::Clipboard) {
    if (scene.clipboard.Empty()) return;  // no image to make the button of
    // The image's size is the button's; only its upper left corner is given.
    base = {button.x0, button.y0, button.x0 + scene.clipboard.width - 1, button.y0 + scene.clipboard.height - 1};
    RipClipboard::Put(scene, {base.x0, base.y0}, RipClipboard::Paste::Copy);
  } else if (style.flags & Flag::Icon) {
    // Only the icon's upper left corner is given, its size is the icon
    // file's: with no file read there is nothing to draw round, and only
    // the label stands, beside the corner.
    scene.Unsupported("|1U icon button (icon files are not read)");
    base = {button.x0, button.y0, button.x0, button.y0};
    Label(scene, button, base, base);
    return;
  } else {
    for (int y = base.y0; y <= base.y1; ++y) Across(scene, base.x0, base.x1, y, style.surface);
    scene.canvas.Charge(static_cast<std::uint64_t>(base.y1 - base.y0 + 1));
  }

  // The effects on and around it.
  Rect outer = base;
  if (style.flags & Flag::Bevel) {
    const int size = std::min(style.bevel, 640);
    Bevel(scene, base, size);
    outer = Grown(base, size);
  }
  if (style.flags & Flag::Sunken) Frame(scene, Grown(base, -1), style.dark, style.bright);
  if (style.flags & Flag::Chisel) {
    const Inset inset = ChiselInset(base.y1 - base.y0 + 1);
    const Rect gutter{base.x0 + inset.x, base.y0 + inset.y, base.x1 - inset.x - 1, base.y1 - inset.y - 1};
    Frame(scene, gutter, style.dark, style.dark);
    Frame(scene, {gutter.x0 + 1, gutter.y0 + 1, gutter.x1 + 1, gutter.y1 + 1}, style.bright, style.bright);
  }
  if (button.selected) {
    for (int y = outer.y0; y <= outer.y1; ++y)
      for (int x = outer.x0; x <= outer.x1; ++x) {
        const RipCanvas::Rect& v = scene.canvas.viewport;
        scene.canvas.Pixel(x, y, scene.canvas.At(v.x0 + x, v.y0 + y) ^ 0x0F, false);
      }
  }
  if (style.flags & Flag::AutoClip) {
    RipClipboard::Get(scene, outer);
    style.flags &= ~(Flag::Icon | Flag::Plain | Flag::Chisel | Flag::Bevel | Flag::AutoClip | Flag::Sunken);
    style.flags |= Flag::Clipboard;
  }
  Rect around = outer;
  if (style.flags & Flag::Recessed) {
    // A black outline, then a bevel lit the other way round it.
    Frame(scene, Grown(outer, 1), 0, 0);
    Frame(scene, Grown(outer, 2), style.dark, style.bright);
    around = Grown(outer, 2);
  }
  Label(scene, button, base, around);

  if (style.flags & Flag::Mouse) {
    const RipCanvas::Rect& v = scene.canvas.viewport;
    scene.AddMouseRegion({v.x0 + outer.x0, v.y0 + outer.y0, v.x0 + outer.x1, v.y0 + outer.y1, button.hostCommand});
  }
}

}  // namespace RipButton
