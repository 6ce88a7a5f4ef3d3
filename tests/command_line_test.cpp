// The command line, the name fields and the config file, checked before
// the terminal is taken: what each accepts, and the one-line reason for
// what it refuses.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantrel_version.h"
#include "frontend/board_names.h"
#include "frontend/config_file.h"
#include "tests/support/scratch_folder.h"

namespace {

using CommandLine::Parse;

struct Refused {
  std::vector<std::string> arguments;
  std::string problem;
};

TEST(CommandLine, RefusesWithOneReason) {
  const std::vector<Refused> cases = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--show=A.CLR"}, "option '--show' takes no value"},
      {{"-C"}, "option '-C' needs a value"},
      {{"--directory"}, "option '--directory' needs a value"},
      {{"--bbs-name"}, "option '--bbs-name' needs a value"},
      {{"--sysop"}, "option '--sysop' needs a value"},
      {{"WELCOME2"}, "unexpected argument 'WELCOME2'"},
      {{"--sysop=Ann", "--", "-V"}, "unexpected argument '-V'"},
      {{"--show"}, "--show needs at least one FILE"},
      {{"-C", "/nonexistent/folder"}, "--directory: \"/nonexistent/folder\": No such file or directory"},
      {{"--directory=/dev/null"}, "--directory: \"/dev/null\" is not a folder"},
      {{"--bbs-name=" + std::string(31, 'B')},
       "--bbs-name: \"" + std::string(31, 'B') + "\" is 31 characters long; at most 30 fit"},
      {{"--sysop=" + std::string(21, 'S')},
       "--sysop: \"" + std::string(21, 'S') + "\" is 21 characters long; at most 20 fit"},
      {{"--batch"}, "--batch needs --screen"},
      {{"--batch=yes"}, "option '--batch' takes no value"},
      {{"--batch", "--screen"}, "option '--screen' needs a value"},
      {{"--batch", "--screen=1"}, "--screen: \"1\" is no screen: say 2 to 9 for WELCOME2 to WELCOME9, or N for SFNWSLTR"},
      {{"--batch", "--screen=23"}, "--screen: \"23\" is no screen: say 2 to 9 for WELCOME2 to WELCOME9, or N for SFNWSLTR"},
      {{"--batch", "--screen=X"}, "--screen: \"X\" is no screen: say 2 to 9 for WELCOME2 to WELCOME9, or N for SFNWSLTR"},
      {{"--batch", "--screen=2", "--colour=6"}, "--colour: \"6\" is no colour: say 0 to 5"},
      {{"--batch", "--screen=2", "--colour="}, "--colour: \"\" is no colour: say 0 to 5"},
      {{"--batch", "--screen=2", "--mode=keep"}, "--mode: \"keep\" is no mode: say overwrite or append"},
      {{"--batch", "--screen=2", "--mode=Overwrite"}, "--mode: \"Overwrite\" is no mode: say overwrite or append"},
      {{"--screen=2"}, "--screen, --colour, --clear and --mode go with --batch"},
      {{"--clear"}, "--screen, --colour, --clear and --mode go with --batch"},
      {{"--mode=append", "--sysop=Ann"}, "--screen, --colour, --clear and --mode go with --batch"},
      {{"--batch", "--screen=2", "--show", "A.BBS"}, "--batch and --show cannot go together"},
      {{"--batch", "--screen=2", "news.txt"}, "unexpected argument 'news.txt'"},
  };
  for (const Refused& c : cases) {
    const CommandLine::Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.problem, c.problem) << c.arguments.front();
  }
}

TEST(CommandLine, TakesEveryOptionInEverySpelling) {
  ScratchFolder work;
  std::filesystem::create_directory("boards");

  CommandLine::Parsed parsed = Parse({"-C", "boards", "--bbs-name=Night Owl", "--sysop", "Ann"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.options.directory, "boards");
  EXPECT_EQ(parsed.options.bbsNameField, std::string(10, ' ') + "Night Owl" + std::string(11, ' '));
  EXPECT_EQ(parsed.options.sysopNameField, std::string(8, ' ') + "Ann" + std::string(9, ' '));
  EXPECT_FALSE(parsed.options.show);

  parsed = Parse({"--directory=boards", "-Cboards", "--bbs=X"});  // a unique prefix is the option
  ASSERT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.options.directory, "boards");
  ASSERT_TRUE(parsed.options.bbsNameField);

  parsed = Parse({"A.CLR", "--show", "B.BBS", "--", "-C.BBS"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_TRUE(parsed.options.show);
  EXPECT_EQ(parsed.options.operands, (std::vector<std::string>{"A.CLR", "B.BBS", "-C.BBS"}));

  EXPECT_TRUE(Parse({"-h"}).options.help);
  EXPECT_TRUE(Parse({"--help", "stray"}).options.help);  // help is given whatever else stands there
  EXPECT_TRUE(Parse({"-V"}).options.version);
  EXPECT_TRUE(Parse({"--version"}).options.version);

  parsed = Parse({"--batch", "--screen=n", "--colour=5", "--clear", "--mode=append"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_TRUE(parsed.options.batch);
  EXPECT_EQ(parsed.options.screen, 'n');
  EXPECT_EQ(parsed.options.colour, '5');
  EXPECT_TRUE(parsed.options.clear);
  EXPECT_EQ(parsed.options.mode, WriteMode::Append);

  parsed = Parse({"--screen", "9", "--mode", "overwrite", "--batch"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.options.screen, '9');
  EXPECT_FALSE(parsed.options.colour || parsed.options.clear);
  EXPECT_EQ(parsed.options.mode, WriteMode::Overwrite);

  parsed = Parse({});
  EXPECT_EQ(parsed.problem, "");
  EXPECT_FALSE(parsed.options.bbsNameField || parsed.options.sysopNameField || parsed.options.directory);
  EXPECT_FALSE(parsed.options.batch || parsed.options.screen || parsed.options.mode);
}

TEST(CommandLine, HelpListsEveryOptionAndVersionIsTheProgramsOwn) {
  const std::string usage = CommandLine::UsageText();
  for (const CommandLine::OptionSpec& entry : CommandLine::Table()) {
    EXPECT_NE(usage.find(std::string("--") + entry.longName), std::string::npos) << entry.longName;
    if (entry.shortName != '\0') {
      EXPECT_NE(usage.find(std::string("-") + entry.shortName + ","), std::string::npos);
    }
  }
  // Fits an 80-column terminal without wrapping.
  for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  EXPECT_EQ(CommandLine::VersionText(), "vantrel " VANTREL_VERSION "\n");
}

struct NameCase {
  std::string utf8;
  std::size_t width;
  std::string field;    // expected bytes, when accepted
  std::string problem;  // expected reason, when refused
};

TEST(BoardNames, CentresInCodePage437OrSaysWhyNot) {
  const std::vector<NameCase> cases = {
      {"Ann", 20, std::string(8, ' ') + "Ann" + std::string(9, ' '), ""},
      {"Bo", 20, std::string(9, ' ') + "Bo" + std::string(9, ' '), ""},
      {"", 20, std::string(20, ' '), ""},
      {std::string(30, 'x'), 30, std::string(30, 'x'), ""},
      {"Café Ñandú", 20, std::string(5, ' ') + "Caf\x82 \xA5" "and\xA3" + std::string(5, ' '), ""},
      {"≡ Zoë ≡", 30, std::string(11, ' ') + "\xF0 Zo\x89 \xF0" + std::string(12, ' '), ""},
      {"βeta", 4, "\xE1" "eta", ""},  // a Greek beta for the German sharp s, as keyboards give it
      {"⌂ Home", 6, "\x7F Home", ""},  // the house is text, as in a typed or a batch line
      {"Café" + std::string(17, 'x'), 20, "", "\"Café" + std::string(17, 'x') + "\" is 21 characters long; at most 20 fit"},
      {"a|b", 20, "", "\"|\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"Hi!", 20, "", "\"!\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"C:\\BBS", 20, "", "\"\\\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"Tab\there", 20, "", "a control character (U+0009)"},
      {"Esc\x1B[31m", 20, "", "a control character (U+001B)"},
      {"C1\xC2\x85", 20, "", "a control character (U+0085)"},
      {"\x7F", 20, "", "a control character (U+007F)"},
      {"日本", 20, "", "code page 437 has no character U+65E5"},
      {"€uro", 20, "", "code page 437 has no character U+20AC"},
      {"☺ Smile", 20, "", "\"☺\" (U+263A) would be written as the control byte 0x01, which the board and the caller's terminal act on"},
      {"►Go", 20, "", "\"►\" (U+25BA) would be written as the control byte 0x10, which the board and the caller's terminal act on"},
      {"←", 20, "", "\"←\" (U+2190) would be written as the control byte 0x1B, which the board and the caller's terminal act on"},
      {"Caf\xE9", 20, "", "not valid UTF-8"},
      {"\xC0\xAF", 20, "", "not valid UTF-8"},        // overlong "/"
      {"\xED\xA0\x80", 20, "", "not valid UTF-8"},    // a surrogate
      {"ab\xE2\x94", 20, "", "not valid UTF-8"},      // cut short
  };
  for (const NameCase& c : cases) {
    const BoardNames::Field field = BoardNames::CentredField(c.utf8, c.width);
    EXPECT_EQ(field.problem, c.problem) << c.utf8;
    EXPECT_EQ(field.bytes, c.field) << c.utf8;
  }
}

// A config file in a scratch folder, read into a fresh record.
struct ConfigRead {
  std::string problem;
  CommandLine::Options options;
};

ConfigRead ReadConfig(const std::string& text) {
  WriteBytes("config", text);
  ConfigRead read;
  read.problem = ConfigFile::Read("config", read.options);
  return read;
}

TEST(ConfigFile, TakesKeysCommentsAndBlankLines) {
  ScratchFolder work;
  std::filesystem::create_directory("display");
  const ConfigRead read = ReadConfig(
      "# the board's names\n"
      "\n"
      "bbs-name = The Night Owl #1\n"
      "   sysop=Ann   \r\n"
      "\t# a comment after blanks\n"
      "directory =display\n");
  ASSERT_EQ(read.problem, "");
  EXPECT_EQ(read.options.bbsNameField, std::string(7, ' ') + "The Night Owl #1" + std::string(7, ' '));
  EXPECT_EQ(read.options.sysopNameField, std::string(8, ' ') + "Ann" + std::string(9, ' '));
  EXPECT_EQ(read.options.directory, "display");
}

TEST(ConfigFile, NamesTheFileAndTheLineOfAWrongSetting) {
  ScratchFolder work;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sysop = Ann\n\ncolour = red\n", "config:3: unknown key 'colour'"},
      {"# names\nbbs-name\n", "config:2: not a \"key = value\" line"},
      {"sysop = " + std::string(21, 'S') + "\n", "config:1: sysop: \"" + std::string(21, 'S') + "\" is 21 characters long; at most 20 fit"},
      {"\nbbs-name = A|B\n", "config:2: bbs-name: \"|\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"directory = /nonexistent/folder\n", "config:1: directory: \"/nonexistent/folder\": No such file or directory"},
      {"show = yes\n", "config:1: unknown key 'show'"},     // only the settings of a run
      {"help = 1\n", "config:1: unknown key 'help'"},
      {"Sysop = Ann\n", "config:1: unknown key 'Sysop'"},
  };
  for (const auto& [text, problem] : cases) EXPECT_EQ(ReadConfig(text).problem, problem) << text;
}

TEST(ConfigFile, AMissingFileSetsNothingAnUnreadableOneIsAnError) {
  ScratchFolder work;
  CommandLine::Options options;
  EXPECT_EQ(ConfigFile::Read("absent", options), "");
  EXPECT_EQ(ConfigFile::Read("absent/config", options), "");
  EXPECT_FALSE(options.bbsNameField || options.sysopNameField || options.directory);

  std::filesystem::create_directory("folder");
  EXPECT_EQ(ConfigFile::Read("folder", options), "folder: Is a directory");
  if (::geteuid() != 0) {
    WriteBytes("locked", "sysop = Ann\n");
    std::filesystem::permissions("locked", std::filesystem::perms::none);
    EXPECT_EQ(ConfigFile::Read("locked", options), "locked: Permission denied");
  }
}

TEST(ConfigFile, LivesUnderXdgConfigHomeOrTheHomeFolder) {
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto xdg = saved("XDG_CONFIG_HOME");
  const auto home = saved("HOME");

  ::setenv("HOME", "/home/ann", 1);
  ::setenv("XDG_CONFIG_HOME", "/etc/xdg-ann", 1);
  EXPECT_EQ(ConfigFile::Path(), "/etc/xdg-ann/vantrel/config");
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(ConfigFile::Path(), "/home/ann/.config/vantrel/config");
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(ConfigFile::Path(), "/home/ann/.config/vantrel/config");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigFile::Path(), "/home/ann/.config/vantrel/config");
  ::unsetenv("HOME");
  EXPECT_EQ(ConfigFile::Path(), "");

  if (xdg) ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
