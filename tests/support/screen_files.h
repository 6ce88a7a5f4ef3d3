// The three screen files of a run on disk against the same screen built
// from the layouts' rules (tests/support/expected_screen.h): whole, or as
// they stand while the program waits for the next line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/byte_comparison.h"
#include "tests/support/expected_screen.h"
#include "tests/support/scratch_folder.h"

namespace e2e {

inline std::string ReadOr(const std::string& path) { return ReadFileBytes(path).value_or(std::string()); }

// The credit text stands in the .RIP header after this command (and it is
// the one text of the files whose wording is the program's own).
inline std::optional<std::string> CreditFromRip(std::string_view rip) {
  constexpr std::string_view Before = "!|w0609211110|c00|@7B8N";
  const std::size_t at = rip.find(Before);
  if (at == std::string_view::npos || at + Before.size() + 42 > rip.size()) return std::nullopt;
  return std::string(rip.substr(at + Before.size(), 42));
}

// What a file holds while the program waits for a key after these lines:
// the form feed if chosen, LeadIn, the header and every finished line.
inline std::string UpToLastLine(const Expected::Form& form, const Expected::Screen& screen) {
  std::string bytes = screen.clearScreen ? "\x0C" : "";
  bytes += "\x02\x03" + Expected::Joined(form.header(screen));
  for (const Expected::Line& line : screen.lines) bytes += form.textRow(line) + "\r\n";
  return bytes;
}

// The three files of a screen against the same screen built from the rules.
inline ::testing::AssertionResult FilesHold(const ScratchDirectory& dir, const Expected::Screen& screen,
                                            bool footers, std::string_view before = {}) {
  for (const Expected::Form& form : Expected::Forms) {
    const std::string name = screen.baseName + form.extension;
    const std::string want =
        std::string(before) + (footers ? Expected::File(form, screen) : UpToLastLine(form, screen));
    if (auto same = SameBytes(name, ReadOr(dir / name), want); !same) return same;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
