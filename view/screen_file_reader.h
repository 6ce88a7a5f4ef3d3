// Reads a screen file for --show and --render (WholeFile::ReadWhole, a
// regular file up to the screen files' limit), and tells a .RIP from a
// text screen. Anything else (a folder, a FIFO, a device such as
// /dev/zero, a file too large) is refused without reading it, and nothing
// waits.
#pragma once

#include <string>
#include <string_view>

namespace ScreenFileReader {

struct Result {
  std::string bytes;
  std::string problem;  // empty when read; else why not, naming no file
};

Result Read(const std::string& name);

// A FILE operand of --show or --render: `missing` says why the command line
// found no such file where it looked (empty: it found one), and such a
// file is not looked for again.
Result ReadOperand(const std::string& name, const std::string& missing);

enum class Kind { Text, Rip };

struct Sort {
  Kind kind;
  bool named = true;  // false: the name says neither, the bytes decided
};

// By the name's ending (.BBS, .CLR or .RIP in any case); otherwise a file
// whose commands begin it ("!|" after the lead-in) is a .RIP.
Sort SortOf(std::string_view name, std::string_view bytes);

}  // namespace ScreenFileReader
