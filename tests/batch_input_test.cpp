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
  ASSERT_EQ(BatchInput::DescribeAll(got.refusals), "");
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
        TakenCase{"FifteenLines", Lines(15, "l"), std::vector<std::string>(15, "l")},
        TakenCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFnews\r\n", {"news"}},
        TakenCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", {}},
        TakenCase{"ByteOrderMarkAndAnEmptyLine", "\xEF\xBB\xBF\n", {""}}),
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
  ASSERT_EQ(got.refusals.size(), 1u) << BatchInput::DescribeAll(got.refusals);
  EXPECT_EQ(got.refusals[0].line, GetParam().line);
  EXPECT_EQ(got.refusals[0].reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInput,
    ::testing::Values(
        RefusedCase{"SixteenLines", Lines(16, "l"), 16, "more than 15 lines"},
        RefusedCase{"SixteenthLineEmpty", Lines(15, "l") + "\n", 16, "more than 15 lines"},
        RefusedCase{"SixteenthLineWithoutEnd", Lines(15, "l") + "x", 16, "more than 15 lines"},
        RefusedCase{"SixtyFiveCharacters", "ok\n" + std::string(65, 'x'), 2, "has 65 characters, a line holds 64 (--wrap breaks it)"},
        RefusedCase{"SixtyFiveWithCrLf", std::string(65, 'x') + "\r\n", 1, "has 65 characters, a line holds 64 (--wrap breaks it)"},
        RefusedCase{"SixtyFiveTwoByteCharacters", Lines(65, "\xC3\xA9", ""), 1, "has 65 characters, a line holds 64 (--wrap breaks it)"},
        RefusedCase{"ByteOrderMarkOnlyAtTheStart", "\xEF\xBB\xBF\xEF\xBB\xBF", 1, "code page 437 has no $'\\357\\273\\277' (U+FEFF)"},
        RefusedCase{"SeventyWithAByteOrderMark", "\xEF\xBB\xBF" + std::string(70, 'x'), 1, "has 70 characters, a line holds 64 (--wrap breaks it)"},
        RefusedCase{"NotInCodePage", "a\nthe \xE2\x82\xAC sign\n", 2, "code page 437 has no '\xE2\x82\xAC' (U+20AC)"},
        RefusedCase{"Emoji", "\xF0\x9F\x98\x80", 1, "code page 437 has no '\xF0\x9F\x98\x80' (U+1F600)"},
        RefusedCase{"ControlRangeGlyphSmiley", "\xE2\x98\xBA", 1,
                    "'\xE2\x98\xBA' (U+263A) would be written as the control byte 0x01, which the board and the caller's terminal act on"},
        RefusedCase{"GlyphOfBackspace", "ab\xE2\x97\x98", 1,
                    "'\xE2\x97\x98' (U+25D8) would be written as the control byte 0x08, which the board and the caller's terminal act on"},
        RefusedCase{"GlyphOfEscape", "\xE2\x86\x90", 1,
                    "'\xE2\x86\x90' (U+2190) would be written as the control byte 0x1B, which the board and the caller's terminal act on"},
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
        RefusedCase{"Cp437LetterAsUtf8", "\x82t\x82", 1, "not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// --wrap: what each long line becomes, and the line limit counted after.
struct WrappedCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
  int refusedAt = 0;  // the input line refused, 0 when taken
  std::string reason = "makes screen line 16 once broken: more than 15 lines";
};

void PrintTo(const WrappedCase& c, std::ostream* out) { *out << c.name; }

class WrappedInput : public ::testing::TestWithParam<WrappedCase> {};

TEST_P(WrappedInput, BreakAtTheLastBlankThatLeavesALineOf64) {
  const WrappedCase& c = GetParam();
  const BatchInput::Lines got = BatchInput::Parse(c.input, {15, 64, true});
  if (c.refusedAt > 0) {
    ASSERT_EQ(got.refusals.size(), 1u) << BatchInput::DescribeAll(got.refusals);
    EXPECT_EQ(got.refusals[0].line, c.refusedAt);
    EXPECT_EQ(got.refusals[0].reason, c.reason);
    return;
  }
  ASSERT_EQ(BatchInput::DescribeAll(got.refusals), "");
  EXPECT_EQ(got.lines, c.lines);
  for (const std::string& line : got.lines) EXPECT_LE(line.size(), 64u);
}

const std::string Word10 = "abcdefghi ";  // nine letters and a blank

INSTANTIATE_TEST_SUITE_P(
    Table, WrappedInput,
    ::testing::Values(
        WrappedCase{"ShortLinesAsTheyAre", "one\ntwo\n", {"one", "two"}},
        WrappedCase{"SixtyFourStaysWhole", std::string(64, 'x'), {std::string(64, 'x')}},
        // Seven words of ten: the blank at column 60 is the last before 65.
        WrappedCase{"AtTheLastBlank", Lines(7, Word10, ""),
                    {Lines(5, Word10, "") + "abcdefghi", Word10}},
        WrappedCase{"BlankAtColumn65Goes", std::string(64, 'a') + " bcd", {std::string(64, 'a'), "bcd"}},
        WrappedCase{"NoBlankCutAt64", std::string(70, 'z'), {std::string(64, 'z'), std::string(6, 'z')}},
        WrappedCase{"LeadingBlankIsNoBreak", " " + std::string(69, 'z'), {" " + std::string(63, 'z'), std::string(6, 'z')}},
        WrappedCase{"TwoBreaks", std::string(60, 'a') + " " + std::string(60, 'b') + " cc",
                    {std::string(60, 'a'), std::string(60, 'b') + " cc"}},
        WrappedCase{"LongWordAfterABlank", "go " + std::string(100, 'w'),
                    {"go", std::string(64, 'w'), std::string(36, 'w')}},
        WrappedCase{"CodePageCharactersCountOnce", Lines(70, "\xC3\xA9", ""),
                    {std::string(64, '\x82'), std::string(6, '\x82')}},
        WrappedCase{"FifteenAfterBreaking", Lines(7, std::string(100, 'q')) + "last",
                    [] {
                      std::vector<std::string> lines;
                      for (int i = 0; i < 7; ++i) {
                        lines.push_back(std::string(64, 'q'));
                        lines.push_back(std::string(36, 'q'));
                      }
                      lines.push_back("last");
                      return lines;
                    }()},
        WrappedCase{"SixteenAfterBreaking", Lines(8, std::string(100, 'q')), {}, 8},
        WrappedCase{"SixteenthLineAfterBreaking", Lines(7, std::string(100, 'q')) + "one\ntwo", {}, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole input is checked before anything is touched: every line's
// fault is named in one run, in the input's order, up to the line limit.
TEST(BatchRefusal, EveryFaultOfTheInputIsNamedInOneRun) {
  struct Faults {
    const char* name;
    std::string input;
    std::string described;
  };
  const std::vector<Faults> cases = {
      {"three faults on three lines", "ok\n" + std::string(70, 'x') + "\nthe \xE2\x82\xAC sign\ncaf\xE9\n",
       "standard input, line 2 has 70 characters, a line holds 64 (--wrap breaks it)\n"
       "standard input, line 3: code page 437 has no '\xE2\x82\xAC' (U+20AC)\n"
       "standard input, line 4: not valid UTF-8"},
      {"a long line with a control", std::string(66, 'x') + "\x01",
       "standard input, line 1: a control character (U+0001)\n"
       "standard input, line 1 has 67 characters, a line holds 64 (--wrap breaks it)"},
      {"faults up to the line limit", Lines(16, "\x01"),
       [] {
         std::string all;
         for (int i = 1; i <= 15; ++i) all += "standard input, line " + std::to_string(i) + ": a control character (U+0001)\n";
         return all + "standard input, line 16: more than 15 lines";
       }()},
  };
  for (const Faults& c : cases) EXPECT_EQ(BatchInput::DescribeAll(BatchInput::Parse(c.input, Limits).refusals), c.described) << c.name;
}

// --encoding=cp437: a DOS text file's bytes are the screen's as they are;
// --translit: what code page 437 lacks becomes the nearest it has.
TEST(BatchInput, CodePage437InputAndTransliteration) {
  struct Case {
    const char* name;
    std::string input;
    BatchInput::Limits limits;
    std::vector<std::string> lines;
    std::string refused = "";
  };
  const BatchInput::Limits cp437{15, 64, false, true}, translit{15, 64, false, false, true};
  const std::vector<Case> cases = {
      {"DOS text", "caf\x82 \xC4\xDB \xAB\r\n\x7F\xFF\xEF\xBB\xBF\r\n\x1A", cp437, {"caf\x82 \xC4\xDB \xAB", "\x7F\xFF\xEF\xBB\xBF"}},
      {"a tab kept", "a\tb", cp437, {"a\tb"}},
      {"64 bytes are 64 characters", std::string(64, '\xDB'), cp437, {std::string(64, '\xDB')}},
      {"a control byte", "ok\n\x01smile\n\x1B[m", cp437, {},
       "standard input, line 2: the control byte 0x01\nstandard input, line 3: the control byte 0x1B"},
      {"65 bytes", std::string(65, '\xB0'), cp437, {}, "standard input, line 1 has 65 characters, a line holds 64 (--wrap breaks it)"},
      {"dashes, quotes, ellipsis, no-break space",
       "a \xE2\x80\x94 b \xE2\x80\x93 c\n\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99\nwait\xE2\x80\xA6\xC2\xA0" "end\n", translit,
       {"a - b - c", "\"q\" 's'", "wait... end"}},
      {"code page 437's own stay", "caf\xC3\xA9 \xC3\x9F \xE2\x94\x80", translit, {"caf\x82 \xE1 \xC4"}},
      {"accents it lacks, signs", "\xC3\x80 \xC3\xA3 \xC2\xA9 \xE2\x82\xAC" "5", translit, {"A a (C) EUR5"}},
      {"a glyph on a control byte", "\xE2\x80\xA2 item", translit, {"o item"}},
      {"none near", "\xF0\x9F\x98\x80", translit, {}, "standard input, line 1: code page 437 has no '\xF0\x9F\x98\x80' (U+1F600)"},
      {"grown past 64", std::string(62, 'x') + "\xE2\x80\xA6", translit, {},
       "standard input, line 1 has 65 characters, a line holds 64 (--wrap breaks it)"},
      {"without --translit refused", "a\xE2\x80\x94" "b", Limits, {},
       "standard input, line 1: code page 437 has no '\xE2\x80\x94' (U+2014)"},
  };
  for (const Case& c : cases) {
    const BatchInput::Lines got = BatchInput::Parse(c.input, c.limits);
    EXPECT_EQ(BatchInput::DescribeAll(got.refusals), c.refused) << c.name;
    if (c.refused.empty()) {
      EXPECT_EQ(got.lines, c.lines) << c.name;
    }
  }
}

TEST(BatchRefusal, NamesTheLineAsTheMessageSaysIt) {
  EXPECT_EQ(BatchInput::Describe({1, "has 70 characters, a line holds 64", true}),
            "standard input, line 1 has 70 characters, a line holds 64");
  EXPECT_EQ(BatchInput::Describe({3, "not valid UTF-8", false}), "standard input, line 3: not valid UTF-8");
  EXPECT_EQ(BatchInput::Describe({0, "Is a directory", false}), "standard input: Is a directory");
}

}  // namespace
