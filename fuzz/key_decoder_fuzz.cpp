// The key decoder under arbitrary terminal bytes.
//
// Input: one byte of settings (whether the xterm family's own key strings
// are added, and the seed that cuts the rest into chunks), then the bytes.
// The same bytes are decoded three ways: fed at once, fed in chunks with no
// pause between (a slow link), and fed in chunks with the Escape timeout
// running out after some of them. Whatever comes out must be keys the
// console can take, no more keys than bytes, no key from nothing; and a key
// split by a slow link reads as it does whole (broken bytes may cost a
// different number of refusals).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_keys.h"
#include "platform/key_decoder.h"

namespace {

using KeyDecoder::Key;
using Kind = Key::Kind;

[[noreturn]] void Fail(const char* what, const Key& key) {
  std::fprintf(stderr, "invariant broken: %s (kind %d, code %d)\n", what, static_cast<int>(key.kind), key.code);
  std::abort();
}

// The strings xterm-like terminals send in keypad transmit mode, as the
// terminal backend adds them from terminfo.
void AddXtermKeys(KeyDecoder::Decoder& d) {
  using KeyDecoder::Named;
  using KeyDecoder::Press;
  namespace Mod = KeyDecoder::Mod;
  const std::pair<const char*, Press> keys[] = {
      {"\x1bOA", {Named::Up}},       {"\x1bOB", {Named::Down}},     {"\x1bOD", {Named::Left}},
      {"\x1bOC", {Named::Right}},    {"\x1bOH", {Named::Home}},     {"\x1bOF", {Named::End}},
      {"\x1b[5~", {Named::PageUp}},  {"\x1b[6~", {Named::PageDown}}, {"\x1b[2~", {Named::Insert}},
      {"\x1b[3~", {Named::Delete}},  {"\x1b[Z", {Named::Tab, 0, Mod::Shift}}, {"\x1bOP", {Named::F1}},
      {"\x1bOQ", {Named::F2}},       {"\x1bOR", {Named::F3}},       {"\x1bOS", {Named::F4}},
      {"\x1b[15~", {Named::F5}},     {"\x1b[17~", {Named::F6}},     {"\x1b[18~", {Named::F7}},
      {"\x1b[19~", {Named::F8}},     {"\x1b[20~", {Named::F9}},     {"\x1b[21~", {Named::F10}},
      {"\x1b[23~", {Named::F11}},    {"\x1b[24~", {Named::F12}},    {"\x1bOM", {Named::KeypadEnter}},
      {"\x1b[1;2P", {Named::F1, 0, Mod::Shift}}, {"\x1b[24;3~", {Named::F12, 0, Mod::Alt}},
  };
  for (const auto& [bytes, press] : keys) d.AddSequence(bytes, press);
}

// The scan codes of the enhanced PC keyboard that the decoder may give.
bool KnownScan(int code) {
  static constexpr std::pair<int, int> Ranges[] = {
      {1, 1},     {3, 3},     {14, 28},   {30, 41},   {43, 53},   {55, 55},   {59, 68},   {71, 75},
      {77, 77},   {78, 113},  {115, 153}, {155, 155}, {157, 157}, {159, 166},
  };
  for (const auto& [low, high] : Ranges) {
    if (code >= low && code <= high) return true;
  }
  return false;
}

struct Decoded {
  std::vector<Key> keys;
};

// Takes keys until the decoder has none ready. With the timeout run out it
// must never say Pending.
void Drain(KeyDecoder::Decoder& d, bool timedOut, std::size_t bound, Decoded& out) {
  for (std::size_t calls = 0;; ++calls) {
    if (calls > bound) Fail("the decoder keeps giving keys after its input is used up", Key{});
    const Key key = d.Next(timedOut);
    switch (key.kind) {
      case Kind::None:
        return;
      case Kind::Pending:
        if (timedOut) Fail("still pending after the Escape timeout", key);
        return;
      case Kind::Char:
        if (key.code < 0 || key.code > 255) Fail("a character code outside 0-255", key);
        if (key.code == 0) Fail("a character 0 (NUL is the extended key 3)", key);
        if (key.code == 3) Fail("a character 3 (Ctrl-C is the break)", key);
        break;
      case Kind::Extended:
        if (!KnownScan(key.code)) Fail("an extended key with an unknown scan code", key);
        break;
      case Kind::Break:
      case Kind::Refused:
        break;
      default:
        Fail("a key of no known kind", key);
    }
    out.keys.push_back(key);
  }
}

// A small deterministic stream of chunk lengths and pauses.
struct Cutter {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  }
};

Decoded Decode(std::string_view bytes, bool xterm, std::uint8_t seed, bool chunked, bool pauses) {
  KeyDecoder::Decoder d;
  if (xterm) AddXtermKeys(d);
  Decoded out;
  const std::size_t bound = bytes.size() + 2;
  Cutter cut{seed};
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const std::size_t n = chunked ? std::min<std::size_t>(rest.size(), 1 + cut.Next() % 9) : rest.size();
    d.Feed(rest.substr(0, n));
    rest.remove_prefix(n);
    Drain(d, false, bound, out);
    if (pauses && cut.Next() % 3 == 0) Drain(d, true, bound, out);
  }
  Drain(d, true, bound, out);
  // Everything is taken: nothing more, with or without the timeout.
  if (d.Next(false).kind != Kind::None || d.Next(true).kind != Kind::None) Fail("input left over", Key{});
  return out;
}

std::size_t Count(std::string_view bytes, char c) {
  std::size_t n = 0;
  for (char b : bytes) n += b == c;
  return n;
}

// No key comes from nothing: each kind of key is bounded by the bytes that
// can make it.
void CheckSources(std::string_view bytes, const Decoded& d) {
  if (d.keys.size() > bytes.size()) Fail("more keys than bytes", Key{});
  std::size_t breaks = 0, escapes = 0, enters = 0, backspaces = 0;
  std::vector<std::size_t> controls(32, 0);
  for (const Key& k : d.keys) {
    if (k.kind == Kind::Break) ++breaks;
    if (k.kind != Kind::Char) continue;
    if (k.code == DosKeys::Escape) ++escapes;
    if (k.code == DosKeys::Enter) ++enters;
    if (k.code == DosKeys::Backspace) ++backspaces;
    if (k.code < 32) ++controls[static_cast<std::size_t>(k.code)];
  }
  const std::size_t escBytes = Count(bytes, '\x1b');
  // The keyboard protocol spells Ctrl+key, Enter and Backspace out in an
  // escape sequence: each of those may come from an ESC as well.
  if (breaks > Count(bytes, '\x03') + escBytes) Fail("a break without a Ctrl-C", Key{Kind::Break, 0});
  if (escapes > escBytes) Fail("an Escape without an ESC byte", Key{Kind::Char, DosKeys::Escape});
  // Enter: CR, or the keypad's Enter (ESC O M).
  if (enters > Count(bytes, '\r') + escBytes) Fail("an Enter without a CR", Key{Kind::Char, DosKeys::Enter});
  // Backspace: BS or DEL.
  if (backspaces > Count(bytes, '\b') + Count(bytes, '\x7f') + escBytes) Fail("a Backspace without BS or DEL", Key{Kind::Char, DosKeys::Backspace});
  // Other control codes only from their own byte or a sequence: a pasted
  // glyph of the control range is refused.
  for (int c = 1; c < 32; ++c) {
    if (c == DosKeys::Backspace || c == DosKeys::Enter || c == DosKeys::Escape) continue;
    if (controls[static_cast<std::size_t>(c)] > Count(bytes, static_cast<char>(c)) + escBytes) {
      Fail("a control code without its byte", Key{Kind::Char, c});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool xterm = (data[0] & 1) != 0;
  const std::uint8_t seed = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const Decoded whole = Decode(bytes, xterm, seed, false, false);
  const Decoded slow = Decode(bytes, xterm, seed, true, false);
  const Decoded paused = Decode(bytes, xterm, seed, true, true);
  for (const Decoded* d : {&whole, &slow, &paused}) CheckSources(bytes, *d);

  // How many refusals a run of broken bytes costs depends on where the
  // link cuts it (one tone or two); which keys come, and in which order,
  // must not.
  const auto keysOf = [](const Decoded& d) {
    std::vector<Key> keys;
    for (const Key& k : d.keys) {
      if (k.kind == Kind::Refused && !keys.empty() && keys.back().kind == Kind::Refused) continue;
      keys.push_back(k);
    }
    return keys;
  };
  if (keysOf(whole) != keysOf(slow)) {
    std::fprintf(stderr, "split by a slow link the bytes read as other keys:\n  whole:");
    for (const Key& k : whole.keys) std::fprintf(stderr, " %d:%d", static_cast<int>(k.kind), k.code);
    std::fprintf(stderr, "\n  split:");
    for (const Key& k : slow.keys) std::fprintf(stderr, " %d:%d", static_cast<int>(k.kind), k.code);
    std::fprintf(stderr, "\n");
    std::abort();
  }
  return 0;
}
