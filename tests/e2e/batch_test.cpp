// Batch runs of the built program: lines on standard input, answers on the
// command line, no terminal. Each is held against the interactive run with
// the same answers and the same lines typed in a pseudo-terminal, both at
// the same fixed date: the three files must be the same, byte for byte.
// Refused input and a missing --mode leave the folder as it was.
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/byte_comparison.h"
#include "tests/support/form_driver.h"
#include "tests/support/pty_session.h"

namespace e2e {
namespace {

using namespace std::string_literals;

constexpr const char* FakeTime = "2026-03-14 21:30:00";
const std::vector<std::string> Extensions = {".BBS", ".CLR", ".RIP"};

// Three older files of a screen, the .BBS and .CLR with an end-of-file mark
// an append cuts.
std::map<std::string, std::string> OlderScreen(const std::string& base) {
  return {{base + ".BBS", "older plain screen\r\n\x1a"},
          {base + ".CLR", "older colour screen\r\n\x1a\x1a"},
          {base + ".RIP", "older graphics screen\r\n"}};
}

std::string BaseName(char screen) { return screen == 'N' || screen == 'n' ? "SFNWSLTR" : "WELCOME"s + screen; }

struct Folder {
  ScratchDirectory dir;
  explicit Folder(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) WriteFileBytes(dir / name, bytes);
  }
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.Entries()) files[name] = ReadFileBytes(dir / name).value_or("<unreadable>");
    return files;
  }
};

// The input's lines as typed: UTF-8, without their ends.
std::vector<std::string> LinesOf(std::string_view input) {
  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string line(input.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return lines;
}

// One character of UTF-8 at a time.
std::vector<std::string> CharactersOf(std::string_view utf8) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    while (at + length < utf8.size() && (static_cast<unsigned char>(utf8[at + length]) & 0xC0) == 0x80) ++length;
    out.emplace_back(utf8.substr(at, length));
    at += length;
  }
  return out;
}

struct BatchCase {
  const char* name;
  char screen;
  char colour;
  bool clear;
  std::optional<std::string> mode;  // overwrite or append
  bool older;                       // an older screen of that name is there
  std::string input;

  std::vector<std::string> Arguments() const {
    std::vector<std::string> args = {VANTREL_BINARY, "--batch", "--screen="s + screen, "--colour="s + colour};
    if (clear) args.push_back("--clear");
    if (mode) args.push_back("--mode=" + *mode);
    return args;
  }
  std::map<std::string, std::string> Before() const {
    return older ? OlderScreen(BaseName(screen)) : std::map<std::string, std::string>{};
  }
};

std::ostream& operator<<(std::ostream& out, const BatchCase& c) { return out << c.name; }

::testing::AssertionResult AwaitCursor(PtySession& s, int column, int row, const std::string& what) {
  return Await(s, [&] { return CursorAt(s, column, row); },
               "the cursor at column " + std::to_string(column) + " row " + std::to_string(row) + " (" + what + ")");
}

// Types the answers and lines as a person would: each key once the screen
// shows the one before it taken. A full line refuses its first end key with
// a tone, so the end key goes twice there.
void TypeInteractively(PtySession& s, const BatchCase& c) {
  const std::optional<char> existing =
      c.older ? std::optional<char>(c.mode == "append" ? 'a' : 'o') : std::nullopt;
  ASSERT_TRUE(AnswerSetup(s, c.screen, existing, c.colour, c.clear ? 'y' : 'n'));

  std::vector<std::string> lines = LinesOf(c.input);
  const bool fifteen = lines.size() == 15;
  if (lines.empty()) lines.push_back("");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int textRow = TextRow(static_cast<int>(i) + 1);
    ASSERT_TRUE(AwaitCursor(s, TextColumn, textRow, "the start of line " + std::to_string(i + 1)));
    int column = TextColumn;
    const std::vector<std::string> characters = CharactersOf(lines[i]);
    for (const std::string& character : characters) {
      s.Send(character);
      ASSERT_TRUE(AwaitCursor(s, ++column, textRow, "the echo of '" + character + "'"));
    }
    const std::string_view end = i + 1 < lines.size() || fifteen ? Enter : Escape;
    if (characters.size() == 64) {
      const auto bells = std::count(s.RawOutput().begin(), s.RawOutput().end(), '\a');
      s.Send(end);
      ASSERT_TRUE(s.WaitFor([&] { return std::count(s.RawOutput().begin(), s.RawOutput().end(), '\a') > bells; }))
          << "no tone for the end key of a full line\n"
          << s.Dump();
    }
    s.Send(end);
  }
}

class BatchRun : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchRun, WritesTheFilesOfTheInteractiveRun) {
  const BatchCase& c = GetParam();

  Folder typed(c.Before());
  {
    PtySession::Options options;
    options.argv = {VANTREL_BINARY};
    options.workingDirectory = typed.dir.Path();
    options.fakeTime = FakeTime;
    PtySession s(options);
    ASSERT_NO_FATAL_FAILURE(TypeInteractively(s, c));
    auto status = s.WaitForExit();
    ASSERT_TRUE(status) << s.Dump();
    ASSERT_EQ(status->Describe(), "exit code 0") << s.Dump();
  }

  Folder batch(c.Before());
  DetachedOptions options;
  options.input = c.input;
  options.fakeTime = FakeTime;
  const DetachedRun run = RunWithoutTerminal(c.Arguments(), batch.dir.Path(), options);
  ASSERT_TRUE(run.status) << "the batch run did not end";
  EXPECT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, "");

  const auto want = typed.Contents();
  const auto got = batch.Contents();
  ASSERT_EQ(want.size(), 3u);
  for (const auto& [name, bytes] : want) {
    ASSERT_TRUE(got.contains(name)) << name << " missing after the batch run";
    EXPECT_TRUE(SameBytes(name, got.at(name), bytes));
  }
  EXPECT_EQ(got.size(), want.size());
}

std::string Numbered(int count, int width = 0) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    std::string line = "line " + std::to_string(i);
    if (width > 0) line.resize(static_cast<std::size_t>(width), '.');
    out += line + "\r\n";
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchRun,
    ::testing::Values(
        BatchCase{"NoLines", '2', '0', false, std::nullopt, false, ""},
        BatchCase{"OneLine", 'N', '3', false, std::nullopt, false, "Tonight the board is down for an hour.\n"},
        BatchCase{"ThreeLinesAccentsAndTab", '5', '1', true, std::nullopt, false,
                  "Caf\xC3\xA9 news \xE2\x94\x80 \xC2\xBD off\n\tindented\nlast without end"},
        BatchCase{"EmptyLines", '6', '4', false, std::nullopt, false, "\n\ntext\n"},
        BatchCase{"FullLastLine", '3', '5', false, std::nullopt, false, "short\n" + std::string(64, 'F') + "\n"},
        BatchCase{"FifteenLinesOneFull", '7', '4', true, std::nullopt, false, Numbered(7) + Numbered(1, 64) + Numbered(7)},
        BatchCase{"Overwrite", '8', '2', true, "overwrite", true, "fresh\nnews\n"},
        BatchCase{"Append", '9', '0', false, "append", true, "one more\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What is refused, before anything is touched.

struct RefusedCase {
  const char* name;
  std::vector<std::string> options;  // after --batch
  bool older;                        // an older WELCOME4 is there
  std::string input;
  std::string inputPath;  // instead of input, when set
  std::string message;    // the line on standard error
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class BatchRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(BatchRefused, ExitWith64AndTouchNothing) {
  const RefusedCase& c = GetParam();
  const auto before = c.older ? OlderScreen("WELCOME4") : std::map<std::string, std::string>{};
  Folder folder(before);
  std::vector<std::string> args = {VANTREL_BINARY, "--batch"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  DetachedOptions options;
  if (c.inputPath.empty()) options.input = c.input;
  else options.inputPath = c.inputPath;
  const DetachedRun run = RunWithoutTerminal(args, folder.dir.Path(), options);
  ASSERT_TRUE(run.status) << "the batch run did not end";
  EXPECT_EQ(run.status->Describe(), "exit code 64");
  EXPECT_EQ(run.standardError, c.message + "\n");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(folder.Contents(), before);
}

const std::vector<std::string> Welcome4 = {"--screen=4", "--mode=overwrite"};

INSTANTIATE_TEST_SUITE_P(
    Table, BatchRefused,
    ::testing::Values(
        RefusedCase{"SixteenLines", Welcome4, true, Numbered(16), "",
                    "vantrel: standard input, line 16: more than 15 lines"},
        RefusedCase{"LineTooLong", Welcome4, true, "fine\n" + std::string(65, 'x') + "\n", "",
                    "vantrel: standard input, line 2: more than 64 characters"},
        RefusedCase{"NotInCodePage", Welcome4, true, "a\nb\nprice 5 \xE2\x82\xAC\n", "",
                    "vantrel: standard input, line 3: code page 437 has no character U+20AC"},
        RefusedCase{"ControlCharacter", Welcome4, true, "\x1b[1mbold\n", "",
                    "vantrel: standard input, line 1: a control character (U+001B)"},
        RefusedCase{"ControlRangeGlyph", Welcome4, false, "ok\n\xE2\x99\xAA\n", "",
                    "vantrel: standard input, line 2: \"\xE2\x99\xAA\" (U+266A) would be written as the control byte 0x0D, "
                    "which the board and the caller's terminal act on"},
        RefusedCase{"NotUtf8", Welcome4, false, "caf\xE9\n", "", "vantrel: standard input, line 1: not valid UTF-8"},
        RefusedCase{"EndlessInput", Welcome4, true, "", "/dev/zero",
                    "vantrel: standard input, line 1: a control character (U+0000)"},
        RefusedCase{"HugeLine", Welcome4, true, std::string(1 << 20, 'x'), "",
                    "vantrel: standard input, line 1: more than 64 characters"},
        RefusedCase{"HugeLineOfThreeByteCharacters", Welcome4, true,
                    [] {
                      std::string line;
                      for (int i = 0; i < 100000; ++i) line += "\xE2\x94\x80";
                      return line;
                    }(),
                    "", "vantrel: standard input, line 1: more than 64 characters"},
        RefusedCase{"ModeMissingWhenTheScreenExists", {"--screen=4"}, true, "news\n", "",
                    "vantrel: WELCOME4.BBS exists: say --mode=overwrite or --mode=append"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Stops and terminals.

// The Append check of an interactive run: a .CLR missing stops the run with
// its run-time error on standard output before any file is changed.
TEST(BatchStop, AppendWithoutTheClrStopsWithError2AndChangesNothing) {
  auto before = OlderScreen("WELCOME2");
  before.erase("WELCOME2.CLR");
  Folder folder(before);
  DetachedOptions options;
  options.input = "news\n";
  const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=2", "--mode=append"},
                                             folder.dir.Path(), options);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->Describe(), "exit code 2");
  EXPECT_TRUE(std::regex_match(run.standardOutput, std::regex("Runtime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << run.standardOutput;
  EXPECT_EQ(run.standardError.rfind("vantrel: WELCOME2.CLR: ", 0), 0u) << run.standardError;
  EXPECT_EQ(folder.Contents(), before);
}

// A terminal on standard input is read as standard input, in its own line
// mode: the program sends it nothing and takes none of its modes.
TEST(BatchStop, ReadsATerminalOnStandardInputAsInput) {
  ScratchDirectory work;
  PtySession::Options options;
  options.argv = {VANTREL_BINARY, "--batch", "--screen=2"};
  options.workingDirectory = work.Path();
  PtySession s(options);
  s.Send("typed at a terminal\n");
  s.Send("\x04");  // end of input
  auto status = s.WaitForExit();
  ASSERT_TRUE(status) << s.Dump();
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_EQ(s.RawOutput().find('\x1b'), std::string::npos) << "the program wrote to the terminal";
  const std::string bbs = ReadFileBytes(work / "WELCOME2.BBS").value_or("");
  EXPECT_NE(bbs.find("typed at a terminal"), std::string::npos);
}

// The nightly job of the manual: the lines piped in, the files written
// into the board's display folder with the board's names.
TEST(BatchStop, WritesIntoTheFolderOfDashCWithTheBoardsNames) {
  ScratchDirectory work;
  ASSERT_EQ(::mkdir((work / "display").c_str(), 0755), 0);
  for (const auto& [name, bytes] : OlderScreen("SFNWSLTR")) WriteFileBytes(work / ("display/" + name), bytes);
  DetachedOptions options;
  options.input = "Today: 42 callers\n";
  const DetachedRun run = RunWithoutTerminal(
      {VANTREL_BINARY, "--batch", "--screen=N", "--mode=overwrite", "-C", "display", "--sysop=Ann"}, work.Path(), options);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  EXPECT_EQ(work.Entries(), std::vector<std::string>{"display"});
  for (const std::string& extension : Extensions) {
    const std::string bytes = ReadFileBytes(work / ("display/SFNWSLTR" + extension)).value_or("");
    EXPECT_EQ(bytes.find("older"), std::string::npos) << extension;
    EXPECT_NE(bytes.find("Today: 42 callers"), std::string::npos) << extension;
    EXPECT_NE(bytes.find(std::string(8, ' ') + "Ann" + std::string(9, ' ')), std::string::npos) << extension;
  }
}

}  // namespace
}  // namespace e2e
