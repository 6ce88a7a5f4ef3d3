// The capability table read from real terminfo entries, and its fallback.
#include "platform/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace {

using ScreenWriter::Capabilities;

TEST(TerminalCapabilities, ATypeTerminfoDoesNotKnowLoadsNothing) {
  EXPECT_FALSE(TerminalCapabilities::OfType("no-such-terminal-type").has_value());
}

struct EntryCase {
  const char* type;
  int colours;
  bool backColourErase;
  bool canTurnMarginsOff;
  const char* keypadOn;
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.type; }

class Entries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Entries, LoadWhatTheEntrySays) {
  const EntryCase& c = GetParam();
  const std::optional<Capabilities> caps = TerminalCapabilities::OfType(c.type);
  ASSERT_TRUE(caps.has_value());
  EXPECT_EQ(caps->colours, c.colours);
  EXPECT_EQ(caps->backColourErase, c.backColourErase);
  EXPECT_EQ(!caps->marginsOff.empty(), c.canTurnMarginsOff);
  EXPECT_EQ(caps->keypadOn, c.keypadOn);
  EXPECT_EQ(caps->cursorAddress, "\x1b[%i%p1%d;%p2%dH");
  EXPECT_TRUE(caps->autoMargins);
}

INSTANTIATE_TEST_SUITE_P(Terminfo, Entries,
                         ::testing::Values(EntryCase{"xterm-256color", 256, true, true, "\x1b[?1h\x1b="},
                                           EntryCase{"linux", 8, true, true, ""},
                                           EntryCase{"screen-256color", 256, false, false, "\x1b[?1h\x1b="},
                                           EntryCase{"tmux-256color", 256, false, false, "\x1b[?1h\x1b="},
                                           EntryCase{"rxvt-unicode-256color", 256, true, true, "\x1b="},
                                           EntryCase{"vt220", 0, false, true, ""},
                                           EntryCase{"putty-256color", 256, true, true, "\x1b[?1h\x1b="}),
                         [](const auto& info) {
                           std::string name = info.param.type;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// What a terminal of unknown type is driven with: an xterm-like terminal
// with 16 colours, no keypad switch.
TEST(TerminalCapabilities, AnUnknownTypeIsDrivenAsAnXtermLikeTerminal) {
  const Capabilities caps = TerminalCapabilities::XtermLike();
  EXPECT_EQ(caps.colours, 16);
  EXPECT_TRUE(caps.autoMargins);
  EXPECT_TRUE(caps.wrapPending);
  EXPECT_FALSE(caps.backColourErase);
  EXPECT_EQ(caps.cursorAddress, "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(caps.marginsOff, "\x1b[?7l");
  EXPECT_EQ(caps.clearScreen, "\x1b[H\x1b[2J");
  EXPECT_EQ(caps.keypadOn, "");
  EXPECT_EQ(caps.keypadOff, "");
}

}  // namespace
