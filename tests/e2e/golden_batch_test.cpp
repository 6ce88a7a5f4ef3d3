// Batch runs of the built program on the golden sets' answers and lines, on
// the sets' fixed date: the files they leave are the checked-in golden
// files (tests/golden), byte for byte. (The control-bytes set is left out:
// only the keyboard gives those bytes.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/byte_comparison.h"
#include "tests/support/golden_screens.h"
#include "tests/support/pty_session.h"

namespace e2e {
namespace {

std::vector<std::string> ArgumentsOf(const Golden::Set& set, const Golden::Run& run, bool appending) {
  std::vector<std::string> args = {VANTREL_BINARY, "--batch", "--screen=" + run.screen.baseName.substr(7),
                                   std::string("--colour=") + run.colour};
  if (run.screen.baseName == "SFNWSLTR") args[2] = "--screen=N";
  if (!set.bbsName.empty()) args.push_back("--bbs-name=" + set.bbsName);
  if (!set.sysopName.empty()) args.push_back("--sysop=" + set.sysopName);
  if (run.screen.clearScreen) args.push_back("--clear");
  if (appending) args.push_back("--mode=append");
  return args;
}

std::string InputOf(const Golden::Run& run) {
  std::string input;
  for (const std::string& line : run.typed) input += line + "\n";
  return input;
}

class GoldenBatchRun : public ::testing::TestWithParam<Golden::Set> {};

TEST_P(GoldenBatchRun, WritesTheGoldenFiles) {
  const Golden::Set& set = GetParam();
  ScratchDirectory dir;
  for (std::size_t i = 0; i < set.runs.size(); ++i) {
    DetachedOptions options;
    options.input = InputOf(set.runs[i]);
    options.fakeTime = Golden::FakeTime;
    const DetachedRun run = RunWithoutTerminal(ArgumentsOf(set, set.runs[i], i > 0), dir.Path(), options);
    ASSERT_TRUE(run.status) << "batch run " << i + 1 << " did not end";
    ASSERT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  }
  for (const Expected::Form& form : Expected::Forms) {
    const std::string name = set.BaseName() + form.extension;
    const auto golden = ReadFileBytes(std::string(VANTREL_GOLDEN_FOLDER) + "/" + set.name + "/" + name);
    ASSERT_TRUE(golden) << "no golden file " << set.name << "/" << name;
    EXPECT_TRUE(SameBytes(set.name + "/" + name, ReadFileBytes(dir / name).value_or(""), *golden));
  }
  EXPECT_EQ(dir.Entries().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Sets, GoldenBatchRun, ::testing::ValuesIn(Golden::BatchSets()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
});

}  // namespace
}  // namespace e2e
