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
                    "vantrel: standard input, line 2 has 65 characters, a line holds 64 (--wrap breaks it)"},
        RefusedCase{"NotInCodePage", Welcome4, true, "a\nb\nprice 5 \xE2\x82\xAC\n", "",
                    "vantrel: standard input, line 3: code page 437 has no '\xE2\x82\xAC' (U+20AC)"},
        RefusedCase{"ControlCharacter", Welcome4, true, "\x1b[1mbold\n", "",
                    "vantrel: standard input, line 1: a control character (U+001B)"},
        RefusedCase{"ControlRangeGlyph", Welcome4, false, "ok\n\xE2\x99\xAA\n", "",
                    "vantrel: standard input, line 2: '\xE2\x99\xAA' (U+266A) would be written as the control byte 0x0D, "
                    "which the board and the caller's terminal act on"},
        RefusedCase{"NotUtf8", Welcome4, false, "caf\xE9\n", "", "vantrel: standard input, line 1: not valid UTF-8"},
        RefusedCase{"EndlessInput", Welcome4, true, "", "/dev/zero",
                    "vantrel: standard input, line 1: a control character (U+0000)\n"
                    "vantrel: standard input, line 1 has more than 3948 characters, a line holds 64 (--wrap breaks it)"},
        // Read no further than any input that can be taken: the count is of what was read.
        RefusedCase{"HugeLine", Welcome4, true, std::string(1 << 20, 'x'), "",
                    "vantrel: standard input, line 1 has more than 3948 characters, a line holds 64 (--wrap breaks it)"},
        RefusedCase{"HugeLineOfThreeByteCharacters", Welcome4, true,
                    [] {
                      std::string line;
                      for (int i = 0; i < 100000; ++i) line += "\xE2\x94\x80";
                      return line;
                    }(),
                    "", "vantrel: standard input, line 1 has more than 1316 characters, a line holds 64 (--wrap breaks it)"},
        // The whole input is checked first: every fault in one run.
        RefusedCase{"ThreeFaultsAtOnce", Welcome4, true, "ok\n" + std::string(70, 'x') + "\nthe \xE2\x82\xAC sign\ncaf\xE9\n", "",
                    "vantrel: standard input, line 2 has 70 characters, a line holds 64 (--wrap breaks it)\n"
                    "vantrel: standard input, line 3: code page 437 has no '\xE2\x82\xAC' (U+20AC)\n"
                    "vantrel: standard input, line 4: not valid UTF-8"},
        RefusedCase{"ThreeFaultsAtOnceWhenReplacing", {"--screen=4", "--mode=replace"}, true,
                    "\x01\n" + std::string(70, 'x') + "\n\xE2\x80\x94\n", "",
                    "vantrel: standard input, line 1: a control character (U+0001)\n"
                    "vantrel: standard input, line 2 has 70 characters, a line holds 64 (--wrap breaks it)\n"
                    "vantrel: standard input, line 3: code page 437 has no '\xE2\x80\x94' (U+2014)"},
        RefusedCase{"ControlByteInCodePage437", {"--screen=4", "--mode=overwrite", "--encoding=cp437"}, true,
                    "ok\r\n\x07" "bell\r\n", "", "vantrel: standard input, line 2: the control byte 0x07"},
        RefusedCase{"ModeMissingWhenTheScreenExists", {"--screen=4"}, true, "news\n", "",
                    "vantrel: WELCOME4.BBS exists: say --mode=overwrite, --mode=append or --mode=replace"}),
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

// ---------------------------------------------------------------------------
// Input that comes in another shape makes the files of the input it stands
// for: a byte-order mark is no text, and --wrap breaks a long line as it
// would have been typed in pieces.

struct SameFilesCase {
  const char* name;
  std::string input;
  std::vector<std::string> options;  // besides --batch --screen=3
  std::string standsFor;             // the input of the run held against it, without options
};

std::ostream& operator<<(std::ostream& out, const SameFilesCase& c) { return out << c.name; }

class BatchSameFiles : public ::testing::TestWithParam<SameFilesCase> {};

TEST_P(BatchSameFiles, AsTheInputItStandsFor) {
  const SameFilesCase& c = GetParam();
  const auto run = [](const std::string& input, const std::vector<std::string>& extra) {
    Folder folder({});
    std::vector<std::string> args = {VANTREL_BINARY, "--batch", "--screen=3"};
    args.insert(args.end(), extra.begin(), extra.end());
    DetachedOptions options;
    options.input = input;
    options.fakeTime = FakeTime;
    const DetachedRun done = RunWithoutTerminal(args, folder.dir.Path(), options);
    EXPECT_TRUE(done.status && done.status->Describe() == "exit code 0") << done.standardError;
    EXPECT_EQ(done.standardError, "");
    return folder.Contents();
  };
  const auto want = run(c.standsFor, {});
  const auto got = run(c.input, c.options);
  ASSERT_EQ(want.size(), 3u);
  for (const auto& [name, bytes] : want) EXPECT_TRUE(SameBytes(name, got.at(name), bytes));
}

const std::string Words = "The board is down tonight from ten to eleven for a new disk, back soon";  // 70

INSTANTIATE_TEST_SUITE_P(
    Table, BatchSameFiles,
    ::testing::Values(
        SameFilesCase{"ByteOrderMark", "\xEF\xBB\xBF" "Caf\xC3\xA9 news\r\nline two\r\n", {}, "Caf\xC3\xA9 news\nline two\n"},
        SameFilesCase{"WrapAtABlank", Words + "\nnext\n", {"--wrap"},
                      Words.substr(0, 60) + "\n" + Words.substr(61) + "\nnext\n"},
        SameFilesCase{"WrapWithoutABlank", std::string(70, '=') + "\n", {"--wrap"}, std::string(64, '=') + "\n======\n"},
        SameFilesCase{"WrapToFifteen", [] {
                        std::string in;
                        for (int i = 0; i < 7; ++i) in += std::string(64, 'a') + " tail\n";
                        return in + "end\n";
                      }(),
                      {"--wrap"},
                      [] {
                        std::string in;
                        for (int i = 0; i < 7; ++i) in += std::string(64, 'a') + "\ntail\n";
                        return in + "end\n";
                      }()},
        SameFilesCase{"WrapLeavesShortLines", "short\n", {"--wrap"}, "short\n"},
        // A DOS text file, its bytes the screen's as they are.
        SameFilesCase{"CodePage437Input", "caf\x82 \xC4\xDB \xAB\r\n\xE1 ok\r\n\x1A", {"--encoding=cp437"},
                      "caf\xC3\xA9 \xE2\x94\x80\xE2\x96\x88 \xC2\xBD\n\xC3\x9F ok\n"},
        SameFilesCase{"Utf8AsTheDefault", "caf\xC3\xA9\n", {"--encoding=utf-8"}, "caf\xC3\xA9\n"},
        SameFilesCase{"Transliterated",
                      "Friday \xE2\x80\x94 \xE2\x80\x9C" "quiz\xE2\x80\x9D night\xE2\x80\xA6\n"
                      "Ann\xE2\x80\x99s\xC2\xA0" "bar \xE2\x80\x93 \xE2\x80\x98open\xE2\x80\x99\n",
                      {"--translit"}, "Friday - \"quiz\" night...\nAnn's bar - 'open'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchStop, WrapStillRefusesMoreThanFifteenLines) {
  Folder folder({});
  DetachedOptions options;
  options.input = std::string(8 * 65, 'x');  // nine lines once broken
  options.input = Numbered(7) + std::string(130, 'x') + "\n";
  const DetachedRun run =
      RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=2", "--wrap"}, folder.dir.Path(), options);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  options.input = Numbered(13) + std::string(130, 'x') + "\n";
  Folder other({});
  const DetachedRun refused =
      RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=2", "--wrap"}, other.dir.Path(), options);
  ASSERT_TRUE(refused.status);
  EXPECT_EQ(refused.status->Describe(), "exit code 64");
  EXPECT_EQ(refused.standardError, "vantrel: standard input, line 14 makes screen line 16 once broken: more than 15 lines\n");
  EXPECT_EQ(other.Contents(), (std::map<std::string, std::string>{}));
}

// ---------------------------------------------------------------------------
// Where the files are not in the current folder, every message names them
// with the folder they are in, as the user gave it, and quoted where a
// shell would need it.

struct ShownFolderCase {
  const char* name;
  std::string folder;                // made under the work folder
  bool asOption;                     // -C, or the config file's directory
  std::string message;               // WORK for the work folder
};

std::ostream& operator<<(std::ostream& out, const ShownFolderCase& c) { return out << c.name; }

class BatchShownFolder : public ::testing::TestWithParam<ShownFolderCase> {};

TEST_P(BatchShownFolder, MessagesNameTheFileInItsFolder) {
  const ShownFolderCase& c = GetParam();
  ScratchDirectory work;
  const std::string folder = work / c.folder;
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((folder + "/WELCOME3.CLR").c_str(), 0755), 0);  // a folder where a screen file goes
  ASSERT_EQ(::mkdir((work / "vantrel").c_str(), 0755), 0);
  std::vector<std::string> args = {VANTREL_BINARY, "--batch", "--screen=3"};
  if (c.asOption) {
    args.insert(args.end(), {"-C", c.folder});
  } else {
    WriteFileBytes(work / "vantrel/config", "directory = " + folder + "\n");
  }
  DetachedOptions options;
  options.input = "news\n";
  options.env = {{"XDG_CONFIG_HOME", work.Path()}};
  const DetachedRun run = RunWithoutTerminal(args, work.Path(), options);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->Describe(), "exit code 5");
  const auto placed = [&](std::string text) {
    if (const std::size_t at = text.find("WORK"); at != std::string::npos) text.replace(at, 4, work.Path());
    return text;
  };
  EXPECT_EQ(run.standardError, placed(c.message));

  // The existing screen of a batch run without --mode, too.
  WriteFileBytes(folder + "/WELCOME4.BBS", "old");
  args[2] = "--screen=4";
  const DetachedRun exists = RunWithoutTerminal(args, work.Path(), options);
  ASSERT_TRUE(exists.status);
  EXPECT_EQ(exists.status->Describe(), "exit code 64");
  std::string want = placed(c.message.substr(0, c.message.find("WELCOME3")) + "WELCOME4.BBS");
  if (want.starts_with("vantrel: '")) want += "'";
  EXPECT_EQ(exists.standardError, want + " exists: say --mode=overwrite, --mode=append or --mode=replace\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchShownFolder,
    ::testing::Values(
        ShownFolderCase{"RelativeOption", "display", true, "vantrel: display/WELCOME3.CLR: Is a directory\n"},
        ShownFolderCase{"FromTheConfig", "display", false, "vantrel: WORK/display/WELCOME3.CLR: Is a directory\n"},
        ShownFolderCase{"ABlankInTheFolder", "my board", true, "vantrel: 'my board/WELCOME3.CLR': Is a directory\n"},
        ShownFolderCase{"AnEscapeInTheFolder", "dis\x1b]0;x\aplay", true,
                        "vantrel: 'dis'$'\\033'']0;x'$'\\a''play/WELCOME3.CLR': Is a directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Started with standard input, output or error closed, as from some cron
// set-ups: no file the run opens lands on descriptors 0 to 2, so no stop
// message is written into a screen file, and the run writes what a run with
// all three open writes.

struct ClosedCase {
  const char* name;
  const char* redirections;  // for sh
};

std::ostream& operator<<(std::ostream& out, const ClosedCase& c) { return out << c.name; }

class BatchClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(BatchClosedDescriptors, NothingLandsInTheScreenFiles) {
  const std::string command = std::string("exec \"$0\" \"$@\" ") + GetParam().redirections;
  const auto run = [&](Folder& folder, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"/bin/sh", "-c", command, VANTREL_BINARY, "--batch", "--screen=2", "--mode=overwrite"};
    args.insert(args.end(), options.begin(), options.end());
    DetachedOptions detached;
    detached.input = "news\n";
    return RunWithoutTerminal(args, folder.dir.Path(), detached);
  };
  // The fake clock's library takes a descriptor of its own before main, so
  // these runs keep the real one, and the date is left out of the match.
  const auto undated = [](const std::map<std::string, std::string>& files) {
    std::map<std::string, std::string> out;
    const std::regex date("[0-9]{2}-[0-9]{2}-([0-9]{2}|!!|\\?\\?)");
    for (const auto& [name, bytes] : files) out[name] = std::regex_replace(bytes, date, "MM-DD-YY");
    return out;
  };

  // A whole run: the files of a run with every descriptor open (or, with
  // standard input closed, of empty input).
  Folder closed({}), open({});
  const DetachedRun done = run(closed, {});
  ASSERT_TRUE(done.status);
  EXPECT_EQ(done.status->Describe(), "exit code 0") << done.standardError;
  DetachedOptions plain;
  plain.input = std::string(GetParam().redirections).find("<&-") != std::string::npos ? "" : "news\n";
  ASSERT_TRUE(RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=2"}, open.dir.Path(), plain).status);
  EXPECT_EQ(undated(closed.Contents()), undated(open.Contents()));

  // A stop after the lock is taken, with its message and reason: a .CLR
  // that takes no byte. What reaches the .BBS is the screen's own bytes.
  Folder stopped(OlderScreen("WELCOME2"));
  ASSERT_EQ(::unlink((stopped.dir / "WELCOME2.CLR").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/full", (stopped.dir / "WELCOME2.CLR").c_str()), 0);
  const DetachedRun stop = run(stopped, {});
  ASSERT_TRUE(stop.status);
  EXPECT_NE(stop.status->Describe(), "exit code 0");
  const std::string bbs = ReadFileBytes(stopped.dir / "WELCOME2.BBS").value_or("");
  for (const char* message : {"Runtime error", "vantrel:", "No space"})
    EXPECT_EQ(bbs.find(message), std::string::npos) << message << " in WELCOME2.BBS: " << ::testing::PrintToString(bbs);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchClosedDescriptors,
    ::testing::Values(ClosedCase{"Output", ">&-"}, ClosedCase{"Error", "2>&-"}, ClosedCase{"OutputAndError", ">&- 2>&-"},
                      ClosedCase{"Input", "<&-"}, ClosedCase{"All", "<&- >&- 2>&-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
