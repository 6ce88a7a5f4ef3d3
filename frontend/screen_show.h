// --show: screen files written to standard output as a caller sees them,
// for a SysOp who wants to look at a screen without a board or a second
// program.
//
// A .BBS or .CLR goes through the screen model and comes out as its rows:
// UTF-8 glyphs with SGR colours and nothing else, the same to a terminal
// as to a pipe, so that `less -R`, a converter or a file keeps the picture,
// and no sequence of the file ever reaches the terminal. Each screen of an
// appended file follows the one before.
//
// A .RIP is drawn: as sixels or by the kitty graphics protocol where the
// terminal says it can, sized to its cells and window, otherwise (and
// always to a pipe) in character cells of block symbols with the picture's
// texts written in them as characters.
#pragma once

#include <string>
#include <vector>

#include "view/screen_model.h"

namespace ScreenShow {

// Shows each file in turn. A file that cannot be read gets a message on
// standard error naming it, and the rest are still shown. The exit code:
// 0, or ExitCode::Unreadable if any file could not be read, or 1 when
// standard output fails.
// missing: for each file found missing where it was looked for, what to
// say in place of the system's reason (ScreenListing::Operands).
int ShowFiles(const std::vector<std::string>& files, const std::vector<std::string>& missing = {});

}  // namespace ScreenShow
