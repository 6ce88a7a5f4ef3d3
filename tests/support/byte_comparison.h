// Two byte strings held against each other, a failure told at the first
// difference with the bytes around it in hexadecimal: the screen files are
// code page 437 with control bytes, which a plain print would mangle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace e2e {

// "1B 5B 30 6D " for ESC [ 0 m.
inline std::string HexDump(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += Digits[b >> 4];
    out += Digits[b & 15];
    out += ' ';
  }
  return out;
}

// `actual` == `expected`, or where and how they first part.
inline ::testing::AssertionResult SameBytes(std::string_view what, std::string_view actual,
                                            std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at < 16 ? 0 : at - 16;
  return ::testing::AssertionFailure() << what << ": " << actual.size() << " bytes, want " << expected.size()
                                       << "; first difference at offset " << at << "\n  actual   from " << from
                                       << ": " << HexDump(actual.substr(std::min(from, actual.size()), 40))
                                       << "\n  expected from " << from << ": "
                                       << HexDump(expected.substr(std::min(from, expected.size()), 40));
}

}  // namespace e2e
