// The lines of a batch run from standard input: what each becomes, and
// every kind of input refused with the line it is refused at.
#include "platform/batch_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr BatchInput::Limits Limits{15, 64};

std::string Lines(int count, const std::string& line, const std::string& end = "\n") {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + end;
  return out;
}

struct TakenCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // code page 437
};

void PrintTo(const TakenCase& c, std::ostream* out) { *out << c.name; }

class TakenInput : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenInput, BecomeTheBytesTheEditorKeeps) {
  const BatchInput::Lines got = BatchInput::Parse(GetParam().input, Limits);
  ASSERT_FALSE(got.refusal) << "line " << got.refusal->line << ": " << got.refusal->reason;
  EXPECT_EQ(got.lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TakenInput,
    ::testing::Values(
        TakenCase{"Empty", "", {}},
        TakenCase{"OneEmptyLine", "\n", {""}},
        TakenCase{"LastLineWithoutEnd", "one\ntwo", {"one", "two"}},
        TakenCase{"CrLfEnds", "one\r\ntwo\r\n", {"one", "two"}},
        TakenCase{"MixedEnds", "a\r\n\nb\n", {"a", "", "b"}},
        TakenCase{"EmptyLinesKept", "\n\n\n", {"", "", ""}},
        TakenCase{"TabStaysTab", "a\tb\n", {"a\tb"}},
        TakenCase{"AccentsAndBoxes", "caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x88 \xC2\xBD\n", {"caf\x82 \xC4\xDB \xAB"}},
        TakenCase{"HouseAndNoBreakSpace", "\xE2\x8C\x82\xC2\xA0", {"\x7F\xFF"}},
        TakenCase{"LookAlikeBeta", "\xCE\xB2", {"\xE1"}},
        TakenCase{"SixtyFourCharacters", std::string(64, 'x'), {std::string(64, 'x')}},
        TakenCase{"SixtyFourTwoByteCharacters", Lines(1, Lines(64, "\xC3\xA9", "")), {std::string(64, '\x82')}},
        TakenCase{"FifteenLines", Lines(15, "l"), std::vector<std::string>(15, "l")}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::string input;
  int line;
  std::string reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedInput : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInput, NameTheLineAndTheReason) {
  const BatchInput::Lines got = BatchInput::Parse(GetParam().input, Limits);
  ASSERT_TRUE(got.refusal);
  EXPECT_EQ(got.refusal->line, GetParam().line);
  EXPECT_EQ(got.refusal->reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInput,
    ::testing::Values(
        RefusedCase{"SixteenLines", Lines(16, "l"), 16, "more than 15 lines"},
        RefusedCase{"SixteenthLineEmpty", Lines(15, "l") + "\n", 16, "more than 15 lines"},
        RefusedCase{"SixteenthLineWithoutEnd", Lines(15, "l") + "x", 16, "more than 15 lines"},
        RefusedCase{"SixtyFiveCharacters", "ok\n" + std::string(65, 'x'), 2, "more than 64 characters"},
        RefusedCase{"SixtyFiveWithCrLf", std::string(65, 'x') + "\r\n", 1, "more than 64 characters"},
        RefusedCase{"SixtyFiveTwoByteCharacters", Lines(65, "\xC3\xA9", ""), 1, "more than 64 characters"},
        RefusedCase{"NotInCodePage", "a\nthe \xE2\x82\xAC sign\n", 2, "code page 437 has no character U+20AC"},
        RefusedCase{"Emoji", "\xF0\x9F\x98\x80", 1, "code page 437 has no character U+1F600"},
        RefusedCase{"ControlRangeGlyphSmiley", "\xE2\x98\xBA", 1,
                    "\"\xE2\x98\xBA\" (U+263A) would be written as the control byte 0x01, which the board and the caller's terminal act on"},
        RefusedCase{"GlyphOfBackspace", "ab\xE2\x97\x98", 1,
                    "\"\xE2\x97\x98\" (U+25D8) would be written as the control byte 0x08, which the board and the caller's terminal act on"},
        RefusedCase{"GlyphOfEscape", "\xE2\x86\x90", 1,
                    "\"\xE2\x86\x90\" (U+2190) would be written as the control byte 0x1B, which the board and the caller's terminal act on"},
        RefusedCase{"Escape", "a\n\x1b[31mred\n", 2, "a control character (U+001B)"},
        RefusedCase{"Nul", "a\0b"s, 1, "a control character (U+0000)"},
        RefusedCase{"Backspace", "ab\b", 1, "a control character (U+0008)"},
        RefusedCase{"FormFeed", "\f", 1, "a control character (U+000C)"},
        RefusedCase{"Delete", "\x7f", 1, "a control character (U+007F)"},
        RefusedCase{"LoneCarriageReturn", "a\rb\n", 1, "a control character (U+000D)"},
        RefusedCase{"CarriageReturnAtTheEnd", "a\r", 1, "a control character (U+000D)"},
        RefusedCase{"C1Control", "\xC2\x85", 1, "a control character (U+0085)"},
        RefusedCase{"Latin1Byte", "caf\xE9\n", 1, "not valid UTF-8"},
        RefusedCase{"OverLong", "\xC0\xAF", 1, "not valid UTF-8"},
        RefusedCase{"Surrogate", "\xED\xA0\x80", 1, "not valid UTF-8"},
        RefusedCase{"BeyondUnicode", "\xF4\x90\x80\x80", 1, "not valid UTF-8"},
        RefusedCase{"CutShortAtTheEnd", "ok\n\xE2\x94", 2, "not valid UTF-8"},
        RefusedCase{"CutShortByTheLineEnd", "\xE2\x94\nok", 1, "not valid UTF-8"},
        // The first fault in reading order is the one named.
        RefusedCase{"FirstFaultWins", "ok\n" + std::string(70, 'x') + "\n\x01\n", 2, "more than 64 characters"},
        RefusedCase{"ManyLinesOfControls", Lines(20, "\x01"), 1, "a control character (U+0001)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
