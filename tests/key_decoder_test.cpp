// Terminal bytes → DOS key codes, over the sequences real terminals send.
#include "platform/key_decoder.h"

#include "platform/dos_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using KeyDecoder::Decoder;
using KeyDecoder::Key;
using namespace DosKeys::Scan;
using DosKeys::Backspace, DosKeys::CtrlBackspace, DosKeys::CtrlEnter, DosKeys::Enter, DosKeys::Escape;

// What a test expects, one entry per code the console would hand out: a
// character code, 0 then the scan code for an extended key, or one of these.
constexpr int Break = -1;
// Both markers are negative so that neither can be taken for a character code or for the 0 that
// leads an extended key.
constexpr int Refused = -2;

// One read from the terminal. A key cut over several steps tests what the decoder keeps between
// two calls of Feed.
struct Step {
  // A std::string, not a C string, because a 0 byte is a key here: the Ctrl+@ row builds it with
  // an explicit count, where a literal would end at the 0.
  std::string bytes;
  bool timeoutAfter = false;  // nothing more arrives within the Escape timeout
};

// The codes of all steps run together in one flat list, so a row says what came out and in which
// order, not which step gave it.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> codes;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
  // raw contents.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Takes keys until the decoder has no more to give. Pending ends the loop as None does: the
// half-read bytes stay in the decoder for the next Feed and add no code. A refusal or a break does
// not end it, since further keys may follow in the same read.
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
      // An extended key takes two entries, so one such key missing or too many shifts the rest of
      // the list by two.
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

// Feeds the steps to the caller's decoder, so that sequences added to it beforehand stay in force.
// Each read is first drained without the timeout: whole keys come out there, while a lone Escape
// stays pending and gives nothing.
std::vector<int> Decode(Decoder& decoder, const std::vector<Step>& steps) {
  std::vector<int> codes;
  for (const Step& step : steps) {
    decoder.Feed(step.bytes);
    Drain(decoder, false, codes);
    // The timed drain comes second and meets only what the first one held back. With two steps of
    // one Escape each, the first is released here before the second arrives; otherwise the two
    // would join to Alt+Escape.
    if (step.timeoutAfter) Drain(decoder, true, codes);
  }
  return codes;
}

// One empty fixture carries the tables below, each adding its rows under its own prefix.
class KeyTable : public ::testing::TestWithParam<Case> {};

// Each row needs a decoder of its own, because an answer is remembered: after ESC[?1u the modifier
// 9 has no PC code, while a new decoder reads it as Alt. With a shared one the results would hang
// on the order of the rows.
TEST_P(KeyTable, DecodesToDosCodes) {
  Decoder decoder;
  // The whole lists are compared, so a spurious code fails as a missing one does. Rows that expect
  // just 'x' rest on this: the sequence before it gave no code and took no byte that came after
  // it.
  EXPECT_EQ(Decode(decoder, GetParam().steps), GetParam().codes);
}

// One read each, nothing held back.
Case Read(const char* name, std::string bytes, std::vector<int> codes) {
  // The timeout is set, so an unfinished sequence is settled before the lists are compared: the
  // two bytes E2 94 alone come out as one refusal.
  return Case{name, {Step{std::move(bytes), true}}, std::move(codes)};
}

// A std::string so that + joins it to the literals. Keeping Escape apart also matters for the
// text: in "\x1bA" the A would count as a further hex digit.
const std::string E = "\x1b";

// The modifier number is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8, Caps Lock 64, Num
// Lock 128. So 7 means 6, Alt and Ctrl, and Alt decides; 69 means 68, Ctrl with a lock that is
// ignored; 129 is a lock alone and gives plain Up. 13 means 12, Meta and Ctrl, read as Alt+Home,
// while 11 means 10, Meta beside Alt, and gives nothing. The form 27;modifier;code~ names the key
// by its character: 27;5;99 is Ctrl with 'c', the break.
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
        Read("ShiftTab", E + "[Z", {0, BackTab}),
        Read("ShiftAloneGivesThePlainKey", E + "[1;2A" + E + "[1;2H" + E + "[3;2~" + E + "[6;2~",
             {0, Up, 0, Home, 0, Delete, 0, PageDown}),
        Read("CtrlCursorAndEditingKeys",
             E + "[1;5D" + E + "[1;5C" + E + "[1;5F" + E + "[6;5~" + E + "[1;5H" + E + "[5;5~" + E + "[1;5A" + E +
                 "[1;5B" + E + "[2;5~" + E + "[3;5~",
             {0, CtrlLeft, 0, CtrlRight, 0, CtrlEnd, 0, CtrlPageDown, 0, CtrlHome, 0, CtrlPageUp, 0, CtrlUp, 0, CtrlDown, 0, CtrlInsert, 0, CtrlDelete}),
        Read("AltCursorAndEditingKeys",
             E + "[1;3H" + E + "[1;3A" + E + "[5;3~" + E + "[1;3D" + E + "[1;3C" + E + "[1;3F" + E + "[1;3B" + E +
                 "[6;3~" + E + "[2;3~" + E + "[3;3~",
             {0, AltHome, 0, AltUp, 0, AltPageUp, 0, AltLeft, 0, AltRight, 0, AltEnd, 0, AltDown, 0, AltPageDown, 0, AltInsert, 0, AltDelete}),
        Read("ShiftCtrlAltFunctionKeys", E + "[1;2P" + E + "[21;2~" + E + "[1;5P" + E + "[21;5~" + E + "[1;3P" + E + "[21;3~",
             {0, ShiftF1, 0, ShiftF10, 0, CtrlF1, 0, CtrlF10, 0, AltF1, 0, AltF10}),
        Read("ModifiedF11AndF12", E + "[23;2~" + E + "[24;2~" + E + "[23;5~" + E + "[24;5~" + E + "[23;3~" + E + "[24;3~",
             {0, ShiftF11, 0, ShiftF12, 0, CtrlF11, 0, CtrlF12, 0, AltF11, 0, AltF12}),
        // Alt before Ctrl before Shift.
        Read("TwoOrMoreModifiers", E + "[1;7C" + E + "[1;6C" + E + "[1;4P" + E + "[15;8~" + E + "[1;6Q",
             {0, AltRight, 0, CtrlRight, 0, AltF1, 0, AltF5, 0, CtrlF2}),
        Read("LockModifiersChangeNothing", E + "[1;69C" + E + "[1;129A", {0, CtrlRight, 0, Up}),
        // xterm's Meta (8) is Alt, as iTerm2 sends its Alt; beside Alt it
        // has no PC code, nor has the keyboard protocol's Meta (32).
        Read("XtermMetaIsAlt",
             E + "[1;9F" + E + "[1;13H" + E + "[1;10B" + E + "[3;9~" + E + "[1;9P" + E + "O9C" + E + "[27;9;113~",
             {0, AltEnd, 0, AltHome, 0, AltDown, 0, AltDelete, 0, AltF1, 0, AltRight, 0, AltQ}),
        Read("MetaBesideAltAndTheProtocolsMetaHaveNoPcCode", E + "[1;11C" + E + "[1;33A" + E + "[1;17A" + "x", {'x'}),
        Read("OldXtermSs3Modifier", E + "O5C" + E + "O2P", {0, CtrlRight, 0, ShiftF1}),
        Read("ModifyOtherKeys", E + "[27;5;9~" + E + "[27;3;49~" + E + "[27;5;99~" + E + "[27;2;9~",
             {0, CtrlTab, 0, Alt1, Break, 0, BackTab}),
        // What modifyOtherKeys at level 2 sends for the keys that were
        // ambiguous: the same codes as their legacy bytes.
        Read("ModifyOtherKeysLevelTwo",
             E + "[27;5;97~" + E + "[27;5;122~" + E + "[27;6;98~" + E + "[27;5;13~" + E + "[27;3;13~" + E +
                 "[27;2;9~" + E + "[27;3;113~" + E + "[27;3;49~" + E + "[27;3;127~" + E + "[27;3;45~" + E +
                 "[27;2;65~" + E + "[27;5;91~" + E + "[27;5;32~" + E + "[27;5;99~",
             {1, 26, 2, CtrlEnter, 0, AltEnter, 0, BackTab, 0, AltQ, 0, Alt1, 0, AltBackspace, 0, AltMinus, 'A',
              Escape, ' ', Break}),
        Read("KeypadApplicationMode", E + "OM" + E + "Op" + E + "Ok" + E + "Oy" + E + "Ou" + E + "Oj",
             {Enter, '0', '+', '9', '5', '*'}),
        // The keypad told apart: with Ctrl or Alt, the PC's own codes.
        Read("KeypadApplicationModeWithAltAndCtrl",
             E + "O3j" + E + "O3m" + E + "O3k" + E + "O3o" + E + "O3M" + E + "O5j" + E + "O5m" + E + "O5k" + E +
                 "O5o" + E + "O5u" + E + "[1;5E" + E + "O5M",
             {0, AltKeypadStar, 0, AltKeypadMinus, 0, AltKeypadPlus, 0, AltKeypadSlash, 0, AltKeypadEnter, 0,
              CtrlKeypadStar, 0, CtrlKeypadMinus, 0, CtrlKeypadPlus, 0, CtrlKeypadSlash, 0, CtrlKeypad5, 0,
              CtrlKeypad5, CtrlEnter}),
        Read("KeypadCentreAloneIsNoKey", E + "[E" + E + "OE" + "x", {'x'})),
    [](const auto& info) { return std::string(info.param.name); });

// In rxvt the last byte carries the modifier: ~ none, $ Shift, ^ Ctrl, @ both. 25 is already its
// Shift+F3, so 25^ adds Ctrl, which outranks Shift and gives Ctrl+F3. An Escape before a whole
// sequence adds Alt, which outranks Ctrl in turn: ESC ESC O c is Alt+Right, though ESC O c alone
// is Ctrl+Right. In the Linux console's ESC[[A the second bracket must not end the sequence, or
// the A would come out as a typed letter.
INSTANTIATE_TEST_SUITE_P(
    RxvtAndLinux, KeyTable,
    ::testing::Values(
        Read("RxvtHomeEnd", E + "[7~" + E + "[8~", {0, Home, 0, End}),
        Read("Vt220FunctionKeys", E + "[11~" + E + "[12~" + E + "[13~" + E + "[14~", {0, F1, 0, F2, 0, F3, 0, F4}),
        Read("RxvtShiftArrowsArePlain", E + "[a" + E + "[b" + E + "[c" + E + "[d", {0, Up, 0, Down, 0, Right, 0, Left}),
        Read("RxvtCtrlArrows", E + "Oa" + E + "Ob" + E + "Oc" + E + "Od", {0, CtrlUp, 0, CtrlDown, 0, CtrlRight, 0, CtrlLeft}),
        Read("RxvtCtrlKeys", E + "[5^" + E + "[6^" + E + "[7^" + E + "[8^" + E + "[2^" + E + "[3^",
             {0, CtrlPageUp, 0, CtrlPageDown, 0, CtrlHome, 0, CtrlEnd, 0, CtrlInsert, 0, CtrlDelete}),
        Read("RxvtShiftKeysArePlain", E + "[3$" + E + "[2$" + E + "[7$", {0, Delete, 0, Insert, 0, Home}),
        Read("RxvtCtrlShiftCountsAsCtrl", E + "[2@" + E + "[5@", {0, CtrlInsert, 0, CtrlPageUp}),
        Read("RxvtFunctionKeys", E + "[11^" + E + "[21^" + E + "[23^" + E + "[23$" + E + "[24$" + E + "[25^",
             {0, CtrlF1, 0, CtrlF10, 0, CtrlF11, 0, ShiftF11, 0, ShiftF12, 0, CtrlF3}),
        Read("RxvtAltIsAnEscapeFirst", E + E + "[A" + E + E + "[d" + E + E + "[11~" + E + E + "Oc",
             {0, AltUp, 0, AltLeft, 0, AltF1, 0, AltRight}),
        Read("LinuxF1ToF5", E + "[[A" + E + "[[B" + E + "[[C" + E + "[[D" + E + "[[E", {0, F1, 0, F2, 0, F3, 0, F4, 0, F5}),
        Read("LinuxHomeEnd", E + "[1~" + E + "[4~", {0, Home, 0, End})),
    [](const auto& info) { return std::string(info.param.name); });

// Text that is no valid UTF-8 gives one refusal for each broken run, and the byte that breaks a
// character off is still read: C3 then 'A' is a refusal and an 'A'. The literals are split there
// because A and B are hex digits too. Characters of the code page come out as its bytes, é as
// 0x82. The glyphs it keeps below 32 are refused, for their bytes would read as control keys: ☺ is
// 1, ♪ is 13 and ← is 27. U+009B, sent as C2 9B, opens no sequence.
INSTANTIATE_TEST_SUITE_P(
    Bytes, KeyTable,
    ::testing::Values(
        Read("PrintableAscii", "Az 9~", {'A', 'z', ' ', '9', '~'}),
        Read("BackspaceAsDelOrCtrlH", "\x7f\x08", {Backspace, Backspace}),
        Read("EnterIsCrAndCtrlJIsLf", "\r\n", {Enter, CtrlEnter}),
        Read("CtrlLettersButCtrlC", "\x01\x09\x11\x13\x1a", {1, 9, 17, 19, 26}),
        Read("CtrlCIsTheBreak", "a\x03", {'a', Break}),
        Read("CtrlAtIsExtended", std::string(1, '\0'), {0, CtrlAt}),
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

// An Escape byte may be the key itself, the Alt prefix or the start of a sequence, and time alone
// tells them apart. Escape, then "[A" in a later read, is Up; with the timeout in between it is
// Escape, '[' and 'A'. Of three Escapes the first stands alone and the other two make Alt+Escape.
// ESC O and ESC [ are keys only when nothing fitting follows, as in ESC [ 01, which gives Alt+[
// and then 1. Alt with a letter outside ASCII is dropped with all its bytes, even when a read cuts
// the character.
INSTANTIATE_TEST_SUITE_P(
    EscapeAndTiming, KeyTable,
    ::testing::Values(
        Case{"LoneEscapeAfterTheTimeout", {{E, true}}, {Escape}},
        Case{"LoneEscapeWaitsForTheTimeout", {{E, false}}, {}},
        Case{"EscapeEscapeIsAltEscape", {{E + E, true}}, {0, AltEscape}},
        Case{"ThreeEscapes", {{E + E + E, true}}, {Escape, 0, AltEscape}},
        Case{"EscapesApartAreEscapes", {{E, true}, {E, true}}, {Escape, Escape}},
        Case{"SplitAfterEscape", {{E, false}, {"[A", true}}, {0, Up}},
        Case{"SplitInsideParameters", {{E + "[1;", false}, {"3C", true}}, {0, AltRight}},
        Case{"SplitSs3", {{E + "O", false}, {"P", true}}, {0, F1}},
        Case{"SplitLinuxFunctionKey", {{E + "[[", false}, {"C", true}}, {0, F3}},
        Case{"SplitUtf8", {{"\xe2", false}, {"\x94\x80", true}}, {0xC4}},
        Case{"EscapeTimedOutThenKeys", {{E, true}, {"[A", true}}, {27, '[', 'A'}},
        Case{"AltLetters", {{E + "q" + E + "p" + E + "A" + E + "l" + E + "z" + E + "m", true}},
             {0, AltQ, 0, AltP, 0, AltA, 0, AltL, 0, AltZ, 0, AltM}},
        Case{"AltShiftOIsEscapeOAlone", {{E + "O", true}}, {0, AltO}},
        Case{"AltBracketIsEscapeBracketAlone", {{E + "[", true}}, {0, AltLeftBracket}},
        Case{"AltBracketThenAControl", {{E + "[\x01", true}}, {0, AltLeftBracket, 1}},
        Case{"AltDigits", {{E + "1" + E + "9" + E + "0" + E + "-" + E + "=", true}}, {0, Alt1, 0, Alt9, 0, Alt0, 0, AltMinus, 0, AltEquals}},
        // Upper and lower case alike, and a shifted symbol as the key that bears it.
        Case{"AltIgnoresShift", {{E + "Q" + E + "!" + E + "_" + E + "+" + E + "{" + E + "?" + E + "~", true}},
             {0, AltQ, 0, Alt1, 0, AltMinus, 0, AltEquals, 0, AltLeftBracket, 0, AltSlash, 0, AltBackquote}},
        Case{"AltSymbols",
             {{E + "]" + E + ";" + E + "'" + E + "`" + E + "\\" + E + "," + E + "." + E + "/", true}},
             {0, AltRightBracket, 0, AltSemicolon, 0, AltQuote, 0, AltBackquote, 0, AltBackslash, 0, AltComma, 0, AltPeriod, 0, AltSlash}},
        Case{"AltEnterTabBackspace", {{E + "\r" + E + "\t" + E + "\x7f" + E + "\b", true}}, {0, AltEnter, 0, AltTab, 0, AltBackspace, 0, AltBackspace}},
        Case{"AltSpaceIsABlank", {{E + " ", true}}, {' '}},
        Case{"AltCtrlLetterIsNoKey", {{E + "\x01" + E + "\x03" + "k", true}}, {'k'}},
        Case{"AltOutsideAsciiIsNoKey", {{E + "é" + E + "€" + "k", true}}, {'k'}},
        Case{"AltSplitUtf8IsNoKey", {{E + "\xc3", false}, {"\xa9k", true}}, {'k'}}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown sequence is swallowed up to and including its final byte, so that no tail shows as
// typed text. A control byte or a new Escape cuts it short: the part read so far is lost, but the
// cutting byte counts, so ESC[1 followed by ESC[B gives Down. In the last row the skipping goes on
// over two reads, up to the ~, and leaves just 'z'. ESC[1; left unfinished gives nothing after the
// timeout, unlike ESC[ alone, which is Alt+[. Paste markers vanish while the text between them is
// read as keys.
INSTANTIATE_TEST_SUITE_P(
    DroppedWhole, KeyTable,
    ::testing::Values(
        Read("PasteMarkersAroundText", E + "[200~hi" + E + "[201~", {'h', 'i'}),
        Read("UnknownTilde", E + "[99~x", {'x'}),
        Read("UnknownFinal", E + "[1;5Yx" + E + "Ozy", {'x', 'y'}),
        Read("MouseAndReports", E + "[<0;10;5M" + E + "[?1;2c" + E + "[12;40R" + E + "[ q!", {'!'}),
        Read("IncompleteCsiAfterTheTimeout", E + "[1;", {}),

        Read("BrokenByAControl", E + "[1\x01", {1}),
        Read("BrokenByAnEscape", E + "[1" + E + "[B", {0, Down}),
        Case{"OverLong", {{E + "[" + std::string(70, '1'), false}, {"2;3~z", true}}, {'z'}}),
    [](const auto& info) { return std::string(info.param.name); });

// A key comes as its number, then the modifiers, then after a colon the event: 1 press, 2 repeat,
// 3 release, the last giving no key. ESC[27u is complete in itself, so Escape needs no timeout.
// Ctrl with a symbol gives the control code that key makes on a PC: 54 is '6' and gives 30, 45 is
// '-' and gives 31, 50 is '2' and gives the extended Ctrl+@. Ctrl with '1' or ';' has none.
// 57417;5 is the keypad's Left with Ctrl, hence 0 and 115. 1114112 lies one past the last Unicode
// character and is dropped.
INSTANTIATE_TEST_SUITE_P(
    KeyboardProtocol, KeyTable,
    ::testing::Values(
        Case{"EscapeAtOnce", {{E + "[27u", false}}, {Escape}},
        Read("AltCharacters", E + "[49;3u" + E + "[113;3u" + E + "[49;4u" + E + "[47;3u", {0, Alt1, 0, AltQ, 0, Alt1, 0, AltSlash}),
        Read("CtrlLettersAndTheBreak", E + "[97;5u" + E + "[122;5u" + E + "[99;5u", {1, 26, Break}),
        Read("CtrlShiftLetterIsCtrlLetter", E + "[98;6u", {2}),
        Read("CtrlSymbols", E + "[91;5u" + E + "[93;5u" + E + "[92;5u" + E + "[54;5u" + E + "[45;5u" + E + "[50;5u",
             {Escape, 29, 28, 30, 31, 0, CtrlAt}),
        Read("CtrlWithoutAPcCode", E + "[49;5u" + E + "[59;5u" + "x", {'x'}),
        Read("AltCtrlLetterIsNoKey", E + "[97;7u" + "x", {'x'}),
        Read("ModifiedSpecialKeys",
             E + "[27;3u" + E + "[13;3u" + E + "[9;3u" + E + "[127;3u" + E + "[9;5u" + E + "[13;5u" + E + "[127;5u" + E +
                 "[9;2u",
             {0, AltEscape, 0, AltEnter, 0, AltTab, 0, AltBackspace, 0, CtrlTab, CtrlEnter, CtrlBackspace, 0, BackTab}),
        Read("PlainAndShiftedCharacters", E + "[97u" + E + "[97;2u" + E + "[49;2u" + E + "[233u", {'a', 'A', '!', 0x82}),
        Read("KeypadWithAltAndCtrl",
             E + "[57411;3u" + E + "[57412;3u" + E + "[57413;3u" + E + "[57410;3u" + E + "[57414;3u" + E +
                 "[57411;5u" + E + "[57412;5u" + E + "[57413;5u" + E + "[57410;5u" + E + "[57404;5u" + E +
                 "[57427;5u" + E + "[57404u" + E + "[57427u" + E + "[57411u",
             {0, AltKeypadStar, 0, AltKeypadMinus, 0, AltKeypadPlus, 0, AltKeypadSlash, 0, AltKeypadEnter, 0,
              CtrlKeypadStar, 0, CtrlKeypadMinus, 0, CtrlKeypadPlus, 0, CtrlKeypadSlash, 0, CtrlKeypad5, 0,
              CtrlKeypad5, '5', '*'}),
        // Once the terminal has answered the protocol query, 8 is its Super.
        Read("SuperHasNoPcCodeWhereTheProtocolIsSpoken", E + "[?1u" + E + "[1;9C" + E + "[1;9F" + "x", {'x'}),
        Read("Keypad", E + "[57399u" + E + "[57408u" + E + "[57413u" + E + "[57414u" + E + "[57417;5u" + E + "[57427u",
             {'0', '9', '+', 13, 0, 115}),
        Read("KeysThePcLacks", E + "[57376u" + E + "[57441;2u" + E + "[1114112u" + "x", {'x'}),
        Read("ReleaseIsNoKeyRepeatIs", E + "[97;1:3u" + E + "[97;1:2u" + E + "[97;1:1u", {'a', 'a'}),
        // Cursor and function keys keep their legacy forms under the protocol.
        Read("LegacyFormsStillRead", E + "[1;5C" + E + "[1;2P" + E + "OP\x03", {0, CtrlRight, 0, ShiftF1, 0, F1, Break})),
    [](const auto& info) { return std::string(info.param.name); });

// A slow link cuts a key anywhere; each must still read as one key.
INSTANTIATE_TEST_SUITE_P(
    SplitReads, KeyTable,
    ::testing::Values(
        Case{"AltDigitSplit", {{E, false}, {"1", true}}, {0, Alt1}},
        Case{"CtrlRightSplit", {{E + "[1", false}, {";5", false}, {"C", true}}, {0, CtrlRight}},
        Case{"ShiftF1Split", {{E + "[1;", false}, {"2P", true}}, {0, ShiftF1}},
        Case{"ProtocolKeySplit", {{E + "[4", false}, {"9;3", false}, {"u", true}}, {0, Alt1}},
        Case{"RxvtAltSplit", {{E, false}, {E, false}, {"[", false}, {"A", true}}, {0, AltUp}},
        Case{"ModifyOtherKeysSplit", {{E + "[27;5;", false}, {"9~", true}}, {0, CtrlTab}}),
    [](const auto& info) { return std::string(info.param.name); });

// The answers to the two start-up queries come among keys, whole or cut;
// they are never keys themselves.
INSTANTIATE_TEST_SUITE_P(
    QueryAnswers, KeyTable,
    ::testing::Values(
        Read("ModifyOtherKeysLevelAnswer", "a" + E + "[>4;2m" + "b" + E + "[>4m" + E + "[>1;2m" + "c", {'a', 'b', 'c'}),
        Read("AnswersBetweenKeys", "a" + E + "[?1u" + "b" + E + "[?62;22c" + "c", {'a', 'b', 'c'}),
        Read("AnswerRightAfterAnEscape", E + E + "[?0u" + E + "[?65;1;9c", {Escape}),
        // An Escape typed just before an answer comes still waits for its
        // timeout, so that the key behind it can still join it.
        Case{"AnswerBetweenAnEscapeAndItsKey", {{E + E + "[?62;22c", false}, {"[B", true}}, {0, Down}},
        Case{"AnswerBehindAnEscapeThenTheTimeout", {{E + E + "[>4;0m", false}, {"", true}}, {Escape}},
        Case{"AnswerSplitWithinTheTimeout", {{E + "[?", false}, {"1", false}, {"u", true}}, {}},
        Case{"AnswerCutByTheTimeout", {{E + "[?6", true}, {"2;22c", true}, {"x", true}}, {'x'}},
        Case{"AnswerCutRightAfterTheMark", {{"k" + E + "[?", true}, {"0u", true}}, {'k'}},
        Read("SecondaryAttributesAnswers", "a" + E + "[>0;136;0c" + "b" + E + "[>41;390;0c" + E + "[>1;2c" + "c",
             {'a', 'b', 'c'}),
        Case{"SecondaryAnswerCutByTheTimeout", {{E + "[>0;1", true}, {"36;0c", true}, {"x", true}}, {'x'}},
        Case{"SecondaryAnswerBehindAnEscape", {{E + E + "[>0;136;0c", false}, {"", true}}, {Escape}}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers never come out of Next; they set marks that the Take calls read and clear. A caller must
// therefore keep what a Take call returns, since asking again gives false.
TEST(KeyDecoder, NotesEachQueryAnswerOnce) {
  Decoder decoder;
  // The x gives Next a key to return, so a single call has to read through the answer first.
  decoder.Feed(E + "[?62;c" + "x");
  EXPECT_EQ(decoder.Next(), (Key{Key::Kind::Char, 'x'}));
  EXPECT_FALSE(decoder.TakeProtocolReply()) << "device attributes alone";
  EXPECT_TRUE(decoder.TakeAttributesReply());
  EXPECT_FALSE(decoder.TakeAttributesReply());
  // The same answer whole and cut after its question mark. In the second round Next(true) runs
  // between the pieces, so the timeout falls inside the answer and it must still be noted.
  for (const auto& pieces : std::vector<std::vector<std::string>>{{E + "[?1u"}, {E + "[?", "1u"}}) {
    for (const std::string& piece : pieces) {
      decoder.Feed(piece);
      decoder.Next(true);
    }
    EXPECT_TRUE(decoder.TakeProtocolReply());
    // This also clears the mark for the next round, which could otherwise pass on the first
    // round's answer.
    EXPECT_FALSE(decoder.TakeProtocolReply());
  }
  // Cut by the timeout, the device attributes are noted when their end comes.
  decoder.Feed(E + "[?6");
  decoder.Next(true);
  EXPECT_FALSE(decoder.TakeAttributesReply());
  decoder.Feed("5;1c");
  // These bytes look like typed text. None shows that the decoder still took them for the rest of
  // the answer cut before.
  EXPECT_EQ(decoder.Next(true).kind, Key::Kind::None);
  EXPECT_TRUE(decoder.TakeAttributesReply());
  // Both answers begin with ESC[? and differ in their last byte, c for the attributes and u for
  // the protocol.
  EXPECT_FALSE(decoder.TakeProtocolReply());
}

// PuTTY with its cursor keys in application mode: the arrows come as
// ESC O A … D, Ctrl+arrows as ESC [ A … D, which another terminal (and
// PuTTY's own terminfo entry, as kri and kind) gives the plain or Shift
// arrows. Known by its answer or by TERM, and only in application mode.
TEST(KeyDecoder, PuttysCtrlArrowsInApplicationMode) {
  using KeyDecoder::Named;
  using KeyDecoder::Press;
  const std::string keys = E + "OA" + E + "[A" + E + "[B" + E + "[C" + E + "[D" + E + "OD" + E + "[1;5A";
  const std::vector<int> plain = {0, Up, 0, Up, 0, Down, 0, Right, 0, Left, 0, Left, 0, CtrlUp};
  const std::vector<int> putty = {0, Up, 0, CtrlUp, 0, CtrlDown, 0, CtrlRight, 0, CtrlLeft, 0, Left, 0, CtrlUp};
  struct Terminal {
    const char* what;
    bool applicationMode;
    std::string answer;  // before the keys
    bool byTerm;
    const std::vector<int>& codes;
  };
  const std::vector<Terminal> terminals = {
      {"PuTTY by its answer", true, E + "[>0;136;0c" + E + "[?6c", false, putty},
      {"PuTTY by TERM", true, "", true, putty},
      {"PuTTY with the cursor keys in normal mode", false, E + "[>0;136;0c", true, plain},
      {"xterm", true, E + "[>41;390;0c", false, plain},
      {"a terminal that does not answer", true, "", false, plain},
  };
  for (const Terminal& t : terminals) {
    Decoder decoder;
    decoder.AddSequence(E + "[A", Press{Named::Up, 0, KeyDecoder::Mod::Shift});  // putty's kri
    decoder.SetApplicationCursorKeys(t.applicationMode);
    if (t.byTerm) decoder.SetPutty();
    EXPECT_EQ(Decode(decoder, {{t.answer + keys, true}}), t.codes) << t.what;
  }
}

// -1 stands for no answer, because 0 is a level a terminal can report. An answer without a level
// counts as 0; one about another setting than 4, or with a level of nine digits, is not noted but
// is still kept out of the keys.
TEST(KeyDecoder, NotesXtermsModifyOtherKeysLevel) {
  Decoder decoder;
  EXPECT_EQ(decoder.TakeModifyOtherKeysReply(), -1);
  for (const auto& [answer, level] : std::vector<std::pair<std::string, int>>{
           {E + "[>4;2m", 2}, {E + "[>4;0m", 0}, {E + "[>4m", 0}, {E + "[>1;2m", -1}, {E + "[>4;123456789m", -1}}) {
    decoder.Feed(answer + "z");
    // substr(1) leaves the Escape byte out of the message, so that a failure prints the sequence
    // as text and does not send it to the terminal.
    EXPECT_EQ(decoder.Next(true), (Key{Key::Kind::Char, 'z'})) << answer.substr(1);
    EXPECT_EQ(decoder.TakeModifyOtherKeysReply(), level) << answer.substr(1);
    // Reading the level puts it back to -1, so each round starts with no answer noted.
    EXPECT_EQ(decoder.TakeModifyOtherKeysReply(), -1);
  }
}

// The sequences are added before the first byte is fed and hold for all four reads, as the one
// decoder runs through the whole test.
TEST(KeyDecoder, TerminfoStringsOverrideBuiltInFormsAndMayBeSplit) {
  using KeyDecoder::Named;
  using KeyDecoder::Press;
  Decoder decoder;
  decoder.AddSequence(E + "[25~", Press{Named::F3, 0, KeyDecoder::Mod::Shift});  // rxvt's Shift+F3
  decoder.AddSequence(E + "[11~", Press{Named::F11});                            // overrides the built-in F1
  decoder.AddSequence("\x7f", Press{Named::Character, 127});                      // plain bytes keep their meaning
  // Alt before a terminfo string, too.
  EXPECT_EQ(Decode(decoder, {{E + "[2", false}, {"5~", false}, {E + "[11~\x7f", false}, {E + E + "[25~", true}}),
            (std::vector<int>{0, ShiftF3, 0, F11, Backspace, 0, AltF3}));
}

// Terminfo numbers modified function keys onward from the plain ones, and the two terminals count
// differently. In the xterm rows Shift starts after kf12, Ctrl after kf24, Ctrl+Shift after kf36,
// Alt after kf48 and Alt+Shift after kf60, so kf63 is the third key, F3. In the rxvt rows kf13 is
// Shift+F3, ten less, kf25 is Ctrl+F3, 22 less, and kf37 is Ctrl+Shift+F5, 32 less.
TEST(KeyDecoder, TerminfoFunctionKeyBlocks) {
  using KeyDecoder::Named;
  using KeyDecoder::Press;
  namespace Mod = KeyDecoder::Mod;
  // An empty Press has the name Nothing and means that the list must not hold this key at all for
  // that terminal.
  struct Expect {
    const char* name;
    Press xterm, rxvt;
  };
  // The digit behind a cursor key's name is the modifier number of the sequences, 1 plus the bits:
  // kLFT3 is Alt, kDC4 Alt and Shift, kNXT5 Ctrl, kUP6 Ctrl and Shift, kHOM7 Ctrl and Alt. A name
  // without a digit is the key with Shift.
  const Expect expected[] = {
      {"kf12", {Named::F12}, {Named::F12}},
      {"kf13", {Named::F1, 0, Mod::Shift}, {Named::F3, 0, Mod::Shift}},
      {"kf22", {Named::F10, 0, Mod::Shift}, {Named::F12, 0, Mod::Shift}},
      {"kf25", {Named::F1, 0, Mod::Ctrl}, {Named::F3, 0, Mod::Ctrl}},
      {"kf37", {Named::F1, 0, Mod::Ctrl | Mod::Shift}, {Named::F5, 0, Mod::Ctrl | Mod::Shift}},
      {"kf49", {Named::F1, 0, Mod::Alt}, {}},
      {"kf63", {Named::F3, 0, Mod::Alt | Mod::Shift}, {}},
      {"kUP", {Named::Up, 0, Mod::Shift}, {Named::Up, 0, Mod::Shift}},
      {"kUP6", {Named::Up, 0, Mod::Ctrl | Mod::Shift}, {Named::Up, 0, Mod::Ctrl | Mod::Shift}},
      {"kLFT3", {Named::Left, 0, Mod::Alt}, {Named::Left, 0, Mod::Alt}},
      {"kDC4", {Named::Delete, 0, Mod::Alt | Mod::Shift}, {Named::Delete, 0, Mod::Alt | Mod::Shift}},
      {"kNXT5", {Named::PageDown, 0, Mod::Ctrl}, {Named::PageDown, 0, Mod::Ctrl}},
      {"kHOM7", {Named::Home, 0, Mod::Ctrl | Mod::Alt}, {Named::Home, 0, Mod::Ctrl | Mod::Alt}},
  };
  for (bool rxvt : {false, true}) {
    const auto keys = KeyDecoder::TerminfoKeys(rxvt);
    for (const Expect& e : expected) {
      // The search stops at the first entry of that name and would not notice a second; for kf11
      // the count below does.
      const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == e.name; });
      const Press want = rxvt ? e.rxvt : e.xterm;
      if (want.name == Named::Nothing) {
        EXPECT_EQ(found, keys.end()) << e.name << (rxvt ? " rxvt" : " xterm");
      } else {
        // An ASSERT, because the next line reads through found, which must not be the end of the
        // list.
        ASSERT_NE(found, keys.end()) << e.name;
        EXPECT_EQ(found->second, want) << e.name << (rxvt ? " rxvt" : " xterm");
      }
    }
    // rxvt's F11 and F12 are also its Shift+F1 and F2: they stay F11 and F12.
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const auto& k) { return k.first == "kf11"; }), 1);
  }
}

// Without Clear the "5C" would complete ESC[1;5C, which is Ctrl+Right; after it the 5 is an
// ordinary character.
TEST(KeyDecoder, ClearForgetsAHalfReadKey) {
  Decoder decoder;
  decoder.Feed(E + "[1;");
  // Pending tells the caller that bytes are held and more may finish them; None means that nothing
  // is waiting.
  EXPECT_EQ(decoder.Next().kind, Key::Kind::Pending);
  decoder.Clear();
  EXPECT_EQ(decoder.Next(true).kind, Key::Kind::None);
  decoder.Feed("5C");
  EXPECT_EQ(decoder.Next(), (Key{Key::Kind::Char, '5'}));
}

}  // namespace
