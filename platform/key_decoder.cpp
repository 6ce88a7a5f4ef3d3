#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "platform/codepage.h"
#include "platform/dos_keys.h"

namespace KeyDecoder {
namespace {

using Kind = Key::Kind;
namespace Scan = DosKeys::Scan;

constexpr Key Char(int code) { return {Kind::Char, code}; }
constexpr Key Ext(int scan) { return {Kind::Extended, scan}; }
constexpr Key Dropped{Kind::None, 0};
constexpr Key Refused{Kind::Refused, 0};
constexpr Key BreakKey{Kind::Break, 0};

constexpr char Esc = '\x1b';

// A sequence longer than this is no key: what is left of it is skipped.
constexpr std::size_t MaxSequence = 64;

// Bytes 0x00–0x1F. Ctrl-C is the break and Ctrl-@ (NUL) an extended key,
// as on the DOS keyboard; Escape never reaches this table.
constexpr std::array<Key, 32> ControlKeys = [] {
  std::array<Key, 32> table{};
  for (int byte = 1; byte < 32; ++byte) table[static_cast<std::size_t>(byte)] = Char(byte);
  table[0] = Ext(Scan::CtrlAt);
  table[3] = BreakKey;
  return table;
}();

// The codes of the enhanced PC keyboard for each named key: alone, with
// Shift, with Ctrl, with Alt. Dropped where the PC gives nothing.
struct PcCodes {
  Named name;
  Key plain, shift, ctrl, alt;
};
constexpr std::array<PcCodes, 33> NamedKeys = {{
    {Named::Up, Ext(Scan::Up), Ext(Scan::Up), Ext(Scan::CtrlUp), Ext(Scan::AltUp)},
    {Named::Down, Ext(Scan::Down), Ext(Scan::Down), Ext(Scan::CtrlDown), Ext(Scan::AltDown)},
    {Named::Left, Ext(Scan::Left), Ext(Scan::Left), Ext(Scan::CtrlLeft), Ext(Scan::AltLeft)},
    {Named::Right, Ext(Scan::Right), Ext(Scan::Right), Ext(Scan::CtrlRight), Ext(Scan::AltRight)},
    {Named::Home, Ext(Scan::Home), Ext(Scan::Home), Ext(Scan::CtrlHome), Ext(Scan::AltHome)},
    {Named::End, Ext(Scan::End), Ext(Scan::End), Ext(Scan::CtrlEnd), Ext(Scan::AltEnd)},
    {Named::PageUp, Ext(Scan::PageUp), Ext(Scan::PageUp), Ext(Scan::CtrlPageUp), Ext(Scan::AltPageUp)},
    {Named::PageDown, Ext(Scan::PageDown), Ext(Scan::PageDown), Ext(Scan::CtrlPageDown), Ext(Scan::AltPageDown)},
    {Named::Insert, Ext(Scan::Insert), Ext(Scan::Insert), Ext(Scan::CtrlInsert), Ext(Scan::AltInsert)},
    {Named::Delete, Ext(Scan::Delete), Ext(Scan::Delete), Ext(Scan::CtrlDelete), Ext(Scan::AltDelete)},
    {Named::F1, Ext(Scan::F1), Ext(Scan::ShiftF1), Ext(Scan::CtrlF1), Ext(Scan::AltF1)},
    {Named::F2, Ext(Scan::F2), Ext(Scan::ShiftF2), Ext(Scan::CtrlF2), Ext(Scan::AltF2)},
    {Named::F3, Ext(Scan::F3), Ext(Scan::ShiftF3), Ext(Scan::CtrlF3), Ext(Scan::AltF3)},
    {Named::F4, Ext(Scan::F4), Ext(Scan::ShiftF4), Ext(Scan::CtrlF4), Ext(Scan::AltF4)},
    {Named::F5, Ext(Scan::F5), Ext(Scan::ShiftF5), Ext(Scan::CtrlF5), Ext(Scan::AltF5)},
    {Named::F6, Ext(Scan::F6), Ext(Scan::ShiftF6), Ext(Scan::CtrlF6), Ext(Scan::AltF6)},
    {Named::F7, Ext(Scan::F7), Ext(Scan::ShiftF7), Ext(Scan::CtrlF7), Ext(Scan::AltF7)},
    {Named::F8, Ext(Scan::F8), Ext(Scan::ShiftF8), Ext(Scan::CtrlF8), Ext(Scan::AltF8)},
    {Named::F9, Ext(Scan::F9), Ext(Scan::ShiftF9), Ext(Scan::CtrlF9), Ext(Scan::AltF9)},
    {Named::F10, Ext(Scan::F10), Ext(Scan::ShiftF10), Ext(Scan::CtrlF10), Ext(Scan::AltF10)},
    {Named::F11, Ext(Scan::F11), Ext(Scan::ShiftF11), Ext(Scan::CtrlF11), Ext(Scan::AltF11)},
    {Named::F12, Ext(Scan::F12), Ext(Scan::ShiftF12), Ext(Scan::CtrlF12), Ext(Scan::AltF12)},
    // Ctrl+Enter is LF and Ctrl+Backspace DEL, as the PC gives them.
    {Named::Tab, Char(DosKeys::Tab), Ext(Scan::BackTab), Ext(Scan::CtrlTab), Ext(Scan::AltTab)},
    {Named::Enter, Char(DosKeys::Enter), Char(DosKeys::Enter), Char(DosKeys::CtrlEnter), Ext(Scan::AltEnter)},
    {Named::Escape, Char(DosKeys::Escape), Char(DosKeys::Escape), Char(DosKeys::Escape), Ext(Scan::AltEscape)},
    {Named::Backspace, Char(DosKeys::Backspace), Char(DosKeys::Backspace), Char(DosKeys::CtrlBackspace),
     Ext(Scan::AltBackspace)},
    {Named::KeypadStar, Char('*'), Char('*'), Ext(Scan::CtrlKeypadStar), Ext(Scan::AltKeypadStar)},
    {Named::KeypadMinus, Char('-'), Char('-'), Ext(Scan::CtrlKeypadMinus), Ext(Scan::AltKeypadMinus)},
    {Named::KeypadPlus, Char('+'), Char('+'), Ext(Scan::CtrlKeypadPlus), Ext(Scan::AltKeypadPlus)},
    {Named::KeypadSlash, Char('/'), Char('/'), Ext(Scan::CtrlKeypadSlash), Ext(Scan::AltKeypadSlash)},
    {Named::KeypadEnter, Char(DosKeys::Enter), Char(DosKeys::Enter), Char(DosKeys::CtrlEnter), Ext(Scan::AltKeypadEnter)},
    // Alt with a keypad digit composes a character code on the PC: no key here.
    {Named::Keypad5, Char('5'), Char('5'), Ext(Scan::CtrlKeypad5), Dropped},
    {Named::KeypadBegin, Dropped, Dropped, Ext(Scan::CtrlKeypad5), Dropped},
}};

// Alt+A … Alt+Z.
constexpr std::array<int, 26> AltLetters = {
    Scan::AltA, Scan::AltB, Scan::AltC, Scan::AltD, Scan::AltE, Scan::AltF, Scan::AltG, Scan::AltH, Scan::AltI,
    Scan::AltJ, Scan::AltK, Scan::AltL, Scan::AltM, Scan::AltN, Scan::AltO, Scan::AltP, Scan::AltQ, Scan::AltR,
    Scan::AltS, Scan::AltT, Scan::AltU, Scan::AltV, Scan::AltW, Scan::AltX, Scan::AltY, Scan::AltZ,
};

// The US PC keyboard's other character keys: the character alone, with
// Shift, and the key's code with Alt (which ignores Shift).
struct SymbolKey {
  char plain, shifted;
  int alt;
};
constexpr std::array<SymbolKey, 21> SymbolKeys = {{
    {'`', '~', Scan::AltBackquote},      {'1', '!', Scan::Alt1},         {'2', '@', Scan::Alt2},
    {'3', '#', Scan::Alt3},              {'4', '$', Scan::Alt4},         {'5', '%', Scan::Alt5},
    {'6', '^', Scan::Alt6},              {'7', '&', Scan::Alt7},         {'8', '*', Scan::Alt8},
    {'9', '(', Scan::Alt9},              {'0', ')', Scan::Alt0},         {'-', '_', Scan::AltMinus},
    {'=', '+', Scan::AltEquals},         {'[', '{', Scan::AltLeftBracket}, {']', '}', Scan::AltRightBracket},
    {'\\', '|', Scan::AltBackslash},     {';', ':', Scan::AltSemicolon}, {'\'', '"', Scan::AltQuote},
    {',', '<', Scan::AltComma},          {'.', '>', Scan::AltPeriod},    {'/', '?', Scan::AltSlash},
}};

// Ctrl with a character key that is no letter: the control codes the PC
// gives for them (Ctrl+2 is the extended key 3, like Ctrl-@).
constexpr std::array<std::pair<char, Key>, 12> CtrlSymbols = {{
    {'@', Ext(Scan::CtrlAt)}, {'2', Ext(Scan::CtrlAt)}, {'[', Char(DosKeys::Escape)}, {'{', Char(DosKeys::Escape)},
    {'\\', Char(28)},         {'|', Char(28)},          {']', Char(29)}, {'}', Char(29)},
    {'^', Char(30)},          {'6', Char(30)},          {'_', Char(31)}, {'-', Char(31)},
}};

bool IsLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

const SymbolKey* SymbolKeyOf(char32_t c) {
  for (const SymbolKey& key : SymbolKeys) {
    if (static_cast<char32_t>(key.plain) == c || static_cast<char32_t>(key.shifted) == c) return &key;
  }
  return nullptr;
}

// A character typed alone or with Shift.
Key PlainCharacter(char32_t c) {
  if (c < 0x20) return ControlKeys[c];
  if (c == 0x7F) return Char(DosKeys::Backspace);  // the Backspace key of most terminals sends DEL
  if (c < 0x7F) return Char(static_cast<int>(c));
  // The glyphs of the control range (☺ … ▼) stand for bytes that are keys
  // of their own here: a pasted ♪ must not act as Enter, nor ← as Escape.
  const Codepage::TextByte text = Codepage::ToTextByte(c);
  return text.kind == Codepage::TextByte::Kind::Byte ? Char(text.byte) : Refused;
}

Key CharacterKey(char32_t c, int modifiers) {
  if (modifiers & Mod::Alt) {
    if (modifiers & Mod::Ctrl) return Dropped;
    if (c == ' ') return Char(' ');  // the PC's Alt+Space is a blank
    if (IsLetter(c)) return Ext(AltLetters[(c | 0x20) - 'a']);
    const SymbolKey* key = SymbolKeyOf(c);
    return key != nullptr ? Ext(key->alt) : Dropped;
  }
  if (modifiers & Mod::Ctrl) {
    if (IsLetter(c)) return ControlKeys[(c | 0x20) - 'a' + 1];
    if (c == ' ') return Char(' ');
    for (const auto& [symbol, key] : CtrlSymbols) {
      if (static_cast<char32_t>(symbol) == c) return key;
    }
    return Dropped;
  }
  if (modifiers & Mod::Shift) {
    if (c >= 'a' && c <= 'z') return Char(static_cast<int>(c - 'a' + 'A'));
    if (const SymbolKey* key = SymbolKeyOf(c); key != nullptr) return Char(key->shifted);
  }
  return PlainCharacter(c);
}

// A press → what the PC keyboard gives for it.
Key PcKey(const Press& press) {
  if (press.name == Named::Nothing) return Dropped;
  if (press.name == Named::Character) return CharacterKey(press.character, press.modifiers);
  for (const PcCodes& row : NamedKeys) {
    if (row.name != press.name) continue;
    if (press.modifiers & Mod::Alt) return row.alt;
    if (press.modifiers & Mod::Ctrl) return row.ctrl;
    if (press.modifiers & Mod::Shift) return row.shift;
    return row.plain;
  }
  return Dropped;
}

constexpr Press P(Named name, int modifiers = 0) { return {name, 0, modifiers}; }
constexpr Press C(char32_t c, int modifiers = 0) { return {Named::Character, c, modifiers}; }

// The numbers of ESC [ n ~ (VT220, xterm, the Linux console, rxvt).
constexpr std::array<std::pair<int, Named>, 20> TildeNumbers = {{
    {1, Named::Home},  {2, Named::Insert}, {3, Named::Delete}, {4, Named::End},  {5, Named::PageUp},
    {6, Named::PageDown}, {7, Named::Home}, {8, Named::End},  // 7, 8: rxvt
    {11, Named::F1},   {12, Named::F2},    {13, Named::F3},    {14, Named::F4},  // 11–14: rxvt, VT220
    {15, Named::F5},   {17, Named::F6},    {18, Named::F7},    {19, Named::F8},  {20, Named::F9},
    {21, Named::F10},  {23, Named::F11},   {24, Named::F12},
}};

// The built-in forms, each whole: what xterm, rxvt and the Linux console
// send with no modifier, and rxvt's own modified forms.
using Table = std::map<std::string, Press, std::less<>>;

Table MakeBuiltInForms() {
  Table table;
  const std::string csi = "\x1b[", ss3 = "\x1bO";
  constexpr std::pair<char, Press> Letters[] = {
      {'A', P(Named::Up)},   {'B', P(Named::Down)}, {'C', P(Named::Right)}, {'D', P(Named::Left)},
      {'H', P(Named::Home)}, {'F', P(Named::End)},  {'P', P(Named::F1)},    {'Q', P(Named::F2)},
      {'R', P(Named::F3)},   {'S', P(Named::F4)},   {'E', P(Named::KeypadBegin)},
  };
  for (const auto& [letter, press] : Letters) {
    table[csi + letter] = press;
    table[ss3 + letter] = press;
  }
  table[csi + 'Z'] = P(Named::Tab, Mod::Shift);
  // rxvt: Shift+arrows as ESC [ a … d, Ctrl+arrows as ESC O a … d.
  constexpr std::pair<char, Named> RxvtArrows[] = {
      {'a', Named::Up}, {'b', Named::Down}, {'c', Named::Right}, {'d', Named::Left}};
  for (const auto& [letter, name] : RxvtArrows) {
    table[csi + letter] = P(name, Mod::Shift);
    table[ss3 + letter] = P(name, Mod::Ctrl);
  }
  // The keypad in application mode types its own characters; the keys the
  // PC gives codes of their own with Ctrl or Alt are named.
  table[ss3 + 'X'] = C('=');
  constexpr std::string_view KeypadFinals = "jklmnopqrstuvwxy", KeypadChars = "*+,-./0123456789";
  for (std::size_t i = 0; i < KeypadFinals.size(); ++i) table[ss3 + KeypadFinals[i]] = C(KeypadChars[i]);
  constexpr std::pair<char, Named> KeypadKeys[] = {{'M', Named::KeypadEnter}, {'j', Named::KeypadStar},
                                                   {'k', Named::KeypadPlus},  {'m', Named::KeypadMinus},
                                                   {'o', Named::KeypadSlash}, {'u', Named::Keypad5}};
  for (const auto& [final, name] : KeypadKeys) table[ss3 + final] = P(name);
  // ESC [ n ~, and rxvt's ESC [ n ^ (Ctrl), $ (Shift), @ (Ctrl+Shift).
  constexpr std::pair<char, int> Finals[] = {{'~', 0}, {'^', Mod::Ctrl}, {'$', Mod::Shift}, {'@', Mod::Ctrl | Mod::Shift}};
  for (const auto& [number, name] : TildeNumbers) {
    for (const auto& [final, modifiers] : Finals) table[csi + std::to_string(number) + final] = P(name, modifiers);
  }
  // rxvt's Ctrl+Shift+F3 … F10 (its Ctrl+Shift+F1 and F2 are its Ctrl+F11 and F12).
  constexpr std::pair<int, Named> RxvtHighKeys[] = {{25, Named::F3}, {26, Named::F4}, {28, Named::F5},
                                                    {29, Named::F6}, {31, Named::F7}, {32, Named::F8},
                                                    {33, Named::F9}, {34, Named::F10}};
  for (const auto& [number, name] : RxvtHighKeys) table[csi + std::to_string(number) + '^'] = P(name, Mod::Ctrl | Mod::Shift);
  // The Linux console's F1–F5.
  constexpr std::pair<char, Named> Linux[] = {
      {'A', Named::F1}, {'B', Named::F2}, {'C', Named::F3}, {'D', Named::F4}, {'E', Named::F5}};
  for (const auto& [letter, name] : Linux) table[csi + '[' + letter] = P(name);
  return table;
}

// Built once: every decoder shares it.
const Table& BuiltInForms() {
  static const Table table = MakeBuiltInForms();
  return table;
}

std::size_t LongestEntry(const Table& table) {
  std::size_t longest = 0;
  for (const auto& entry : table) longest = std::max(longest, entry.first.size());
  return longest;
}

bool HasLongerEntry(const Table& table, std::string_view in) {
  const auto next = table.lower_bound(in);
  return next != table.end() && next->first.size() > in.size() && next->first.starts_with(in);
}

bool IsParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
unsigned char At(std::string_view in, std::size_t i) { return static_cast<unsigned char>(in[i]); }

// The finals of the letter keys, whose modified forms are ESC [ 1 ; m X.
constexpr std::string_view CsiLetters = "ABCDEFHPQRSZ";

// A decimal number, or -1 for anything else (empty, another byte, too big).
int Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 7) return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = text.find(separator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

// A modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4 + Super 8 + Hyper 16 +
// Meta 32 + Caps Lock 64 + Num Lock 128) → Mod bits, or -1 where it holds a
// modifier the PC keyboard lacks. The locks change no code here.
// The Mod bits of a modifier parameter (1 + the bits), or -1 for a
// combination with no PC code. The locks (64, 128) change nothing; 8 is
// xterm's Meta where metaIsAlt, and Super, which the PC lacks, elsewhere.
int ModifiersOf(std::string_view field, bool metaIsAlt) {
  constexpr int Meta = 8;
  const std::string_view digits = Split(field, ':')[0];
  if (digits.empty()) return 0;
  const int value = Number(digits);
  if (value < 1) return value == 0 ? 0 : -1;
  int bits = (value - 1) & ~(64 | 128);
  if (metaIsAlt && (bits & Meta) && !(bits & Mod::Alt)) bits = (bits & ~Meta) | Mod::Alt;
  return (bits & ~(Mod::Shift | Mod::Alt | Mod::Ctrl)) != 0 ? -1 : bits;
}

// The key numbers of the keyboard protocol beyond the characters.
Press ProtocolPress(int code) {
  switch (code) {
    case 27: return P(Named::Escape);
    case 13: return P(Named::Enter);
    case 9: return P(Named::Tab);
    case 8:
    case 127: return P(Named::Backspace);
    default: break;
  }
  // The keypad, sent apart from the main keys: what it types with Num Lock.
  constexpr int KeypadZero = 57399, KeypadBegin = 57427;
  if (code == KeypadZero + 5) return P(Named::Keypad5);
  if (code >= KeypadZero && code <= KeypadZero + 9) return C(static_cast<char32_t>('0' + code - KeypadZero));
  constexpr std::pair<int, Press> Keypad[] = {
      {57409, C('.')},                {57410, P(Named::KeypadSlash)}, {57411, P(Named::KeypadStar)},
      {57412, P(Named::KeypadMinus)}, {57413, P(Named::KeypadPlus)},  {57414, P(Named::KeypadEnter)},
      {57415, C('=')},                {57416, C(',')},                {57427, P(Named::KeypadBegin)},
      {57417, P(Named::Left)},   {57418, P(Named::Right)},  {57419, P(Named::Up)},    {57420, P(Named::Down)},
      {57421, P(Named::PageUp)}, {57422, P(Named::PageDown)}, {57423, P(Named::Home)}, {57424, P(Named::End)},
      {57425, P(Named::Insert)}, {57426, P(Named::Delete)},
  };
  for (const auto& [number, press] : Keypad) {
    if (number == code) return press;
  }
  // Other private-use numbers are keys the PC lacks (F13 …, media, lone
  // modifiers, KeypadBegin); so are surrogates and control codes.
  if (code <= KeypadBegin && code >= 57344) return P(Named::Nothing);
  if (code < 0x20 || code >= 0xE000 || (code >= 0xD800 && code <= 0xDFFF) || code == 0x7F) return P(Named::Nothing);
  return C(static_cast<char32_t>(code));
}

}  // namespace

std::vector<std::pair<std::string, Press>> TerminfoKeys(bool rxvtBlocks) {
  std::vector<std::pair<std::string, Press>> keys = {
      {"kcuu1", P(Named::Up)},       {"kcud1", P(Named::Down)},     {"kcub1", P(Named::Left)},
      {"kcuf1", P(Named::Right)},    {"khome", P(Named::Home)},     {"kend", P(Named::End)},
      {"kpp", P(Named::PageUp)},     {"knp", P(Named::PageDown)},   {"kich1", P(Named::Insert)},
      {"kdch1", P(Named::Delete)},   {"kcbt", P(Named::Tab, Mod::Shift)}, {"kent", P(Named::KeypadEnter)},
      {"kLFT", P(Named::Left, Mod::Shift)}, {"kRIT", P(Named::Right, Mod::Shift)},
      {"kri", P(Named::Up, Mod::Shift)},    {"kind", P(Named::Down, Mod::Shift)},
      {"kHOM", P(Named::Home, Mod::Shift)}, {"kEND", P(Named::End, Mod::Shift)},
      {"kPRV", P(Named::PageUp, Mod::Shift)}, {"kNXT", P(Named::PageDown, Mod::Shift)},
      {"kIC", P(Named::Insert, Mod::Shift)}, {"kDC", P(Named::Delete, Mod::Shift)},
  };
  // The modified cursor and editing keys, as ncurses names them: the key's
  // name and xterm's modifier number (2 Shift … 7 Ctrl+Alt).
  constexpr std::pair<const char*, Named> Modified[] = {
      {"kUP", Named::Up},     {"kDN", Named::Down},   {"kLFT", Named::Left},    {"kRIT", Named::Right},
      {"kHOM", Named::Home},  {"kEND", Named::End},   {"kPRV", Named::PageUp},  {"kNXT", Named::PageDown},
      {"kIC", Named::Insert}, {"kDC", Named::Delete},
  };
  constexpr int ModifierNumbers[] = {0, 0, 0, Mod::Alt, Mod::Alt | Mod::Shift, Mod::Ctrl, Mod::Ctrl | Mod::Shift,
                                     Mod::Ctrl | Mod::Alt};
  for (const auto& [name, key] : Modified) {
    if (key == Named::Up || key == Named::Down) keys.emplace_back(name, P(key, Mod::Shift));
    for (int n = 3; n <= 7; ++n) keys.emplace_back(name + std::to_string(n), P(key, ModifierNumbers[n]));
  }
  const auto function = [](int n) { return static_cast<Named>(static_cast<int>(Named::F1) + n - 1); };
  for (int n = 1; n <= 12; ++n) keys.emplace_back("kf" + std::to_string(n), P(function(n)));
  if (rxvtBlocks) {
    for (int n = 13; n <= 22; ++n) keys.emplace_back("kf" + std::to_string(n), P(function(n - 10), Mod::Shift));
    for (int n = 23; n <= 34; ++n) keys.emplace_back("kf" + std::to_string(n), P(function(n - 22), Mod::Ctrl));
    for (int n = 35; n <= 44; ++n) {
      keys.emplace_back("kf" + std::to_string(n), P(function(n - 32), Mod::Ctrl | Mod::Shift));
    }
  } else {
    constexpr int Blocks[] = {Mod::Shift, Mod::Ctrl, Mod::Ctrl | Mod::Shift, Mod::Alt, Mod::Alt | Mod::Shift};
    for (int n = 13; n <= 63; ++n) {
      keys.emplace_back("kf" + std::to_string(n), P(function((n - 1) % 12 + 1), Blocks[(n - 13) / 12]));
    }
  }
  return keys;
}

struct Decoder::Result {
  Key key{};                 // when !isPress
  Press press{};             // when isPress
  bool isPress = false;
  bool pending = false;      // more may come
  std::size_t consumed = 0;  // bytes taken from the input
  bool skipRest = false;     // what follows still belongs to a dropped sequence
  char skipReply = 0;        // what follows still belongs to a query answer with this leader
  bool reply = false;        // an answer to the keyboard protocol query
  bool attributes = false;   // an answer to the device attributes request
  bool broken = false;       // bytes that are no UTF-8 character
  int modifyOtherKeys = -1;  // an answer giving xterm's modifyOtherKeys level
  bool behindEscape = false; // an answer right behind an Escape that stays
  bool secondary = false;    // an answer to the secondary device attributes request
  bool putty = false;        // ... that PuTTY gives
};

namespace {

using Result = Decoder::Result;
Result Of(Key key, std::size_t consumed) { return {.key = key, .consumed = consumed}; }
Result Of(Press press, std::size_t consumed) { return {.key = Dropped, .press = press, .isPress = true, .consumed = consumed}; }
Result Waiting() { return {.key = Dropped, .pending = true}; }
Result Broken(std::size_t consumed) { return {.key = Refused, .consumed = consumed, .broken = true}; }
// Too long to be a key: dropped with the rest of it, at the same byte
// whether it came in one read or byte by byte.
Result TooLong() { return {.key = Dropped, .consumed = MaxSequence + 1, .skipRest = true}; }

}  // namespace

Decoder::Decoder() {
  static const std::size_t builtInLongest = LongestEntry(BuiltInForms());
  longest_ = builtInLongest;
}

void Decoder::AddSequence(std::string_view bytes, Press press) {
  if (bytes.size() < 2 || bytes[0] != Esc) return;
  terminal_[std::string(bytes)] = press;
  longest_ = std::max(longest_, bytes.size());
}

// The terminal's own entries over the built-in ones: together, the table.
const Press* Decoder::Find(std::string_view bytes) const {
  if (const auto own = terminal_.find(bytes); own != terminal_.end()) return &own->second;
  const Table& builtIn = BuiltInForms();
  if (const auto found = builtIn.find(bytes); found != builtIn.end()) return &found->second;
  return nullptr;
}

void Decoder::Feed(std::string_view bytes) { buffer_.append(bytes); }

void Decoder::Clear() {
  buffer_.clear();
  skippingSequence_ = false;
  replyLeader_ = 0;
  midKey_ = false;
}

bool Decoder::TakeProtocolReply() { return std::exchange(protocolReplied_, false); }
bool Decoder::TakeAttributesReply() { return std::exchange(attributesReplied_, false); }
int Decoder::TakeModifyOtherKeysReply() { return std::exchange(modifyOtherKeysReplied_, -1); }

Key Decoder::Next(bool escapeTimedOut) {
  while (!buffer_.empty()) {
    if (skippingSequence_) {
      std::size_t n = 0;
      while (n < buffer_.size() && (IsParameter(At(buffer_, n)) || IsIntermediate(At(buffer_, n)))) ++n;
      if (n < buffer_.size()) {
        if (IsFinal(At(buffer_, n))) ++n;
        skippingSequence_ = false;
      }
      buffer_.erase(0, n);
      continue;
    }
    if (replyLeader_ != 0) {
      // The rest of an answer is its parameters and its final (u or c after
      // ?, c or m after >); any other byte is a key again.
      std::size_t n = 0;
      while (n < buffer_.size() && IsParameter(At(buffer_, n))) ++n;
      if (n < buffer_.size()) {
        const char final = buffer_[n];
        const bool asked = replyLeader_ == '?';
        if (asked && final == 'u') protocolReplied_ = protocolSpoken_ = true;
        if (asked && final == 'c') attributesReplied_ = true;
        if (final == 'c' || (asked ? final == 'u' : final == 'm')) ++n;
        replyLeader_ = 0;
      }
      buffer_.erase(0, n);
      continue;
    }

    const std::string_view in = buffer_;
    const unsigned char first = At(in, 0);
    Result r;
    if (first == Esc) {
      r = DecodeEscape(in, escapeTimedOut);
    } else if (first < 0x80) {
      r = Of(PlainCharacter(first), 1);
    } else {
      r = DecodeUtf8(in, escapeTimedOut);
    }
    if (r.behindEscape) {
      buffer_.erase(1, r.consumed);
      NoteAnswers(r);
      continue;
    }
    midKey_ = r.pending && first == Esc && in.size() >= 2 && (in[1] == '[' || in[1] == 'O');
    if (r.pending) return Key{Kind::Pending, 0};
    buffer_.erase(0, r.consumed);
    skippingSequence_ = r.skipRest;
    replyLeader_ = r.skipReply;
    NoteAnswers(r);
    const Key key = r.isPress ? PcKey(r.press) : r.key;
    if (key.kind != Kind::None) return key;
  }
  return Key{};
}

void Decoder::NoteAnswers(const Result& r) {
  if (r.reply) protocolReplied_ = protocolSpoken_ = true;
  if (r.attributes) attributesReplied_ = true;
  if (r.modifyOtherKeys >= 0) modifyOtherKeysReplied_ = r.modifyOtherKeys;
  if (r.putty) putty_ = true;
}

Decoder::Result Decoder::Lookup(std::string_view base, int modifiers, std::size_t consumed) const {
  const Press* found = Find(base);
  if (found == nullptr || modifiers < 0) return Of(Dropped, consumed);
  Press press = *found;
  press.modifiers |= modifiers;
  return Of(press, consumed);
}

// in starts with ESC.
Decoder::Result Decoder::DecodeEscape(std::string_view in, bool timedOut) const {
  if (putty_ && applicationCursorKeys_ && in.size() >= 3 && in[1] == '[') {
    constexpr std::pair<char, Named> Arrows[] = {
        {'A', Named::Up}, {'B', Named::Down}, {'C', Named::Right}, {'D', Named::Left}};
    for (const auto& [letter, name] : Arrows)
      if (in[2] == letter) return Of(P(name, Mod::Ctrl), 3);
  }
  // The table first: the longest entry the input starts with.
  for (std::size_t length = std::min(in.size(), longest_); length >= 2; --length) {
    if (const Press* found = Find(in.substr(0, length))) return Of(*found, length);
  }
  if (!timedOut && (HasLongerEntry(terminal_, in) || HasLongerEntry(BuiltInForms(), in))) return Waiting();

  if (in.size() == 1) return timedOut ? Of(P(Named::Escape), 1) : Waiting();
  const unsigned char second = At(in, 1);
  if (second == '[') return DecodeCsi(in, timedOut);
  if (second == 'O') return DecodeSs3(in, timedOut);
  if (second == Esc) return DecodeAlt(in, timedOut);
  // Alt with a key that sends a control byte: Enter, Tab and Backspace have
  // PC codes; Alt+Ctrl+letter has none.
  if (second < 0x20 || second == 0x7F) {
    switch (second) {
      case '\r': return Of(P(Named::Enter, Mod::Alt), 2);
      case '\t': return Of(P(Named::Tab, Mod::Alt), 2);
      case '\b':
      case 0x7F: return Of(P(Named::Backspace, Mod::Alt), 2);
      default: return Of(Dropped, 2);
    }
  }
  if (second < 0x7F) return Of(C(second, Mod::Alt), 2);
  // Alt with a character outside ASCII: no key, and none of its bytes.
  // Broken UTF-8 after the Escape is refused as it is anywhere else.
  const Result utf8 = DecodeUtf8(in.substr(1), timedOut);
  if (utf8.pending) return utf8;
  return Of(utf8.broken ? Refused : Dropped, 1 + utf8.consumed);
}

// in starts with ESC ESC: Alt before a key that starts with an Escape
// (rxvt's Alt+arrows), or Alt+Escape. A third Escape, or anything after
// the second that is no key (a query answer), leaves the first alone.
Decoder::Result Decoder::DecodeAlt(std::string_view in, bool timedOut) const {
  if (in.size() > 2 && At(in, 2) == Esc) return Of(P(Named::Escape), 1);
  Result rest = DecodeEscape(in.substr(1), timedOut);
  if (rest.pending) return rest;
  // A whole answer behind it is taken out: the Escape waits for its
  // timeout as if the answer had never come between.
  if (rest.reply || rest.attributes || rest.secondary || rest.modifyOtherKeys >= 0) {
    rest.behindEscape = true;
    return rest;
  }
  if (!rest.isPress) return Of(P(Named::Escape), 1);
  rest.press.modifiers |= Mod::Alt;
  ++rest.consumed;
  return rest;
}

// in starts with ESC [.
Decoder::Result Decoder::DecodeCsi(std::string_view in, bool timedOut) const {
  std::size_t i = 2;
  while (i < in.size() && IsParameter(At(in, i))) ++i;
  const std::string_view params = in.substr(2, i - 2);
  // rxvt ends Shift+key with '$', an intermediate byte to everyone else:
  // after plain digits it is taken as the final.
  const bool rxvtShift = !params.empty() && i < in.size() && in[i] == '$' &&
                         params.find_first_not_of("0123456789") == std::string_view::npos;
  const std::size_t paramsEnd = i;
  if (!rxvtShift) {
    while (i < in.size() && IsIntermediate(At(in, i))) ++i;
  }
  if (i > MaxSequence) return TooLong();
  const bool answer = !params.empty() && (params[0] == '?' || params[0] == '>');
  if (i == in.size()) {
    if (!timedOut) return Waiting();
    if (in.size() == 2) return Of(C('[', Mod::Alt), 2);
    // An answer from the terminal cut by a slow link: its rest is skipped
    // when it comes, never read as keys.
    if (answer) return {.key = Dropped, .consumed = in.size(), .skipReply = params[0]};
    return Of(Dropped, in.size());
  }
  const unsigned char final = At(in, i);
  if (!IsFinal(final) && !rxvtShift) {
    // Broken off: that byte is read afresh.
    return i == 2 ? Of(C('[', Mod::Alt), 2) : Of(Dropped, i);
  }
  const bool intermediates = i > paramsEnd;
  const std::size_t length = i + 1;

  if (final == '[' && params.empty() && !intermediates) {
    // The Linux console's ESC [ [ letter; the table has the ones it knows.
    if (in.size() == length) return timedOut ? Of(Dropped, length) : Waiting();
    return Of(Dropped, IsFinal(At(in, length)) ? length + 1 : length);
  }
  if (params.starts_with('>') && final == 'c' && !intermediates) {
    return {.key = Dropped, .consumed = length, .secondary = true, .putty = params == ">0;136;0"};
  }
  if (params.starts_with('?') && (final == 'u' || final == 'c') && !intermediates) {
    return {.key = Dropped, .consumed = length, .reply = final == 'u', .attributes = final == 'c'};
  }
  if (!params.empty() && params[0] == '>' && final == 'm' && !intermediates) {
    const std::vector<std::string_view> fields = Split(params.substr(1), ';');
    if (fields[0] != "4" || fields.size() > 2) return Of(Dropped, length);
    const int level = fields.size() == 2 ? Number(fields[1]) : 0;
    return {.key = Dropped, .consumed = length, .modifyOtherKeys = level < 0 ? -1 : level};
  }
  // Other private parameters (ESC [ < …, ESC [ ? … c) and intermediates are
  // reports and mouse events, never keys.
  if (intermediates || (!params.empty() && params[0] >= '<')) return Of(Dropped, length);

  const std::vector<std::string_view> fields = Split(params, ';');
  // The keyboard protocol's ESC [ code ; modifiers u, and xterm's
  // ESC [ 27 ; modifiers ; code ~ (modifyOtherKeys).
  const bool protocol = final == 'u' && fields.size() <= 3;
  const bool otherKeys = final == '~' && fields.size() == 3 && fields[0] == "27";
  if (protocol || otherKeys) {
    const std::vector<std::string_view> code = Split(protocol ? fields[0] : fields[2], ':');
    const std::string_view modifierField = fields.size() > 1 ? fields[1] : std::string_view();
    const std::vector<std::string_view> event = Split(modifierField, ':');
    const int number = Number(code[0]);
    const int modifiers = ModifiersOf(modifierField, otherKeys && !protocolSpoken_);
    if (number < 0 || modifiers < 0) return Of(Dropped, length);
    if (event.size() > 1 && event[1] == "3") return Of(Dropped, length);  // a release
    Press press = ProtocolPress(number);
    press.modifiers |= modifiers;
    return Of(press, length);
  }
  // A modified key: the same key's plain form in the table, with the
  // modifiers of the last parameter. A letter key carries 1 before them,
  // or the modifiers alone; anything else before a letter is a report.
  if (CsiLetters.find(static_cast<char>(final)) != std::string_view::npos && !fields[0].empty()) {
    if (fields.size() > 2 || (fields.size() == 2 && fields[0] != "1")) return Of(Dropped, length);
    return Lookup(std::string("\x1b[") + static_cast<char>(final), ModifiersOf(fields.back(), !protocolSpoken_), length);
  }
  if (fields.size() == 2) {
    return Lookup("\x1b[" + std::string(fields[0]) + static_cast<char>(final), ModifiersOf(fields[1], !protocolSpoken_),
                  length);
  }
  return Lookup(in.substr(0, length), 0, length);
}

// in starts with ESC O. Alone, that is Alt+Shift+O.
Decoder::Result Decoder::DecodeSs3(std::string_view in, bool timedOut) const {
  const Result altO = Of(C('O', Mod::Alt), 2);
  std::size_t i = 2;
  while (i < in.size() && IsParameter(At(in, i))) ++i;  // old xterms put a modifier here
  if (i > MaxSequence) return TooLong();
  if (i == in.size()) {
    if (!timedOut) return Waiting();
    return in.size() == 2 ? altO : Of(Dropped, in.size());
  }
  const unsigned char final = At(in, i);
  if (!IsFinal(final)) return i == 2 ? altO : Of(Dropped, i);
  const std::vector<std::string_view> fields = Split(in.substr(2, i - 2), ';');
  const int modifiers = i == 2 ? 0 : ModifiersOf(fields.back(), !protocolSpoken_);
  return Lookup(std::string("\x1bO") + static_cast<char>(final), modifiers, i + 1);
}

// in starts with a byte above 0x7F.
Decoder::Result Decoder::DecodeUtf8(std::string_view in, bool timedOut) {
  const unsigned char lead = At(in, 0);
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;  // where the second byte may lie
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // over-long
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // over-long
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    // No lead byte at all (a stray continuation, 0xC0, 0xC1, 0xF5–0xFF): one refusal
    // for it and the continuation bytes that follow it.
    std::size_t n = 1;
    while (n < 4 && n < in.size() && (At(in, n) & 0xC0) == 0x80) ++n;
    return Broken(n);
  }
  bool malformed = false;
  for (std::size_t i = 1; i < length; ++i) {
    if (i == in.size()) return timedOut ? Broken(i) : Waiting();
    const unsigned char b = At(in, i);
    if ((b & 0xC0) != 0x80) return Broken(i);  // truncated: b starts afresh
    if (i == 1 && (b < low || b > high)) malformed = true;      // over-long, surrogate, too large
    c = (c << 6) | (b & 0x3F);
  }
  if (malformed) return Broken(length);
  return Of(PlainCharacter(c), length);
}

}  // namespace KeyDecoder
