// --show: a .BBS or .CLR written to standard output the way a caller's
// ANSI terminal shows it, for a SysOp who wants to look at a screen
// without a board or a second program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ScreenShow {

// EX_NOINPUT: a FILE that cannot be read.
inline constexpr int UnreadableExitCode = 66;

// The bytes of a screen file as UTF-8 for a terminal:
// - every byte as the glyph the code page 437 table gives it, the control
//   range included; CR and LF keep their meaning;
// - the ANSI sequences a caller's terminal knows (colours, cursor moves,
//   erasing, autowrap) pass unchanged, any other escape sequence is dropped,
//   so a file cannot make the SysOp's terminal do more than a caller's;
// - the board's own control bytes 0x02, 0x03 and 0x10 are not drawn;
// - a form feed clears the screen when toTerminal, and is dropped when the
//   output goes to a pipe or a file;
// - the colours are put back at the end if the file set any.
std::string Translate(std::string_view bytes, bool toTerminal);

// Shows each file in turn on standard output; a .RIP gets a one-line note
// instead. A file that cannot be read gets a message on standard error
// naming it, and the rest are still shown. The exit code: 0, or
// UnreadableExitCode if any file could not be read.
int ShowFiles(const std::vector<std::string>& files);

}  // namespace ScreenShow
