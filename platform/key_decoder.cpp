#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "platform/codepage.h"

namespace KeyDecoder {
namespace {

using Kind = Key::Kind;

constexpr Key Char(int code) { return {Kind::Char, code}; }
constexpr Key Ext(int scan) { return {Kind::Extended, scan}; }
constexpr Key Dropped{Kind::None, 0};
constexpr Key Pending{Kind::Pending, 0};
constexpr Key Refused{Kind::Refused, 0};

constexpr char Esc = '\x1b';

// A sequence longer than this is no key: what is left of it is skipped.
constexpr std::size_t MaxSequence = 64;

// Bytes 0x00–0x1F. Ctrl-C is the break and Ctrl-@ (NUL) an extended key,
// as on the DOS keyboard; Escape never reaches this table.
constexpr std::array<Key, 32> ControlKeys = [] {
  std::array<Key, 32> table{};
  for (int byte = 1; byte < 32; ++byte) table[static_cast<std::size_t>(byte)] = Char(byte);
  table[0] = Ext(Scan::CtrlAt);
  table[3] = Key{Kind::Break, 0};
  return table;
}();

// Scan codes of Alt+A … Alt+Z: the key's position on the PC keyboard.
constexpr std::array<int, 26> AltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A … M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N … Z
};

template <typename K, std::size_t N>
std::optional<Key> Find(const std::array<std::pair<K, Key>, N>& table, K what) {
  for (const auto& [k, key] : table) {
    if (k == what) return key;
  }
  return std::nullopt;
}

// CSI sequences ending in a letter; their parameters carry only modifiers
// (ESC [ 1 ; 5 C is Ctrl+Right).
constexpr std::array<std::pair<char, Key>, 15> CsiLetters = {{
    {'A', Ext(Scan::Up)},    {'B', Ext(Scan::Down)},  {'C', Ext(Scan::Right)},  // xterm, VT100 cursor mode
    {'D', Ext(Scan::Left)},  {'H', Ext(Scan::Home)},  {'F', Ext(Scan::End)},    // xterm Home/End
    {'P', Ext(Scan::F1)},    {'Q', Ext(Scan::F2)},    {'R', Ext(Scan::F3)},     // xterm modified F1–F4
    {'S', Ext(Scan::F4)},    {'Z', Ext(Scan::BackTab)},                         // Shift+Tab
    {'a', Ext(Scan::Up)},    {'b', Ext(Scan::Down)},  {'c', Ext(Scan::Right)},  // rxvt Shift+arrows
    {'d', Ext(Scan::Left)},
}};

// CSI n ~ (VT220, xterm, Linux console), and rxvt's modified forms ending
// in ^ (Ctrl), $ (Shift) or @ (Ctrl+Shift).
constexpr std::array<std::pair<int, Key>, 20> CsiNumbers = {{
    {1, Ext(Scan::Home)},  {2, Ext(Scan::Insert)},   {3, Ext(Scan::Delete)}, {4, Ext(Scan::End)},
    {5, Ext(Scan::PageUp)}, {6, Ext(Scan::PageDown)}, {7, Ext(Scan::Home)},   {8, Ext(Scan::End)},  // 7, 8: rxvt
    {11, Ext(Scan::F1)},   {12, Ext(Scan::F2)},      {13, Ext(Scan::F3)},    {14, Ext(Scan::F4)},  // 11–14: rxvt, VT220
    {15, Ext(Scan::F5)},   {17, Ext(Scan::F6)},      {18, Ext(Scan::F7)},    {19, Ext(Scan::F8)},
    {20, Ext(Scan::F9)},   {21, Ext(Scan::F10)},     {23, Ext(Scan::F11)},   {24, Ext(Scan::F12)},
}};
constexpr std::string_view CsiNumberFinals = "~^$@";

// Linux console F1–F5: ESC [ [ A … E.
constexpr std::array<std::pair<char, Key>, 5> LinuxFunctionKeys = {{
    {'A', Ext(Scan::F1)}, {'B', Ext(Scan::F2)}, {'C', Ext(Scan::F3)}, {'D', Ext(Scan::F4)}, {'E', Ext(Scan::F5)},
}};

// SS3 sequences: cursor keys in application mode, F1–F4, rxvt's Ctrl+arrows,
// and the keypad in application mode, which types its own characters.
constexpr std::array<std::pair<char, Key>, 32> Ss3Finals = {{
    {'A', Ext(Scan::Up)},   {'B', Ext(Scan::Down)},  {'C', Ext(Scan::Right)}, {'D', Ext(Scan::Left)},
    {'H', Ext(Scan::Home)}, {'F', Ext(Scan::End)},   {'P', Ext(Scan::F1)},    {'Q', Ext(Scan::F2)},
    {'R', Ext(Scan::F3)},   {'S', Ext(Scan::F4)},    {'a', Ext(Scan::Up)},    {'b', Ext(Scan::Down)},
    {'c', Ext(Scan::Right)}, {'d', Ext(Scan::Left)}, {'M', Char('\r')},       {'X', Char('=')},
    {'j', Char('*')},       {'k', Char('+')},        {'l', Char(',')},        {'m', Char('-')},
    {'n', Char('.')},       {'o', Char('/')},        {'p', Char('0')},        {'q', Char('1')},
    {'r', Char('2')},       {'s', Char('3')},        {'t', Char('4')},        {'u', Char('5')},
    {'v', Char('6')},       {'w', Char('7')},        {'x', Char('8')},        {'y', Char('9')},
}};

bool IsParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
unsigned char At(std::string_view in, std::size_t i) { return static_cast<unsigned char>(in[i]); }

int LeadingNumber(std::string_view params) {
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + (c - '0'), 100000);
  }
  return n;
}

}  // namespace

struct Decoder::Result {
  Key key;
  std::size_t consumed = 0;  // bytes taken from the input; 0 while pending
  bool skipRest = false;     // what follows still belongs to a dropped sequence
};

void Decoder::AddSequence(std::string_view bytes, Key key) {
  if (bytes.size() < 2 || bytes[0] != Esc) return;
  sequences_.emplace_back(std::string(bytes), key);
}

void Decoder::Feed(std::string_view bytes) { buffer_.append(bytes); }

void Decoder::Clear() {
  buffer_.clear();
  skippingSequence_ = false;
}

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

    const std::string_view in = buffer_;
    const unsigned char first = At(in, 0);
    Result r;
    if (first == Esc) {
      r = DecodeEscape(in, escapeTimedOut);
    } else if (first < 0x20) {
      r = {ControlKeys[first], 1};
    } else if (first == 0x7F) {
      r = {Char('\b'), 1};  // the Backspace key of most terminals sends DEL
    } else if (first < 0x7F) {
      r = {Char(first), 1};
    } else {
      r = DecodeUtf8(in, escapeTimedOut);
    }
    if (r.key.kind == Kind::Pending) return Pending;
    buffer_.erase(0, r.consumed);
    skippingSequence_ = r.skipRest;
    if (r.key.kind != Kind::None) return r.key;
  }
  return Key{};
}

// in starts with ESC [.
Decoder::Result Decoder::DecodeCsi(std::string_view in, bool timedOut) {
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
  // Too long to be a key: dropped with the rest of it, at the same byte
  // whether it came in one read or byte by byte.
  if (i > MaxSequence) return {Dropped, MaxSequence + 1, true};
  if (i == in.size()) return timedOut ? Result{Dropped, in.size()} : Result{Pending};
  const unsigned char final = At(in, i);
  if (!IsFinal(final) && !rxvtShift) return {Dropped, i};  // broken off: that byte is read afresh
  const bool intermediates = i > paramsEnd;
  const std::size_t length = i + 1;

  if (final == '[' && params.empty() && !intermediates) {
    if (in.size() == length) return timedOut ? Result{Dropped, length} : Result{Pending};
    const unsigned char letter = At(in, length);
    if (auto key = Find(LinuxFunctionKeys, static_cast<char>(letter))) return {*key, length + 1};
    return {Dropped, IsFinal(letter) ? length + 1 : length};
  }
  // Private parameters (ESC [ < …, ESC [ ? …) and intermediates are
  // reports and mouse events, never keys.
  if (intermediates || (!params.empty() && params[0] >= '<')) return {Dropped, length};
  if (CsiNumberFinals.find(static_cast<char>(final)) != std::string_view::npos) {
    if (auto key = Find(CsiNumbers, LeadingNumber(params))) return {*key, length};
    return {Dropped, length};
  }
  // A letter key carries no parameter, a modifier alone, or 1 and the
  // modifier; anything else (a cursor report "row;column R") is no key.
  if (params.find(';') == std::string_view::npos || LeadingNumber(params) == 1) {
    if (auto key = Find(CsiLetters, static_cast<char>(final))) return {*key, length};
  }
  return {Dropped, length};
}

// in starts with ESC O. Alone, that is Alt+Shift+O.
Decoder::Result Decoder::DecodeSs3(std::string_view in, bool timedOut) {
  const Key altO = Ext(AltLetters['O' - 'A']);
  std::size_t i = 2;
  while (i < in.size() && IsParameter(At(in, i))) ++i;  // old xterms put a modifier here
  if (i > MaxSequence) return {Dropped, MaxSequence + 1, true};
  if (i == in.size()) {
    if (!timedOut) return {Pending};
    return in.size() == 2 ? Result{altO, 2} : Result{Dropped, in.size()};
  }
  const unsigned char final = At(in, i);
  if (!IsFinal(final)) return i == 2 ? Result{altO, 2} : Result{Dropped, i};
  if (auto key = Find(Ss3Finals, static_cast<char>(final))) return {*key, i + 1};
  return {Dropped, i + 1};
}

// in starts with ESC.
Decoder::Result Decoder::DecodeEscape(std::string_view in, bool timedOut) const {
  // The terminal's own strings first, the longest that matches.
  std::size_t best = 0;
  Key bestKey;
  bool longerMayCome = false;
  for (const auto& [bytes, key] : sequences_) {
    if (in.starts_with(bytes) && bytes.size() > best) {
      best = bytes.size();
      bestKey = key;
    } else if (bytes.size() > in.size() && bytes.starts_with(in)) {
      longerMayCome = true;
    }
  }
  if (best > 0) return {bestKey, best};
  if (longerMayCome && !timedOut) return {Pending};

  if (in.size() == 1) return timedOut ? Result{Char(Esc), 1} : Result{Pending};
  const unsigned char second = At(in, 1);
  if (second == '[') return DecodeCsi(in, timedOut);
  if (second == 'O') return DecodeSs3(in, timedOut);
  // Alt+letter: the terminal sends Escape before the letter.
  if ((second >= 'A' && second <= 'Z') || (second >= 'a' && second <= 'z')) {
    return {Ext(AltLetters[static_cast<std::size_t>((second | 0x20) - 'a')]), 2};
  }
  // Anything else after an Escape, a second Escape included, is a key of
  // its own: the first Escape stands alone.
  return {Char(Esc), 1};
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
    return {Refused, n};
  }
  bool malformed = false;
  for (std::size_t i = 1; i < length; ++i) {
    if (i == in.size()) return timedOut ? Result{Refused, i} : Result{Pending};
    const unsigned char b = At(in, i);
    if ((b & 0xC0) != 0x80) return {Refused, i};  // truncated: b starts afresh
    if (i == 1 && (b < low || b > high)) malformed = true;      // over-long, surrogate, too large
    c = (c << 6) | (b & 0x3F);
  }
  if (malformed) return {Refused, length};
  // The glyphs of the control range (☺ … ▼) stand for bytes that are keys
  // of their own here: a pasted ♪ must not act as Enter, nor ← as Escape.
  if (auto byte = Codepage::FromUnicode(c); byte && static_cast<unsigned char>(*byte) >= 0x20) {
    return {Char(*byte), length};
  }
  return {Refused, length};
}

}  // namespace KeyDecoder
