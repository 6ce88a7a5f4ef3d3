// The text lines of a batch run, read from standard input.
//
// Standard input is UTF-8, one screen line per input line, each ended by LF
// or CR LF (a last line without an end still counts); a byte-order mark
// before the first line, as some editors write one, is no text. Each line becomes the
// code page 437 bytes the line editor would have kept had the line been
// typed; a line it cannot become is refused with its line number, before
// the program touches anything. Tab is the one control character taken: the
// editor keeps it as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BatchInput {

struct Limits {
  int lines;       // most lines taken
  int characters;  // most characters a line may hold
  // A longer line is broken into lines that fit instead of refused: at the
  // last blank that leaves at most `characters` before it (that blank goes),
  // or after `characters` where there is no such blank. The line limit
  // counts the lines so made.
  bool wrap = false;
};

// Why the input cannot be taken: the line (counted from 1) and the reason,
// ready for a message.
struct Refusal {
  int line = 0;
  std::string reason;
  // The reason has the line as its subject: "has 70 characters, a line
  // holds 64", to follow "line 1".
  bool ofTheLine = false;
};

// "standard input, line 2: not valid UTF-8", "standard input, line 1 has
// 70 characters, a line holds 64", "standard input: Is a directory".
std::string Describe(const Refusal& refusal);

struct Lines {
  std::vector<std::string> lines;  // code page 437 bytes, without line ends
  std::optional<Refusal> refusal;  // set: lines is incomplete and must not be used
};

// The lines of `input`, or the first refusal met reading it in order.
Lines Parse(std::string_view input, Limits limits);

// Parse over standard input. It reads only as much as can still be taken
// (the most a valid input can be, and one byte more), so an endless or huge
// input is refused at the line that overflows instead of being read to its
// end. A failing read is refused too, with line 0 and the system's reason.
Lines ReadStandardInput(Limits limits);

}  // namespace BatchInput
