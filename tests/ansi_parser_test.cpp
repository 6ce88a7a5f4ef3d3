// The one ANSI reading of a screen's text: which bytes make a sequence,
// where one breaks off and what it hands back, the parameters' numbers,
// and the colours SGR sets by ANSI.SYS's rule.
#include "platform/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each step of the bytes, in one letter and what it carried: T byte,
// S[parameters]final, B[held]byte (the byte then taken afresh, as the
// callers take it); the bytes held at the end after "|".
std::string Steps(Ansi::Grammar grammar, std::string_view bytes) {
  Ansi::Parser parser(grammar);
  std::string out;
  const auto take = [&](unsigned char byte, const auto& again) -> void {
    const Ansi::Step step = parser.Take(byte);
    switch (step.kind) {
      case Ansi::Step::Kind::Text: out += "T" + std::string(1, static_cast<char>(byte)); break;
      case Ansi::Step::Kind::Within: break;
      case Ansi::Step::Kind::Sequence: out += "S[" + std::string(step.parameters) + "]" + step.final; break;
      case Ansi::Step::Kind::Broken:
        out += "B[" + std::string(step.held) + "]";
        again(byte, again);
        break;
    }
  };
  for (unsigned char byte : bytes) take(byte, take);
  return out + "|" + parser.TakeHeld();
}

struct GrammarCase {
  const char* name;
  Ansi::Grammar grammar;
  std::string bytes;
  std::string steps;
};

void PrintTo(const GrammarCase& c, std::ostream* os) { *os << c.name; }

const Ansi::Grammar Screen{32, 32, 0};
const Ansi::Grammar Rip{0, 4, '!'};

const GrammarCase GrammarCases[] = {
    {"TextAndAWholeSequence", Screen, "a\x1B[1;33mb", "TaS[1;33]mTb|"},
    {"APrivateModeIsOneSequence", Screen, "\x1B[?7l", "S[?7]l|"},
    {"AnEscapeWithoutItsBracket", Screen, "\x1BXa", "B[\x1B]TXTa|"},
    {"BrokenOffByAControlByte", Screen, "\x1B[1\rQ", "B[\x1B[1]T\rTQ|"},
    {"BrokenOffByAnotherEscape", Screen, "\x1B[1\x1B[m", "B[\x1B[1]S[]m|"},
    {"CutOffByTheEnd", Screen, "a\x1B[1;", "Ta|\x1B[1;"},
    {"TooLongToBeOne", Screen, "\x1B[" + std::string(30, '1') + "m", "B[\x1B[" + std::string(30, '1') + "]Tm|"},
    {"JustShortEnough", Screen, "\x1B[" + std::string(29, '1') + "m", "S[" + std::string(29, '1') + "]m|"},
    {"TheExtraFinalEndsIt", Rip, "\x1B[1!Q", "S[1]!TQ|"},
    {"WithoutTheExtraFinalItIsAParameter", Screen, "\x1B[1!m", "S[1!]m|"},
    {"ParametersKeptToTheirMostButAllTaken", Rip, "\x1B[123456m", "S[1234]m|"},
};

class AnsiGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(AnsiGrammar, TellsSequencesFromText) {
  EXPECT_EQ(Steps(GetParam().grammar, GetParam().bytes), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Table, AnsiGrammar, ::testing::ValuesIn(GrammarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiNumbers, EmptyFieldsAreZeroAndAnythingButDigitsIsNone) {
  std::vector<int> n;
  ASSERT_TRUE(Ansi::Numbers("1;;35", n));
  EXPECT_EQ(n, (std::vector<int>{1, 0, 35}));
  ASSERT_TRUE(Ansi::Numbers("", n));
  EXPECT_TRUE(n.empty());
  ASSERT_TRUE(Ansi::Numbers("123456", n));
  EXPECT_EQ(n, std::vector<int>{9999});
  EXPECT_FALSE(Ansi::Numbers("?7", n));
  EXPECT_FALSE(Ansi::Numbers("1:2", n));
}

struct RenditionCase {
  const char* name;
  std::vector<std::vector<int>> sgrs;  // applied in turn
  int foreground, background;          // DOS colours
  bool blink;
};

void PrintTo(const RenditionCase& c, std::ostream* os) { *os << c.name; }

const RenditionCase RenditionCases[] = {
    {"TheDefault", {}, 7, 0, false},
    {"AnsiOrderToDosColours", {{31, 44}}, 4, 1, false},
    {"BoldBrightensTheText", {{1, 36}}, 11, 0, false},
    {"ReverseSwapsBeforeBoldBrightens", {{1, 7, 33, 44}}, 9, 6, false},
    {"BlinkNeverBrightensTheBackground", {{5, 37, 41}}, 7, 4, true},
    {"RapidBlinkIsBlink", {{6}}, 7, 0, true},
    {"TwentyFiveTakesBlinkOff", {{5}, {25}}, 7, 0, false},
    {"ZeroResetsAll", {{1, 5, 7, 32}, {0}}, 7, 0, false},
    {"NoNumbersResetsToo", {{1, 5, 32}, {}}, 7, 0, false},
    {"DefaultColoursByThirtyNineAndFortyNine", {{33, 45}, {39, 49}}, 7, 0, false},
};

class AnsiRendition : public ::testing::TestWithParam<RenditionCase> {};

TEST_P(AnsiRendition, IsTheAttributeAnsiSysBuilds) {
  Ansi::Rendition rendition;
  for (const std::vector<int>& sgr : GetParam().sgrs) rendition.Apply(sgr);
  EXPECT_EQ(rendition.DosForeground(), GetParam().foreground);
  EXPECT_EQ(rendition.DosBackground(), GetParam().background);
  EXPECT_EQ(rendition.blink, GetParam().blink);
}

INSTANTIATE_TEST_SUITE_P(Table, AnsiRendition, ::testing::ValuesIn(RenditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
