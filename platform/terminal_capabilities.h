// What the terminal can do, read from terminfo through one table: every
// capability the program uses, with its terminfo name and the value an
// xterm-like terminal has, for a terminal type terminfo does not know.
#pragma once

#include <optional>
#include <string>

#include "platform/screen_writer.h"

namespace TerminalCapabilities {

// Every field from the terminfo entry that setupterm has loaded. A field the
// entry lacks stays empty (or false, or 0 colours).
ScreenWriter::Capabilities FromTerminfo();

// Every field as an xterm-like terminal with 16 colours has it: what is
// assumed of a terminal whose type terminfo does not know.
ScreenWriter::Capabilities XtermLike();

// The entry of the named terminal type, loaded the same way as the
// terminal's own; nothing if terminfo has no such type. The entry loaded
// before is kept.
std::optional<ScreenWriter::Capabilities> OfType(const char* terminalType);

// A string capability of the loaded entry without its padding ($<5>, which
// only a real VT100 at 9600 baud needs), or empty if the terminal lacks it.
std::string String(const char* name);

}  // namespace TerminalCapabilities
