// The RIPscrip command stream: where command lines start, how commands and
// their arguments are cut, escapes, continuations, and what stays text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rip/rip_parser.h"

namespace {

// Sends byte streams through RipParser::Parse and compares what its callbacks were handed.
// ParseAll collects them into one Parsed: commands in order, text joined, problems one by one. The
// Stream table holds input that must pass without a problem, separate tests hold malformed
// commands, and MegaNum is called directly.
struct Parsed {
  std::vector<std::string> commands;  // "name:arguments"
  std::string text;
  std::vector<std::string> problems;
};

Parsed ParseAll(std::string_view bytes) {
  Parsed parsed;
  RipParser::Sink sink;
  sink.command = [&](const RipParser::Command& c) { parsed.commands.push_back(c.name + ":" + c.arguments); };
  // Joined, so the tests do not depend on how many pieces the text arrives in; its place between
  // the commands is lost.
  sink.text = [&](std::string_view t) { parsed.text += t; };
  sink.problem = [&](std::string_view p) { parsed.problems.emplace_back(p); };
  RipParser::Parse(bytes, sink);
  return parsed;
}

struct StreamCase {
  const char* what;
  // Built from a literal, which ends at its first zero byte, so a row cannot hold one.
  std::string bytes;
  std::vector<std::string> commands;
  std::string text;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.what; }

class Stream : public testing::TestWithParam<StreamCase> {};

TEST_P(Stream, SplitsCommandsFromText) {
  const Parsed parsed = ParseAll(GetParam().bytes);
  EXPECT_EQ(parsed.commands, GetParam().commands);
  EXPECT_EQ(parsed.text, GetParam().text);
  EXPECT_TRUE(parsed.problems.empty());
}

// A command line's own line end is swallowed, while text keeps its own. Of three backslashes
// before a line end, the first two make one literal backslash and the third continues the line.
// While RIPscrip is off, command lines come through as text, as do the sequences that switch it.
INSTANTIATE_TEST_SUITE_P(
    RipParser, Stream,
    testing::Values(
        StreamCase{"commands on one line", "!|c02|L02030405\r\n", {"c:02", "L:02030405"}, ""},
        StreamCase{"level prefixes", "!|1K|15L00|123456789x\r\n", {"1K:", "15L:00", "123456789x:"}, ""},
        StreamCase{"text before and after", "hello\r\n!|#\r\nbye\r\n", {"#:"}, "hello\r\nbye\r\n"},
        StreamCase{"a bang inside a line is text", "say !|c02 now\r\n", {}, "say !|c02 now\r\n"},
        StreamCase{"a bang without a bar is text", "!hello\r\n", {}, "!hello\r\n"},
        StreamCase{"the lead-in before the first command line", "\x02\x03!|*\r\n", {"*:"}, "\x02\x03"},
        StreamCase{"a form feed and lead-in", "\x0C\x02\x03!|*\r\n", {"*:"}, "\x0C\x02\x03"},
        StreamCase{"Ctrl-A starts commands mid-line", "ab\x01|c0F\r\n", {"c:0F"}, "ab"},
        StreamCase{"Ctrl-B starts commands mid-line", "ab\x02|c0F\r\n", {"c:0F"}, "ab"},
        StreamCase{"escaped bar, bang and backslash", "!|@0000a\\|b\\!c\\\\d|c01\r\n", {"@:0000a|b!c\\d", "c:01"}, ""},
        StreamCase{"a continued command", "!|c02|P0901020102\\\r\n0102|c03\r\n", {"c:02", "P:09010201020102", "c:03"}, ""},
        StreamCase{"continued with LF only", "!|L00\\\n00\\\n0101\n", {"L:00000101"}, ""},
        StreamCase{"a literal backslash then a continuation", "!|@2233a \\\\\\\r\nused\r\n", {"@:2233a \\used"}, ""},
        StreamCase{"a backslash before other bytes stays", "!|Ta\\b\r\n", {"T:a\\b"}, ""},
        StreamCase{"no line end at the file's end", "!|c0", {"c:0"}, ""},
        StreamCase{"the escape letter", "!|1\x1B" "0000query\r\n", {"1\x1B:0000query"}, ""},
        StreamCase{"RIPscrip turned off and on again",
                   "\x1B[1!\r\n!|c01\r\n\x1B[2!\r\n!|c02\r\n",
                   {"c:02"},
                   "\x1B[1!\r\n!|c01\r\n\x1B[2!\r\n"}),
    [](const testing::TestParamInfo<StreamCase>& info) { return "Case" + std::to_string(info.index); });

TEST(RipParser, NamesWhatIsNoCommand) {
  // In turn: no name, an empty command before a good one, digits with no letter, a level of 0, and
  // ten level digits where the table above accepts nine. Each must give exactly one problem.
  for (const char* bytes : {"!|\r\n", "!||c01\r\n", "!|12\r\n", "!|0L00\r\n", "!|1234567891L\r\n"}) {
    const Parsed parsed = ParseAll(bytes);
    EXPECT_EQ(parsed.problems.size(), 1u) << bytes;
  }
  // What is good on the same line is still taken.
  EXPECT_EQ(ParseAll("!||c01\r\n").commands, std::vector<std::string>{"c:01"});
}

TEST(RipParser, MegaNums) {
  EXPECT_EQ(RipParser::MegaNum("00"), 0);
  EXPECT_EQ(RipParser::MegaNum("0A"), 10);
  // Base 36: H is 17 and R is 27, so 17 * 36 + 27 = 639.
  EXPECT_EQ(RipParser::MegaNum("HR"), 639);
  EXPECT_EQ(RipParser::MegaNum("9P"), 349);
  EXPECT_EQ(RipParser::MegaNum("ZZ"), 1295);
  EXPECT_EQ(RipParser::MegaNum("0XPM"), 43690);
  // Lower-case digits count the same as capitals: 25 * 1296 + 32 * 36 + 14.
  EXPECT_EQ(RipParser::MegaNum("0pwe"), 33566);
  // No digits is no number, kept apart from the 0 that "00" gives.
  EXPECT_EQ(RipParser::MegaNum(""), std::nullopt);
  EXPECT_EQ(RipParser::MegaNum("0-"), std::nullopt);
  // 36^8 - 1 is far beyond 32 bits; it must be refused, not wrapped.
  EXPECT_EQ(RipParser::MegaNum("ZZZZZZZZ"), std::nullopt);
}

}  // namespace
