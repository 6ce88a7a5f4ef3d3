// The Escape timeout: ESCDELAY as the user set it, or grown to what the
// link shows it needs, within its bound.
#include "platform/escape_timeout.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using EscapeTimeout::DefaultMs;
using EscapeTimeout::LongestMs;
using EscapeTimeout::Timeout;

// The prefix chooses the base, so "010" is 8, and the number must fill the rest of the string:
// "12ms" gives nothing. 4294967296 is 2^32, which would pass as 0 if it were narrowed to a 32-bit
// int unchecked.
TEST(EscapeTimeout, EscdelayIsReadAsCursesReadsIt) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {nullptr, std::nullopt}, {"", std::nullopt},      {"25", 25},          {"0", 0},
      {"0x10", 16},            {"010", 8},              {" 40", 40},         {"+7", 7},
      {"-1", std::nullopt},    {"12ms", std::nullopt},  {"abc", std::nullopt},
      {"99999999999999999999", std::nullopt},           {"4294967296", std::nullopt},
  };
  for (const auto& [value, ms] : cases) {
    EXPECT_EQ(EscapeTimeout::FromEscdelay(value), ms) << (value ? value : "(unset)");
    // "0" is a value and stays 0; the default stands in for an absent result alone.
    EXPECT_EQ(Timeout(value).Ms(), ms.value_or(DefaultMs)) << (value ? value : "(unset)");
  }
}

// A need below DefaultMs changes nothing; a larger one has DefaultMs added on top, up to
// LongestMs.
TEST(EscapeTimeout, GrowsToCoverWhatTheLinkNeedsUpToItsBound) {
  struct Case {
    const char* name;
    std::vector<int> needed;
    int ms;
  };
  const Case cases[] = {
      {"LocalRoundTrip", {1}, DefaultMs},
      {"JustUnder", {DefaultMs - 1}, DefaultMs},
      {"HundredMsLink", {100}, 100 + DefaultMs},
      {"TheLongestSoFarCounts", {60, 20, 45}, 60 + DefaultMs},
      {"Bounded", {4000}, LongestMs},
  };
  for (const Case& c : cases) {
    // A new Timeout for each case, as the longest need is remembered: after 60, neither 20 nor 45
    // lowers it.
    Timeout timeout(nullptr);
    for (int needed : c.needed) timeout.Cover(needed);
    EXPECT_EQ(timeout.Ms(), c.ms) << c.name;
  }
}

// The user's value stands, longer or shorter than the link's.
TEST(EscapeTimeout, EscdelayIsUsedAsItIs) {
  // Each value must be one FromEscdelay accepts, since its result is dereferenced below.
  for (const char* value : {"0", "5", "1000"}) {
    Timeout timeout(value);
    timeout.Cover(100);
    EXPECT_EQ(timeout.Ms(), *EscapeTimeout::FromEscdelay(value)) << value;
  }
}

}  // namespace
