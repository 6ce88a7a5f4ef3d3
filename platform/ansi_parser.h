// The one reading of ANSI in a screen's text, for every part that draws it:
// the screen model of a .BBS or .CLR and the text window of a .RIP. Bytes
// go in one at a time; what comes out is a byte of text, a whole control
// sequence (ESC [ parameters final), or a sequence that broke off, whose
// bytes the caller shows or drops as its screen does. The parameters'
// numbers and the colours they set (SGR) are read here too, one way.
//
// The one rule for the colours, ANSI.SYS's, as a caller's DOS screen
// shows them: the attribute byte is built from the text and background
// colours, reverse (7) swaps the two, then bold (1) brightens the text,
// never the background; blink (5, or 6) sets the attribute's blink bit,
// which the VGA's text mode shows as blinking text over one of its eight
// backgrounds (its default: blink enabled, no bright backgrounds), and 25
// or 0 take it off. A still picture draws blinking text in its colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ansi {

struct Grammar {
  // A sequence whose final has not come within this many bytes (ESC and
  // [ counted) breaks off there; 0: none is too long.
  std::size_t longest = 0;
  // Parameter bytes kept beyond ESC [; more are taken but not kept.
  std::size_t keptParameters = 64;
  // One more byte that ends a sequence (RIPscrip's ESC [ … !), or 0.
  char extraFinal = 0;
};

struct Step {
  enum class Kind {
    Text,      // byte is text or a control byte of the screen's own
    Within,    // byte went into the sequence under way
    Sequence,  // the sequence is whole: parameters, final
    Broken,    // the sequence begun (held) broke off at byte, which is
               // not part of it and is to be taken afresh
  } kind = Kind::Text;
  unsigned char byte = 0;
  std::string_view parameters;  // Sequence
  char final = 0;               // Sequence
  std::string_view held;        // Broken: ESC and what followed it
};

class Parser {
 public:
  explicit Parser(Grammar grammar = {}) : grammar_(grammar) {}

  Step Take(unsigned char byte);
  // The bytes of a sequence begun and not ended yet (ESC …), as the input
  // ends; empty when none is under way. Forgets them.
  std::string TakeHeld();

 private:
  Grammar grammar_;
  std::string held_;  // ESC, '[' and the parameters kept
  std::size_t length_ = 0;  // bytes of the sequence taken so far
  std::string last_;  // what the last Step's views show
};

// The numbers of the parameters "1;;35": {1, 0, 35}, a field left empty
// being 0; none for "". False when they hold anything but digits and ';'
// (a private mode's ?, say): such a sequence sets nothing.
bool Numbers(std::string_view parameters, std::vector<int>& numbers);

// The colours SGR (ESC [ … m) sets, in ANSI's order (0 black, 1 red …).
struct Rendition {
  int foreground = 7, background = 0;
  bool bold = false, blink = false, reverse = false;

  // ESC [ numbers m; none at all resets, as 0 does.
  void Apply(const std::vector<int>& numbers);
  // The cell's colours as DOS colour numbers (text 0–15, background 0–7),
  // by the rule above.
  std::uint8_t DosForeground() const;
  std::uint8_t DosBackground() const;
};

}  // namespace Ansi
