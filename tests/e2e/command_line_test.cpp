// The built program's answers to its command line and config file, given
// without any terminal: --help and --version need none, and every refusal
// comes before the terminal is asked for and before any file is touched.
#include <gtest/gtest.h>

#include <filesystem>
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
    for (const char* listed : {"--bbs-name=TEXT", "--sysop=TEXT", "-C, --directory=DIR", "--show", "-V, --version"})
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
      {{"-C", work / "missing"}, "--directory: \"" + work / "missing" + "\": No such file or directory"},
      {{"--directory=" + work / "plain-file"}, "--directory: \"" + work / "plain-file" + "\" is not a folder"},
      {{"--bbs-name=" + std::string(31, 'N')},
       "--bbs-name: \"" + std::string(31, 'N') + "\" is 31 characters long; at most 30 fit"},
      {{"--sysop=Sys|Op"},
       "--sysop: \"|\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {{"--sysop=\xE2\x82\xAC"}, "--sysop: code page 437 has no character U+20AC"},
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
      {"\n\nsysop = Ann!\n", file + ":3: sysop: \"!\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"directory = " + work / "missing" + "\n",
       file + ":1: directory: \"" + work / "missing" + "\": No such file or directory"},
      {"bbs-name Owl\n", file + ":1: not a \"key = value\" line"},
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

}  // namespace
}  // namespace e2e
