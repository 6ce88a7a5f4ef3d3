// The text lines of a batch run, read from standard input.
//
// Standard input is UTF-8 (or, asked for, code page 437 as a DOS text file
// holds it), one screen line per input line, each ended by LF or CR LF (a
// last line without an end still counts); a byte-order mark before the
// first line of UTF-8, as some editors write one, is no text, and neither is
// the end-of-file mark a DOS editor leaves at the end. Each line becomes the
// code page 437 bytes the line editor would have kept had the line been
// typed; the whole input is checked before the program touches anything,
// and every line it cannot become is named with its number, so one run
// shows every fault. Tab is the one control character taken: the editor
// keeps it as it is.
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
  // The input is code page 437, each byte the screen's byte as it is; else
  // UTF-8.
  bool cp437 = false;
  // A UTF-8 character code page 437 lacks becomes the nearest it has
  // (Codepage::Transliterated) instead of being refused.
  bool translit = false;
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
  // In the input's order, each line's fault (its first character that
  // cannot be written, its length); any: the lines must not be used. The
  // line limit is the last named: the lines past it are no screen's.
  std::vector<Refusal> refusals;
};

// Each refusal as Describe says it, one a line.
std::string DescribeAll(const std::vector<Refusal>& refusals);

// The lines of `input`, or every refusal met reading it.
Lines Parse(std::string_view input, Limits limits);

// Parse over standard input. It reads only as much as can still be taken
// (the most a valid input can be, and one byte more), so an endless or huge
// input is refused at the line that overflows instead of being read to its
// end. A failing read is refused too, with line 0 and the system's reason.
Lines ReadStandardInput(Limits limits);

}  // namespace BatchInput
