// The checked-in golden files (tests/golden) against the bytes the
// screen-file layer makes of the same content value: every form of every
// answer set, byte for byte, the appended set as its screens one after the
// other.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "screenfile/screen_content.h"
#include "tests/support/byte_comparison.h"
#include "tests/support/golden_screens.h"

namespace {

std::string GoldenFile(const Golden::Set& set, const Expected::Form& form) {
  std::ifstream in(std::string(VANTREL_GOLDEN_FOLDER) + "/" + set.name + "/" + set.BaseName() + form.extension,
                   std::ios::binary);
  EXPECT_TRUE(in) << "no golden file " << set.name << "/" << set.BaseName() << form.extension;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Screen::Content ContentOf(const Golden::Run& run) {
  Screen::Content content;
  content.baseName = run.screen.baseName;
  content.dateStamp = run.screen.date;
  content.bbsNameField = run.screen.bbsName;
  content.sysopNameField = run.screen.sysopName;
  content.ansiColourCode = Expected::ColourCode(run.colour);
  content.addClearScreen = run.screen.clearScreen;
  for (const Expected::Line& line : run.screen.lines) content.lines.push_back({line.cells, line.endedByEscape});
  return content;
}

class GoldenFiles : public ::testing::TestWithParam<Golden::Set> {};

TEST_P(GoldenFiles, AreTheWholeScreensOfTheirContent) {
  const Golden::Set& set = GetParam();
  for (std::size_t i = 0; i < Screen::Forms.size(); ++i) {
    std::string written;
    for (const Golden::Run& run : set.runs) written += Screen::WholeScreen(Screen::Forms[i], ContentOf(run));
    EXPECT_TRUE(e2e::SameBytes(set.name + "/" + set.BaseName() + Expected::Forms[i].extension, written,
                               GoldenFile(set, Expected::Forms[i])));
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, GoldenFiles, ::testing::ValuesIn(Golden::Sets()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
});

}  // namespace
