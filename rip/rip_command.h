// One RIPscrip command as the renderer knows it: its letters, its name for
// messages, the MegaNum widths of its numeric parameters and what it does
// to the scene. Each level's commands are a table of these
// (rip_level0_commands, rip_level1_commands); the picture looks a command
// up by its letters and runs it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "rip/rip_scene.h"

namespace RipCommand {

struct Arguments {
  std::vector<int> numbers;  // one per width, in order
  std::string_view rest;     // what follows them: the text, or a point list
};

using Handler = void (*)(RipScene::Scene&, const Arguments&);

struct Command {
  std::string_view letters;  // the level digits and the letter: "L", "1U"
  std::string_view name;     // for standard error: "line", "button"
  std::string_view widths;   // one digit per numeric parameter: "2222"
  Handler run;               // nullptr: taken, but not drawn (named as unsupported)
  bool trailing = false;     // text or a point list follows the numbers
};

// A point list of `count` pairs of 2-digit MegaNums; fewer when the text
// runs out (`complete` then false) or holds something that is no MegaNum.
std::vector<RipCanvas::Point> Points(std::string_view text, int count, bool& complete);

// A circle's y radius as the terminal's graphics library makes it: the
// EGA's aspect ratio 7750:10000, the product cut to a whole pixel.
inline constexpr int AspectX = 7750, AspectY = 10000;
int Squeezed(int radius);

}  // namespace RipCommand

namespace RipLevel0Commands {
std::span<const RipCommand::Command> Table();
}

namespace RipLevel1Commands {
std::span<const RipCommand::Command> Table();
}
