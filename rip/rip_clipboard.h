// The scene's clipboard: a rectangle of the screen copied away and pasted
// back, as the image commands and clipboard buttons use it.
#pragma once

#include "rip/rip_scene.h"

namespace RipClipboard {

// How a paste meets what is on the screen.
enum class Paste { Copy = 0, Xor = 1, Or = 2, And = 3, Not = 4 };

// Copies the viewport rectangle (corners in viewport pixels); false, and
// the clipboard kept, when the corners are not upper-left then lower-right
// inside the viewport.
bool Get(RipScene::Scene& scene, RipCanvas::Rect rect);
// Pastes at a viewport point; false when the clipboard is empty or the
// image would go off the screen's right or bottom edge.
bool Put(RipScene::Scene& scene, RipCanvas::Point at, Paste mode);

}  // namespace RipClipboard
