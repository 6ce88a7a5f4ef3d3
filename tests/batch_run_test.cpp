// The keys a batch run plays: the answers and lines as an interactive run
// would type them, each script played through the program on the headless
// console to its end, so that a script the editor or the dialog would read
// otherwise (a full line's refused Enter, the fifteenth line) shows.
#include "frontend/batch_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/program_driver.h"
#include "platform/dos_keys.h"
#include "platform/headless_console.h"
#include "tests/support/program_stop.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/run_state_test.h"

namespace {

using namespace std::string_literals;

constexpr char Enter = static_cast<char>(DosKeys::Enter);
constexpr char Escape = static_cast<char>(DosKeys::Escape);

struct ScriptCase {
  const char* name;
  BatchRun::Answers answers;
  std::vector<std::string> lines;
  std::string keys;
  int textLines;  // lines in the .BBS file
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

const std::string Full(64, 'F');

class KeyScript : public RunStateTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(KeyScript, AreTheKeysOfTheInteractiveRun) {
  EXPECT_EQ(BatchRun::KeyScript(GetParam().answers, GetParam().lines), GetParam().keys);
}

// Played on a screen that does not exist yet, every key is read and the run
// ends on the exit screen with the lines in the files.
TEST_P(KeyScript, IsReadToItsEndByTheProgram) {
  ScratchFolder folder;
  HeadlessConsole console;
  console.Type(BatchRun::KeyScript(GetParam().answers, GetParam().lines));
  const Stop stop = StopOf([] { ProgramDriver::Run(Board{}); });
  EXPECT_FALSE(stop.keysRanOut) << "the program asked for more keys than the script has";
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_TRUE(console.keys.empty()) << console.keys.size() << " keys left unread";
  const std::string bbs = ReadBytes(RunState.BaseName + ".BBS");
  const std::size_t header = 2 + 78 + 4 * 81, row = 81, footer = 81 + 81 + 82;
  const std::size_t formFeed = GetParam().answers.clear ? 1 : 0;
  EXPECT_EQ(bbs.size(), formFeed + header + static_cast<std::size_t>(GetParam().textLines) * row + footer);
  for (std::size_t i = 0; i < GetParam().lines.size(); ++i) {
    const std::string& line = GetParam().lines[i];
    EXPECT_EQ(bbs.substr(formFeed + header + i * row + 7, 64), line + std::string(64 - line.size(), ' '))
        << "line " << i + 1;
  }
}

const BatchRun::Answers Plain{'2', '0', false, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Table, KeyScript,
    ::testing::Values(
        ScriptCase{"NoLinesTypeOneEmptyLine", Plain, {}, "2E0N"s + Escape, 1},
        ScriptCase{"OneLineEndedByEscape", Plain, {"news"}, "2E0Nnews"s + Escape, 1},
        ScriptCase{"EmptyLinesStayLines", {'N', '3', true, std::nullopt}, {"", "", ""},
                   "NE3Y"s + Enter + Enter + Escape, 3},
        ScriptCase{"ThreeLines", {'9', '5', false, WriteMode::Overwrite}, {"a", "bb", "ccc"},
                   "9O5Na"s + Enter + "bb" + Enter + "ccc" + Escape, 3},
        ScriptCase{"AppendAnswer", {'4', '1', true, WriteMode::Append}, {"x"}, "4A1Yx"s + Escape, 1},
        ScriptCase{"TabIsAKeyLikeAnyOther", Plain, {"a\tb"}, "2E0Na\tb"s + Escape, 1},
        // A full line refuses the key after it: the end key goes twice.
        ScriptCase{"FullLastLine", Plain, {Full}, "2E0N" + Full + Escape + Escape, 1},
        ScriptCase{"FullLineThenMore", Plain, {Full, "end"}, "2E0N" + Full + Enter + Enter + "end" + Escape, 2},
        ScriptCase{"FifteenLinesAllByEnter", Plain, std::vector<std::string>(15, "l"),
                   [] {
                     std::string keys = "2E0N";
                     for (int i = 0; i < 15; ++i) keys += "l"s + Enter;
                     return keys;
                   }(),
                   15},
        ScriptCase{"FifteenthLineFull", Plain,
                   [] {
                     std::vector<std::string> lines(14, "");
                     lines.push_back(std::string(64, 'z'));
                     return lines;
                   }(),
                   "2E0N" + std::string(14, Enter) + std::string(64, 'z') + Enter + Enter, 15}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
