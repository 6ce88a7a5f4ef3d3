// What a terminal is asked before a picture: whether it shows sixels or
// the kitty graphics protocol, and, where the window's size in pixels is
// not known, the size of its cells.
#pragma once

#include <string_view>

#include "view/terminal_picture.h"

namespace TerminalQuestion {

// The terminal on fd (read and written), TERM naming its kind. The window's
// size comes from TIOCGWINSZ, the cell's from its pixel size there, else
// from the answer to CSI 16 t, else 8 × 16. The questions end with the
// device attributes request, which every terminal answers and answers
// last: the answers are read up to it, a second at most, in raw mode, so
// none is left for the shell; the modes are put back before it returns.
// A program that is not in the terminal's foreground process group (run
// with &) asks nothing and draws cells, as it does where fd is no
// terminal. A multiplexer (TERM tmux… or screen…) is not asked about kitty
// pictures: it would keep the question as a title.
TerminalPicture::Terminal Ask(int fd, std::string_view term);
// Ask, in the foreground or not: for a terminal that is not this process's
// own (a test's pty).
TerminalPicture::Terminal AskWhereverRun(int fd, std::string_view term);

// The finest block symbols a terminal of this TERM has glyphs for.
TerminalPicture::Symbols SymbolsOf(std::string_view term);

}  // namespace TerminalQuestion
