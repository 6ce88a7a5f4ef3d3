// The byte stream of a .RIP as a caller's terminal splits it: RIPscrip
// command lines ("!|" at the start of a line, or Ctrl-A / Ctrl-B and "|"
// anywhere) cut into commands, and everything else handed on as text for
// the text window. Escapes and line continuations are undone here, so a
// command's arguments arrive as the plain bytes they stand for.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace RipParser {

struct Command {
  // The level digits and the command letter, as written: "L", "1U", "9\x1B".
  std::string name;
  // Everything after the letter up to the next "|" or the line's end,
  // with "\|", "\!" and "\\" turned into the byte they protect.
  std::string arguments;
};

struct Sink {
  std::function<void(const Command&)> command;
  std::function<void(std::string_view)> text;
  // Something no terminal could take as RIPscrip, said once per kind.
  std::function<void(std::string_view)> problem;
};

// Level digits after "|" are at most this many; a longer run is no command.
inline constexpr std::size_t MaxLevelDigits = 9;

void Parse(std::string_view bytes, const Sink& sink);

// A MegaNum: base 36, "0"-"9" then "A"-"Z" (lower case taken as upper).
std::optional<int> MegaNum(std::string_view digits);

}  // namespace RipParser
