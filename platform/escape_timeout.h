// How long the rest of an escape sequence may take to arrive after its
// last byte. A lone Escape is acted on this long after it was pressed; a
// key whose bytes the link splits apart within it still reads as one key.
//
// Short on a local terminal, so that Escape acts at once. A slow link
// (a modem, a serial line, a far ssh) shows itself: the terminal's answer
// to a question sent while nothing else was on its way measures the round
// trip, and the bytes of a sequence (an answer cut by the timeout) show
// how far apart the link lets them come. Where either is longer than the
// timeout, the timeout grows to cover it, but never past a bound that
// keeps Escape usable. ESCDELAY, where the user has set it, is used as it
// is. Pure: the terminal backend measures and says.
#pragma once

#include <optional>

namespace EscapeTimeout {

inline constexpr int DefaultMs = 8;
// The longest the timeout grows to on its own.
inline constexpr int LongestMs = 250;

// A value of ESCDELAY, read as curses reads it: a whole number of
// milliseconds, 0 or more (decimal, or 0x… and 0… as C writes them);
// anything else, or no value, is nothing.
std::optional<int> FromEscdelay(const char* escdelay);

class Timeout {
 public:
  explicit Timeout(const char* escdelay);

  int Ms() const { return ms_; }

  // A time the link has shown it needs, in milliseconds.
  void Cover(int neededMs);

 private:
  int ms_;
  bool fixed_;  // set by the user
};

}  // namespace EscapeTimeout
