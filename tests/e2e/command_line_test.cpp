// The built program's answers to its command line and config file, given
// without any terminal: --help and --version need none, and every refusal
// comes before the terminal is asked for and before any file is touched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vantrel_version.h"
#include "tests/support/pty_session.h"

namespace e2e {
namespace {

TEST(CommandLineRun, HelpAndVersionNeedNoTerminal) {
  ScratchDirectory work;
  for (const std::string option : {"--help", "-h"}) {
    const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, option}, work.Path());
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
    EXPECT_EQ(run.standardOutput.rfind("Usage: vantrel [OPTION]...\n", 0), 0u) << run.standardOutput;
    for (const char* listed : {"--bbs-name=TEXT", "--sysop=TEXT", "-C, --directory=DIR", "--show", "--render", "-o, --output=OUT.png",
                                "-V, --version"})
      EXPECT_NE(run.standardOutput.find(listed), std::string::npos) << listed;
    EXPECT_EQ(run.standardError, "");
  }
  for (const std::string option : {"--version", "-V"}) {
    const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, option}, work.Path());
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(run.status->Describe(), "exit code 0");
    EXPECT_EQ(run.standardOutput, "vantrel " VANTREL_VERSION "\n");
    EXPECT_EQ(run.standardError, "");
  }
  EXPECT_EQ(work.Entries(), std::vector<std::string>{});
}

struct Refusal {
  std::vector<std::string> arguments;
  std::string message;  // the first line on standard error, after "vantrel: "
};

// Each refusal is one line naming the problem and the pointer to --help;
// a screen file already there keeps its bytes.
TEST(CommandLineRun, AWrongCommandLineEndsWith64BeforeAnythingIsTouched) {
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.BBS", "old screen");
  WriteFileBytes(work / "plain-file", "");
  const std::vector<Refusal> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-q"}, "unknown option '-q'"},
      {{"--version=2"}, "option '--version' takes no value"},
      {{"-C"}, "option '-C' needs a value"},
      {{"--sysop"}, "option '--sysop' needs a value"},
      {{"WELCOME2"}, "unexpected argument 'WELCOME2'"},
      {{"--show"}, "--show needs at least one FILE"},
      {{"-C", work / "missing"}, "--directory: '" + work / "missing" + "': No such file or directory"},
      {{"--directory=" + work / "plain-file"}, "--directory: '" + work / "plain-file" + "' is not a folder"},
      {{"--bbs-name=" + std::string(31, 'N')},
       "--bbs-name: '" + std::string(31, 'N') + "' is 31 characters long; at most 30 fit"},
      {{"--sysop=Sys|Op"},
       "--sysop: '|' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {{"--sysop=\xE2\x82\xAC"}, "--sysop: code page 437 has no '\xE2\x82\xAC' (U+20AC)"},
      {{"--s"}, "option '--s' is ambiguous; possibilities: '--sysop' '--show' '--screen'"},
      {{"--colr=2"}, "unknown option '--colr'"},
      // What would set the window title, write the clipboard or type into
      // the shell arrives escaped.
      {{"--\x1b]0;owned\a"}, "unknown option '--'$'\\033'']0;owned'$'\\a'"},
      {{"\x1b]52;c;aGk=\a"}, "unexpected argument $'\\033'']52;c;aGk='$'\\a'"},
      {{"-C", work / "no\x1b[6n"}, "--directory: '" + work / "no'$'\\033''[6n'" + ": No such file or directory"},
  };
  for (const Refusal& c : cases) {
    std::vector<std::string> argv = {VANTREL_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const DetachedRun run = RunWithoutTerminal(argv, work.Path());
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(run.status->Describe(), "exit code 64") << c.message;
    EXPECT_EQ(run.standardError, "vantrel: " + c.message + "\nTry 'vantrel --help'.\n");
    EXPECT_EQ(run.standardOutput, "");
  }
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "plain-file"}));
  EXPECT_EQ(ReadFileBytes(work / "WELCOME2.BBS"), "old screen");
}

TEST(CommandLineRun, AWrongConfigFileEndsWith78NamingFileAndLine) {
  ScratchDirectory work;
  ScratchDirectory config;
  std::filesystem::create_directory(config / "vantrel");
  const std::string file = config / "vantrel/config";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"# my board\nbbs-name = Owl\nsysops = Ann\n", file + ":3: unknown key 'sysops'"},
      {"\n\nsysop = Ann!\n", file + ":3: sysop: '!' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"directory = " + work / "missing" + "\n",
       file + ":1: directory: '" + work / "missing" + "': No such file or directory"},
      {"bbs-name Owl\n", file + ":1: not a \"key = value\" line"},
      {"\x1b]0;owned\a = 1\n", file + ":1: unknown key $'\\033'']0;owned'$'\\a'"},
  };
  for (const auto& [text, message] : cases) {
    WriteFileBytes(file, text);
    // An option for the same setting does not excuse a wrong file.
    const DetachedRun run =
        RunWithoutTerminal({VANTREL_BINARY, "--sysop=Ann"}, work.Path(), 10s, {{"XDG_CONFIG_HOME", config.Path()}});
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(run.status->Describe(), "exit code 78") << message;
    EXPECT_EQ(run.standardError, "vantrel: " + message + "\n");
    EXPECT_EQ(run.standardOutput, "");
  }
  EXPECT_EQ(work.Entries(), std::vector<std::string>{});
}

// The config file's own forms: quotes, ~/, a flag, a value that an option
// given overrides, and a file that is out of reach or no file at all. Each
// run is on 22 December 2026, a year the date stamp's table marks "!!".
struct ConfigRun {
  const char* name;
  std::string text;                  // the config file; nothing when empty
  std::vector<std::string> options;  // after --batch --screen=2
  std::string status;
  std::string standardError;         // with WORK standing for the work folder, CONFIG for the file
  std::string written;               // the folder WELCOME2.BBS must be in, under WORK ("" none)
  std::string inBbs;                 // bytes WELCOME2.BBS must hold
};

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), by);
  return text;
}

TEST(CommandLineRun, TheConfigFilesQuotesTildeAndOverriddenValues) {
  const std::vector<ConfigRun> cases = {
      {"QuotesGo", "bbs-name = \"Night Owl\"\n", {}, "exit code 0", "", ".", std::string(10, ' ') + "Night Owl" + std::string(11, ' ')},
      {"TildeIsHome", "directory = ~/display\n", {}, "exit code 0", "", "display", ""},
      {"AnOptionWinsOverAFolderThatIsNotThere", "directory = /nope\n", {"-C", "display"}, "exit code 0", "", "display", ""},
      {"AnOptionDoesNotExcuseBadSyntax", "directory =\n", {"-C", "display"}, "exit code 78",
       "vantrel: CONFIG:1: directory: an empty name is no folder\n", "", ""},
      {"WithoutTheOptionTheFolderCounts", "directory = /nope\n", {}, "exit code 78",
       "vantrel: CONFIG:1: directory: '/nope': No such file or directory\n", "", ""},
      {"AnEscapeInAValueComesEscaped", "directory = /no\x1b]0;x\a\n", {}, "exit code 78",
       "vantrel: CONFIG:1: directory: '/no'$'\\033'']0;x'$'\\a': No such file or directory\n", "", ""},
      {"TheYearTableByDefault", "", {}, "exit code 0", "", ".", "12-22-!!"},
      {"TrueYearOption", "", {"--true-year"}, "exit code 0", "", ".", "12-22-26"},
      {"TrueYearKey", "true-year = yes\n", {}, "exit code 0", "", ".", "12-22-26"},
      {"AByteOrderMarkIsSkipped", "\xEF\xBB\xBFtrue-year = yes\nbbs-name = Owl\n", {}, "exit code 0", "", ".", "12-22-26"},
      {"AByteOrderMarkOnlyAtTheStart", "true-year = yes\n\xEF\xBB\xBFsysop = Ann\n", {}, "exit code 78",
       "vantrel: CONFIG:2: unknown key $'\\357\\273\\277''sysop'\n", "", ""},
      {"TrueYearKeySaysNo", "true-year = no\n", {}, "exit code 0", "", ".", "12-22-!!"},
      {"TrueYearKeyNeitherYesNorNo", "true-year = 1\n", {"--true-year"}, "exit code 78",
       "vantrel: CONFIG:1: true-year: '1' is no answer: say yes or no\n", "", ""},
  };
  for (const ConfigRun& c : cases) {
    ScratchDirectory work;
    ASSERT_EQ(::mkdir((work / "display").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((work / "vantrel").c_str(), 0755), 0);
    WriteFileBytes(work / "vantrel/config", c.text);
    std::vector<std::string> argv = {VANTREL_BINARY, "--batch", "--screen=2"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    DetachedOptions options;
    options.input = "news\n";
    options.fakeTime = "2026-12-22 09:00:00";
    options.env = {{"XDG_CONFIG_HOME", work.Path()}, {"HOME", work.Path()}};
    const DetachedRun run = RunWithoutTerminal(argv, work.Path(), options);
    ASSERT_TRUE(run.status.has_value()) << c.name;
    EXPECT_EQ(run.status->Describe(), c.status) << c.name << ": " << run.standardError;
    EXPECT_EQ(run.standardError, Replaced(c.standardError, "CONFIG", work / "vantrel/config")) << c.name;
    const auto bbs = ReadFileBytes(work / (c.written + "/WELCOME2.BBS"));
    EXPECT_EQ(bbs.has_value(), !c.written.empty()) << c.name;
    if (bbs) {
      EXPECT_NE(bbs->find(c.inBbs), std::string::npos) << c.name;
    }
  }
}

// Opened without waiting and looked at before it is read: a named pipe
// nobody writes to, an endless device and a huge file end the run at
// once with 78.
TEST(CommandLineRun, AConfigThatIsNoSmallRegularFileEndsWith78AtOnce) {
  ScratchDirectory work;
  ASSERT_EQ(::mkdir((work / "vantrel").c_str(), 0755), 0);
  const std::string file = work / "vantrel/config";
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, file + ": not a regular file"},
      {[&] { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }, file + ": not a regular file"},
      {[&] { WriteFileBytes(file, std::string(64 * 1024 + 1, '#')); }, file + ": larger than 64 KiB, which no config file needs"},
  };
  for (const auto& [make, message] : cases) {
    ::unlink(file.c_str());
    make();
    const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=2"}, work.Path(), 5s,
                                               {{"XDG_CONFIG_HOME", work.Path()}});
    ASSERT_TRUE(run.status.has_value()) << message << ": the run did not end";
    EXPECT_EQ(run.status->Describe(), "exit code 78") << message;
    EXPECT_EQ(run.standardError, "vantrel: " + message + "\n");
  }
}

// A HOME that the user cannot search (another user's, under setpriv or
// sudo -u) hides a config file that is none of the user's: a warning, as
// git gives one, and the run goes on. An unreadable config file of the
// user's own is still an error.
TEST(CommandLineRun, AConfigOutOfReachIsAWarningAnUnreadableOneAnError) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to hand the run to nobody";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
  ScratchDirectory work, home;
  ASSERT_EQ(::chmod(work.Path().c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((home / "vantrel").c_str(), 0755), 0);
  WriteFileBytes(home / "vantrel/config", "sysop = Ann\n");
  const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                             VANTREL_BINARY, "--batch", "--screen=2", "--mode=overwrite"};
  const auto run = [&] {
    DetachedOptions options;
    options.input = "news\n";
    options.env = {{"XDG_CONFIG_HOME", home.Path()}};
    return RunWithoutTerminal(asNobody, work.Path(), options);
  };

  ASSERT_EQ(::chmod(home.Path().c_str(), 0700), 0);  // root's own, not to be searched by nobody
  DetachedRun out = run();
  ASSERT_TRUE(out.status.has_value());
  EXPECT_EQ(out.status->Describe(), "exit code 0") << out.standardError;
  EXPECT_EQ(out.standardError, "vantrel: warning: unable to access '" + home / "vantrel/config" + "': Permission denied\n");
  EXPECT_NE(ReadFileBytes(work / "WELCOME2.BBS").value_or("").find("This BBS"), std::string::npos);

  ASSERT_EQ(::chmod(home.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((home / "vantrel/config").c_str(), 0600), 0);  // reachable, but not readable by nobody
  out = run();
  ASSERT_TRUE(out.status.has_value());
  EXPECT_EQ(out.status->Describe(), "exit code 78");
  EXPECT_EQ(out.standardError, "vantrel: " + home / "vantrel/config" + ": Permission denied\n");
}

}  // namespace
}  // namespace e2e
