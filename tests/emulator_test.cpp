// The tests' terminal emulator reports what a program's output must never
// hold, which the screen writer's tests and the end-to-end tests rely on.
#include "tests/support/emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::Emulator;

struct FaultCase {
  const char* name;
  const char* bytes;
  const char* fault;  // empty: none
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class EmulatorFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EmulatorFaults, AreReportedInWords) {
  Emulator vt(80, 25);
  vt.Feed(GetParam().bytes);
  const std::vector<std::string> want =
      *GetParam().fault ? std::vector<std::string>{GetParam().fault} : std::vector<std::string>{};
  EXPECT_EQ(vt.Faults(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EmulatorFaults,
    ::testing::Values(FaultCase{"KnownSequences", "\x1b[2J\x1b[1;31mx\x1b[m\x1b[?7l\x1b[10;10H\xE2\x96\x92", ""},
                      FaultCase{"UnknownCsi", "\x1b[?0c", "CSI ?0c"},
                      FaultCase{"InvalidUtf8", "a\xC3(b", "invalid UTF-8"},
                      FaultCase{"AScroll", "\x1b[25;1H\n", "the screen scrolled 1 times"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Emulator, TellsWhetherTheMarginsWrap) {
  Emulator vt(80, 25);
  EXPECT_TRUE(vt.AutoMargins());
  vt.Feed("\x1b[?7l");
  EXPECT_FALSE(vt.AutoMargins());
  vt.Feed("\x1b[?7h");
  EXPECT_TRUE(vt.AutoMargins());
}

TEST(Emulator, AFilledTerminalShowsWhatNothingHasDrawn) {
  Emulator vt({.columns = 10, .rows = 3, .fill = U'\u2573'});
  vt.Feed("ab");
  EXPECT_EQ(vt.GlyphAt(1, 1), U'a');
  EXPECT_EQ(vt.GlyphAt(3, 1), U'\u2573');
  EXPECT_EQ(vt.GlyphAt(10, 3), U'\u2573');
  EXPECT_EQ(vt.CursorColumn(), 3);
  EXPECT_EQ(vt.CursorRow(), 1);
  EXPECT_EQ(vt.Faults(), std::vector<std::string>{});
}

// The keyboard protocol as kitty keeps it: answered only where spoken,
// ignored (never a fault) where not; answers in order with libvterm's.
TEST(Emulator, KeyboardProtocolWhereSpoken) {
  for (bool spoken : {false, true}) {
    Emulator vt({.columns = 80, .rows = 25, .keyboardProtocol = spoken});
    std::string answers;
    vt.OnOutput([&](std::string_view bytes) { answers += bytes; });
    vt.Feed("\x1b[?u\x1b[c\x1b[>1u");
    vt.Feed("\x1b[");
    vt.Feed("?u\x1b[>5u\x1b[<u\x1b[?u\x1b[<3u\x1b[?u");
    EXPECT_EQ(vt.KeyboardQueries(), 4);
    EXPECT_EQ(vt.KeyboardFlags(), std::vector<int>{});
    EXPECT_EQ(vt.Faults(), std::vector<std::string>{});
    const std::string attributes = "\x1b[?1;2c";  // libvterm's answer
    EXPECT_EQ(answers, spoken ? "\x1b[?0u" + attributes + "\x1b[?1u\x1b[?1u\x1b[?0u" : attributes) << spoken;
  }
}

}  // namespace
