// A text screen as a caller sees it, in text: the model's rows as UTF-8
// glyphs with SGR colours and nothing else, the same to a terminal as to a
// pipe, so that `less -R`, a converter or a file keeps the picture, and no
// sequence of the file ever reaches the terminal.
#pragma once

#include <string>

#include "view/screen_model.h"

namespace ScreenText {

// The screens' rows, each ending with the colours back at the default and
// a line feed. A cell in the DOS default, light grey on black, is in the
// terminal's default colours, so a .BBS comes out as plain text; any other
// cell names both its colours (bright text as 90–97, blink as 5).
std::string Of(const ScreenModel::Reading& reading);

}  // namespace ScreenText
