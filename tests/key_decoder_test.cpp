// Terminal bytes → DOS key codes, over the sequences real terminals send.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KeyDecoder::Decoder;
using KeyDecoder::Key;
using namespace KeyDecoder::Scan;

// What a test expects, one entry per code the console would hand out: a
// character code, 0 then the scan code for an extended key, or one of these.
constexpr int Break = -1;
constexpr int Refused = -2;

struct Step {
  std::string bytes;
  bool timeoutAfter = false;  // nothing more arrives within the Escape timeout
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> codes;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

void Drain(Decoder& decoder, bool timedOut, std::vector<int>& codes) {
  for (;;) {
    const Key key = decoder.Next(timedOut);
    switch (key.kind) {
      case Key::Kind::None:
      case Key::Kind::Pending:
        return;
      case Key::Kind::Char:
        codes.push_back(key.code);
        break;
      case Key::Kind::Extended:
        codes.push_back(0);
        codes.push_back(key.code);
        break;
      case Key::Kind::Break:
        codes.push_back(Break);
        break;
      case Key::Kind::Refused:
        codes.push_back(Refused);
        break;
    }
  }
}

std::vector<int> Decode(Decoder& decoder, const std::vector<Step>& steps) {
  std::vector<int> codes;
  for (const Step& step : steps) {
    decoder.Feed(step.bytes);
    Drain(decoder, false, codes);
    if (step.timeoutAfter) Drain(decoder, true, codes);
  }
  return codes;
}

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, DecodesToDosCodes) {
  Decoder decoder;
  EXPECT_EQ(Decode(decoder, GetParam().steps), GetParam().codes);
}

// One read each, nothing held back.
Case Read(const char* name, std::string bytes, std::vector<int> codes) {
  return Case{name, {Step{std::move(bytes), true}}, std::move(codes)};
}

const std::string E = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    Xterm, KeyTable,
    ::testing::Values(
        Read("CursorNormalMode", E + "[A" + E + "[B" + E + "[C" + E + "[D", {0, Up, 0, Down, 0, Right, 0, Left}),
        Read("CursorApplicationMode", E + "OA" + E + "OB" + E + "OC" + E + "OD", {0, Up, 0, Down, 0, Right, 0, Left}),
        Read("HomeEnd", E + "[H" + E + "[F" + E + "OH" + E + "OF", {0, Home, 0, End, 0, Home, 0, End}),
        Read("EditingKeys", E + "[2~" + E + "[3~" + E + "[5~" + E + "[6~", {0, Insert, 0, Delete, 0, PageUp, 0, PageDown}),
        Read("F1ToF4", E + "OP" + E + "OQ" + E + "OR" + E + "OS", {0, F1, 0, F2, 0, F3, 0, F4}),
        Read("F5ToF12", E + "[15~" + E + "[17~" + E + "[18~" + E + "[19~" + E + "[20~" + E + "[21~" + E + "[23~" + E + "[24~",
             {0, F5, 0, F6, 0, F7, 0, F8, 0, F9, 0, F10, 0, F11, 0, F12}),
        Read("ModifiersIgnored", E + "[1;5C" + E + "[1;2A" + E + "[3;5~" + E + "[1;2P" + E + "[15;3~" + E + "[24;8~",
             {0, Right, 0, Up, 0, Delete, 0, F1, 0, F5, 0, F12}),
        Read("ShiftTab", E + "[Z", {0, BackTab}),
        Read("KeypadApplicationMode", E + "OM" + E + "Op" + E + "Ok" + E + "Oy", {13, '0', '+', '9'})),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    RxvtAndLinux, KeyTable,
    ::testing::Values(
        Read("RxvtHomeEnd", E + "[7~" + E + "[8~", {0, Home, 0, End}),
        Read("Vt220FunctionKeys", E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~", {0, F1, 0, F2, 0, F3, 0, F4}),
        Read("RxvtShiftArrows", E + "[a" + E + "[b" + E + "[c" + E + "[d", {0, Up, 0, Down, 0, Right, 0, Left}),
        Read("RxvtCtrlArrows", E + "Oa" + E + "Od", {0, Up, 0, Left}),
        Read("RxvtModifiedEditingKeys", E + "[5^" + E + "[3$" + E + "[2@", {0, PageUp, 0, Delete, 0, Insert}),
        Read("LinuxF1ToF5", E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E", {0, F1, 0, F2, 0, F3, 0, F4, 0, F5}),
        Read("LinuxHomeEnd", E + "[1~" + E + "[4~", {0, Home, 0, End})),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Bytes, KeyTable,
    ::testing::Values(
        Read("PrintableAscii", "Az 9~", {'A', 'z', ' ', '9', '~'}),
        Read("BackspaceAsDelOrCtrlH", "\x7f\x08", {8, 8}),
        Read("EnterIsCrAndCtrlJIsLf", "\r\n", {13, 10}),
        Read("CtrlLettersButCtrlC", "\x01\x09\x11\x13\x1a", {1, 9, 17, 19, 26}),
        Read("CtrlCIsTheBreak", "a\x03", {'a', Break}),
        Read("CtrlAtIsExtended", std::string(1, '\0'), {0, 3}),
        Read("CtrlBackslashToUnderscore", "\x1c\x1d\x1e\x1f", {28, 29, 30, 31}),
        Read("Utf8InCodePage", "é£░▒─┌ß⌂", {0x82, 0x9C, 0xB0, 0xB1, 0xC4, 0xDA, 0xE1, 0x7F}),
        Read("Utf8NotInCodePage", "€x日\U0001F600", {Refused, 'x', Refused, Refused}),
        Read("ControlRangeGlyphsAreRefused", "☺♪←x", {Refused, Refused, Refused, 'x'}),
        Read("StrayContinuationIsOneRefusal", "\x80\x80z", {Refused, 'z'}),
        Read("OverLongForms", "\xc0\x80" "\xe0\x80\x81" "\xf0\x80\x80\x80" "k", {Refused, Refused, Refused, 'k'}),
        Read("SurrogateAndBeyondUnicode", "\xed\xa0\x80" "\xf4\x90\x80\x80" "\xff", {Refused, Refused, Refused}),
        Read("TruncatedThenAscii", "\xc3" "A" "\xe2\x94" "B", {Refused, 'A', Refused, 'B'}),
        Read("TruncatedAtTheEnd", "\xe2\x94", {Refused}),
        Read("C1AsUtf8", "\xc2\x9b", {Refused})),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    EscapeAndTiming, KeyTable,
    ::testing::Values(
        Case{"LoneEscapeAfterTheTimeout", {{E, true}}, {27}},
        Case{"LoneEscapeWaitsForTheTimeout", {{E, false}}, {}},
        Case{"EscapeEscape", {{E + E, true}}, {27, 27}},
        Case{"EscapeThenArrow", {{E + E + "[A", true}}, {27, 0, Up}},
        Case{"SplitAfterEscape", {{E, false}, {"[A", true}}, {0, Up}},
        Case{"SplitInsideParameters", {{E + "[1;", false}, {"5C", true}}, {0, Right}},
        Case{"SplitSs3", {{E + "O", false}, {"P", true}}, {0, F1}},
        Case{"SplitLinuxFunctionKey", {{E + "[[", false}, {"C", true}}, {0, F3}},
        Case{"SplitUtf8", {{"\xe2", false}, {"\x94\x80", true}}, {0xC4}},
        Case{"EscapeTimedOutThenKeys", {{E, true}, {"[A", true}}, {27, '[', 'A'}},
        Case{"AltLetters", {{E + "q" + E + "p" + E + "A" + E + "l" + E + "z" + E + "m", true}},
             {0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 50}},
        Case{"AltShiftOIsEscapeOAlone", {{E + "O", true}}, {0, 24}},
        Case{"EscapeBeforeADigit", {{E + "1", true}}, {27, '1'}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    DroppedWhole, KeyTable,
    ::testing::Values(
        Read("PasteMarkersAroundText", E + "[200~hi" + E + "[201~", {'h', 'i'}),
        Read("UnknownTilde", E + "[99~x", {'x'}),
        Read("UnknownFinal", E + "[1;5Yx" + E + "Ozy", {'x', 'y'}),
        Read("MouseAndReports", E + "[<0;10;5M" + E + "[?1;2c" + E + "[12;40R" + E + "[ q!", {'!'}),
        Read("IncompleteCsiAfterTheTimeout", E + "[1;", {}),
        Read("BareCsiAfterTheTimeout", E + "[", {}),
        Read("BrokenByAControl", E + "[1\x01", {1}),
        Read("BrokenByAnEscape", E + "[1" + E + "[B", {0, Down}),
        Case{"OverLong", {{E + "[" + std::string(70, '1'), false}, {"2;3~z", true}}, {'z'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, TerminfoStringsAreMatchedFirstAndMayBeSplit) {
  Decoder decoder;
  decoder.AddSequence(E + "[25~", Key{Key::Kind::Extended, F3});   // rxvt's Shift+F3
  decoder.AddSequence(E + "[11~", Key{Key::Kind::Extended, F11});  // overrides the built-in F1
  decoder.AddSequence("\x7f", Key{Key::Kind::Char, 127});          // plain bytes keep their meaning
  EXPECT_EQ(Decode(decoder, {{E + "[2", false}, {"5~", false}, {E + "[11~\x7f", true}}),
            (std::vector<int>{0, F3, 0, F11, 8}));
}

TEST(KeyDecoder, ClearForgetsAHalfReadKey) {
  Decoder decoder;
  decoder.Feed(E + "[1;");
  EXPECT_EQ(decoder.Next().kind, Key::Kind::Pending);
  decoder.Clear();
  EXPECT_EQ(decoder.Next(true).kind, Key::Kind::None);
  decoder.Feed("5C");
  EXPECT_EQ(decoder.Next(), (Key{Key::Kind::Char, '5'}));
}

}  // namespace
