#include "rip/rip_clipboard.h"

namespace RipClipboard {

bool Get(RipScene::Scene& scene, RipCanvas::Rect rect) {
  const RipCanvas::Canvas& canvas = scene.canvas;
  const RipCanvas::Rect& view = canvas.viewport;
  if (!canvas.viewportOn || rect.x0 > rect.x1 || rect.y0 > rect.y1 || rect.x0 < 0 || rect.y0 < 0 ||
      rect.x1 > view.x1 - view.x0 || rect.y1 > view.y1 - view.y0)
    return false;
  RipScene::Clipboard& clip = scene.clipboard;
  clip.width = rect.x1 - rect.x0 + 1;
  clip.height = rect.y1 - rect.y0 + 1;
  clip.pixels.clear();
  clip.pixels.reserve(static_cast<std::size_t>(clip.width) * static_cast<std::size_t>(clip.height));
  for (int y = rect.y0; y <= rect.y1; ++y)
    for (int x = rect.x0; x <= rect.x1; ++x) clip.pixels.push_back(canvas.At(view.x0 + x, view.y0 + y));
  scene.canvas.Charge(clip.pixels.size());
  return true;
}

bool Put(RipScene::Scene& scene, RipCanvas::Point at, Paste mode) {
  const RipScene::Clipboard& clip = scene.clipboard;
  RipCanvas::Canvas& canvas = scene.canvas;
  if (clip.Empty()) return false;
  if (canvas.viewport.x0 + at.x + clip.width > RipCanvas::Width ||
      canvas.viewport.y0 + at.y + clip.height > RipCanvas::Height)
    return false;
  std::size_t i = 0;
  for (int y = 0; y < clip.height; ++y) {
    for (int x = 0; x < clip.width; ++x, ++i) {
      const std::uint8_t image = clip.pixels[i];
      const std::uint8_t screen =
          canvas.At(canvas.viewport.x0 + at.x + x, canvas.viewport.y0 + at.y + y);
      std::uint8_t value = image;
      switch (mode) {
        case Paste::Copy: value = image; break;
        case Paste::Xor: value = screen ^ image; break;
        case Paste::Or: value = screen | image; break;
        case Paste::And: value = screen & image; break;
        case Paste::Not: value = static_cast<std::uint8_t>(~image & 0x0F); break;
      }
      canvas.Pixel(at.x + x, at.y + y, value, false);
    }
  }
  return true;
}

}  // namespace RipClipboard
