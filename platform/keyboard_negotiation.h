// What the program asks of the terminal's keyboard, as a small state that
// the terminal's answers move on. It builds bytes and sends none: the
// terminal backend writes what it returns, and a test feeds it answers.
//
// The keyboard protocol (progressive enhancement, flag 1): every key
// unambiguous, Escape as ESC [ 27 u with no timeout to wait out. It is
// asked for (ESC [ ? u) with the first picture and never waited for; the
// device attributes request behind it (ESC [ c) is answered by every
// terminal, so its answer tells that no other answer is on its way. Where
// the protocol's answer comes, flag 1 is pushed (ESC [ > 1 u), and popped
// again on every way out.
//
// Where it does not come, xterm's own unambiguous key modes are asked for
// instead once the device attributes have answered: modifyOtherKeys at
// level 2 (Ctrl+letter, Ctrl+Tab, Alt+Enter, Shift+Tab … as ESC [ 27 ; m ;
// code ~) and metaSendsEscape and altSendsEscape (Alt+key as Escape and
// the key, not a character with its eighth bit set). A terminal that does
// not know them ignores them. They are given back on every way out as
// they were found: the two modes restored from xterm's save of them
// (ESC [ ? 1036 s … r), and modifyOtherKeys at the level the terminal
// gave when asked (ESC [ ? 4 m), or else at its configured level
// (ESC [ > 4 m). Where the protocol is pushed, it takes precedence: the
// xterm modes are not set, or taken back if they already were.
//
// Beside them the secondary device attributes are asked (ESC [ > c), ahead
// of the primary ones: the answer tells PuTTY, whose Ctrl+arrows the key
// decoder then reads as such. Not on the Linux console, which has no answer.
//
// Behind what the first answer calls for, the device attributes are asked
// once more: that question goes out alone, so its answer times the link's
// round trip (the first one also waits for the first picture to be drawn).
#pragma once

#include <string>

namespace KeyboardNegotiation {

// The answers the key decoder took out of the input since it was last asked.
struct Answers {
  bool protocol = false;     // to the keyboard protocol query
  bool attributes = false;   // to the device attributes request
  int modifyOtherKeys = -1;  // the level xterm gave for its modifyOtherKeys
};

class Negotiation {
 public:
  // Without xterm's modes (a console whose own meaning of those sequences
  // differs), only the protocol is asked for.
  explicit Negotiation(bool xtermModes = true) : xtermModes_(xtermModes) {}

  // Whether the queries still wait for the first picture.
  bool QueriesUnsent() const { return !asked_; }
  // The queries, once: they go out right after the first picture.
  std::string TakeQueries();

  // Moves on with the terminal's answers; gives what to send now.
  std::string Note(Answers answers);

  // Whether an answer to the queries sent is still on its way.
  bool AnswerOnItsWay() const { return attributesAnswered_ < attributesAsked_; }
  // Whether the last answer noted was the one to the question sent alone,
  // which times the round trip.
  bool RoundTripAnswered() const { return roundTripJustAnswered_; }

  // The bytes that give the terminal's keyboard back as it was found;
  // after this, nothing more is pushed or set.
  std::string Close();
  // The same bytes, for an end that cannot wait (a stalled terminal).
  std::string CloseBytes() const;

 private:
  std::string XtermModesOff() const;

  bool xtermModes_;
  bool asked_ = false;
  int attributesAsked_ = 0;
  int attributesAnswered_ = 0;
  bool roundTripJustAnswered_ = false;
  bool protocolPushed_ = false;
  bool xtermModesSet_ = false;
  int modifyOtherKeysFound_ = -1;  // as the terminal answered, -1 unknown
  bool closed_ = false;
};

}  // namespace KeyboardNegotiation
