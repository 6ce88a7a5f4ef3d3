// A RIPscrip button drawn in the scene's button style: its base image (a
// plain face, or the clipboard's image), then the bevel, sunken, chisel and
// recessed effects as the style asks, its label in the current font, and,
// for a mouse button, the clickable region it leaves.
#pragma once

#include <string>
#include <string_view>

#include "rip/rip_scene.h"

namespace RipButton {

struct Button {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // viewport pixels
  int hotkey = 0;
  bool selected = false;
  std::string icon, label, hostCommand;
};

// "icon<>label<>host command", each part optional from the right.
void SplitText(std::string_view text, Button& button);

void Draw(RipScene::Scene& scene, const Button& button);

}  // namespace RipButton
