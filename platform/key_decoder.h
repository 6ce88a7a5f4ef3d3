// Terminal input bytes → DOS key codes.
//
// A pure component: bytes go in with Feed, keys come out of Next one at a
// time, and the caller says whether the Escape timeout has run out since
// the last bytes arrived. Nothing here reads a clock or a file descriptor,
// so a test drives it with byte chunks and timeouts alone.
//
// How a key is read: one table holds every escape sequence known whole —
// the built-in forms of xterm, rxvt and the Linux console, and the
// terminal's own strings from terminfo, which win where both name the same
// bytes (rxvt's ESC O A is its Ctrl+Shift+Up) — and one matcher takes the
// longest entry the input starts with.
// What the table cannot list is parsed: a modifier parameter (ESC [ 1 ; 5 C
// is the table's ESC [ C with Ctrl), the keyboard protocol's ESC [ code ;
// modifiers u, xterm's ESC [ 27 ; modifiers ; code ~, and an Escape in front
// of a key (Alt). Every key so read is a press — a named key or a character,
// and its Shift, Alt and Ctrl — and one table turns it into the codes of the
// enhanced PC keyboard.
//
// What comes out:
//   - printable ASCII as itself; a UTF-8 character code page 437 has as its
//     byte, but for the glyphs of its control range (☺ … ▼), whose bytes
//     are keys of their own; anything else (a character it lacks, invalid,
//     over-long or truncated UTF-8) is Refused;
//   - control bytes as the DOS keyboard gives them: Ctrl-A … Ctrl-Z as 1 … 26,
//     Enter (CR) as 13, Ctrl-J (LF) as 10 — raw input keeps the two apart, as
//     DOS did —, Backspace as 8 whether the terminal sends DEL or ^H, Ctrl-C
//     as the break, Ctrl-@ as the extended key 3;
//   - Escape as 27 once the timeout has run out with nothing after it, or at
//     once when the keyboard protocol sends it as ESC [ 27 u;
//   - cursor, editing and function keys, with or without Shift, Ctrl and
//     Alt, and Alt+character, as extended keys: the PC scan code, which the
//     console hands out after a 0. Shift alone on a cursor or editing key is
//     the plain key; of two or more modifiers Alt counts first, then Ctrl,
//     then Shift. xterm's Meta modifier (8 in the modifier parameter)
//     counts as Alt where Alt is not also given, but on a terminal that
//     has answered the keyboard protocol query, where 8 is Super. A
//     combination the PC keyboard has no code for (Alt+Ctrl+letter, Alt with
//     a character outside ASCII, Super, Meta beside Alt) is no key at all;
//   - the keypad's *, -, +, /, Enter and 5 with Ctrl or Alt as the PC's own
//     codes, where the terminal sends the keypad apart (application keypad
//     mode, the keyboard protocol);
// The terminal's answers to the keyboard protocol query (ESC [ ? flags u),
// to the device attributes request (ESC [ ? … c) and to xterm's question
// for its modifyOtherKeys (ESC [ > 4 ; level m) are never keys; each is
// noted for its Take…Reply. Nor is the answer to the secondary device
// attributes request (ESC [ > … c), which tells PuTTY (ESC [ > 0 ; 136 ; 0 c).
// Any other escape sequence that is not understood is dropped whole.
//
// PuTTY with its cursor keys in application mode (as the program sets
// them) sends the arrows as ESC O A … D and Ctrl+arrows as ESC [ A … D,
// the plain arrows' forms elsewhere; once PuTTY is known (by TERM, or by
// its answer), those are read as Ctrl+arrows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KeyDecoder {

struct Key {
  enum class Kind {
    None,      // nothing buffered
    Pending,   // the start of a key; more may come within the timeout
    Char,      // code is a character code 0–255
    Extended,  // code is a scan code (DosKeys::Scan), read after a 0
    Break,     // Ctrl-C
    Refused,   // a character the console cannot take
  };
  Kind kind = Kind::None;
  int code = 0;
  bool operator==(const Key&) const = default;
};

// A key as the terminal names it, before the PC keyboard's code is chosen.
enum class Named : std::uint8_t {
  Character,  // Press::character holds it
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Tab, Enter, Escape, Backspace,
  // The keypad's own keys, where the terminal tells them from the main
  // keys': alone they type their character, with Ctrl or Alt the PC gives
  // them codes of their own. KeypadBegin is the centre without Num Lock.
  KeypadStar, KeypadMinus, KeypadPlus, KeypadSlash, KeypadEnter, Keypad5, KeypadBegin,
  Nothing,  // a key the PC keyboard lacks (F13 …)
};

namespace Mod {
inline constexpr int Shift = 1, Alt = 2, Ctrl = 4;
}

struct Press {
  Named name = Named::Nothing;
  char32_t character = 0;  // for Named::Character: a Unicode character
  int modifiers = 0;       // Mod bits
  bool operator==(const Press&) const = default;
};

// The terminfo capabilities that name key strings, and the press each
// stands for. Past F12, terminfo numbers the modified function keys in
// blocks: twelve to a block (Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift) as
// xterm and the Linux console do, or ten as rxvt does (its Shift+F1 and
// Shift+F2 are its F11 and F12, which stay F11 and F12).
std::vector<std::pair<std::string, Press>> TerminfoKeys(bool rxvtBlocks);

class Decoder {
 public:
  Decoder();

  // Adds a terminal's own string for a key (from its terminfo entry). It
  // overrides a built-in form of the same bytes; only strings starting with
  // Escape are taken, since the plain bytes keep their meaning above.
  void AddSequence(std::string_view bytes, Press press);

  void Feed(std::string_view bytes);

  // The next key. With escapeTimedOut, a key still incomplete at the end of
  // the input is taken as it stands (a lone Escape, Alt+O, a truncated
  // character refused, a truncated sequence dropped).
  Key Next(bool escapeTimedOut = false);

  // True once for each answer to the keyboard protocol query read since the
  // last call: the terminal speaks the protocol.
  bool TakeProtocolReply();
  // Likewise for the answer to the primary device attributes request, which
  // every terminal gives: after it no answer to the protocol query comes.
  bool TakeAttributesReply();
  // The level of xterm's modifyOtherKeys in its answer (ESC [ > 4 ; level m)
  // to the question ESC [ ? 4 m, once; -1 where none came.
  int TakeModifyOtherKeysReply();

  // Whether the cursor keys were put in application mode (DECCKM, in the
  // terminal's keypad_xmit); and PuTTY known by its TERM.
  void SetApplicationCursorKeys(bool on) { applicationCursorKeys_ = on; }
  void SetPutty() { putty_ = true; }
  bool Putty() const { return putty_; }

  // Forgets everything fed and not yet taken.
  void Clear();

  // Whether the input ends inside an escape sequence that more bytes are
  // awaited for (as the last Next found), or inside an answer cut by the
  // timeout: bytes coming now are that sequence's.
  bool MidSequence() const { return replyLeader_ != 0 || (midKey_ && !buffer_.empty()); }
  // Whether the input not yet taken is ESC or ESC [ alone: the start of a
  // key, or of the terminal's answer (ESC [ ? … c) cut there by the link,
  // which only the bytes still to come can tell apart.
  bool AtAnswerStart() const { return buffer_ == "\x1b" || buffer_ == "\x1b["; }

 // One step of decoding: what the private helpers return to Next.
  struct Result;

 private:
  Result DecodeEscape(std::string_view in, bool timedOut) const;
  Result DecodeCsi(std::string_view in, bool timedOut) const;
  Result DecodeSs3(std::string_view in, bool timedOut) const;
  Result DecodeAlt(std::string_view in, bool timedOut) const;
  Result Lookup(std::string_view base, int modifiers, std::size_t consumed) const;
  static Result DecodeUtf8(std::string_view in, bool timedOut);
  void NoteAnswers(const Result& r);

  std::string buffer_;
  const Press* Find(std::string_view bytes) const;

  // The terminal's own strings; the built-in forms are one table shared
  // by every decoder, below these.
  std::map<std::string, Press, std::less<>> terminal_;
  std::size_t longest_ = 0;  // the longest entry in either
  bool skippingSequence_ = false;  // inside an over-long sequence being dropped
  char replyLeader_ = 0;           // inside a query answer cut by the timeout: its ? or >
  bool midKey_ = false;            // the last Next found a sequence begun, not ended
  bool protocolReplied_ = false;
  bool attributesReplied_ = false;
  bool protocolSpoken_ = false;  // modifier 8 is Super, not xterm's Meta
  int modifyOtherKeysReplied_ = -1;
  bool applicationCursorKeys_ = false;
  bool putty_ = false;
};

}  // namespace KeyDecoder
