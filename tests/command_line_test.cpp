// The command line, the name fields and the config file, checked before
// the terminal is taken: what each accepts, and the one-line reason for
// what it refuses.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantrel_version.h"
#include "frontend/board_names.h"
#include "frontend/config_file.h"
#include "frontend/screen_listing.h"
#include "frontend/screen_names.h"
#include "platform/whole_file.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::string_literals;
using CommandLine::Parse;

// One command line and the whole text of the reason Parse must give for it. An empty problem means
// the line is accepted, as for a lone "--".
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
      {{"-C", "/nonexistent/folder"}, "--directory: '/nonexistent/folder': No such file or directory"},
      {{"--directory=/dev/null"}, "--directory: '/dev/null' is not a folder"},
      {{"--bbs-name=" + std::string(31, 'B')},
       "--bbs-name: '" + std::string(31, 'B') + "' is 31 characters long; at most 30 fit"},
      {{"--sysop=" + std::string(21, 'S')},
       "--sysop: '" + std::string(21, 'S') + "' is 21 characters long; at most 20 fit"},
      {{"--batch"}, "--batch needs --screen"},
      {{"--batch=yes"}, "option '--batch' takes no value"},
      {{"--true-year=yes"}, "option '--true-year' takes no value"},
      {{"--batch", "--screen"}, "option '--screen' needs a value"},
      {{"--batch", "--screen=1"}, "--screen: '1' is no screen: say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR"},
      {{"--batch", "--screen=23"}, "--screen: '23' is no screen: say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR"},
      {{"--batch", "--screen=X"}, "--screen: 'X' is no screen: say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR"},
      {{"--batch", "--screen=2", "--colour=6"}, "--colour: '6' is no colour: say 0 to 5"},
      {{"--batch", "--screen=2", "--colour="}, "--colour: '' is no colour: say 0 to 5"},
      {{"--batch", "--screen=2", "--mode=keep"}, "--mode: 'keep' is no mode: say overwrite, append or replace"},
      {{"--batch", "--screen=2", "--mode=Overwrite"}, "--mode: 'Overwrite' is no mode: say overwrite, append or replace"},
      {{"--screen=2"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--clear"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--mode=append", "--sysop=Ann"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--batch", "--screen=2", "--show", "A.BBS"}, "--batch and --show cannot go together"},
      {{"--show", "--render", "A.BBS"}, "--show and --render cannot go together"},
      {{"--render"}, "--render needs a FILE"},
      {{"--render=A.CLR"}, "option '--render' takes no value"},
      {{"-o", "A.png", "A.CLR"}, "-o goes with --render"},
      {{"--show", "-o", "A.png", "A.CLR"}, "-o goes with --render"},
      {{"--render", "-o", "A.png", "A.CLR", "B.CLR"}, "-o names the picture of one FILE"},
      {{"--render", "-o"}, "option '-o' needs a value"},
      {{"--render", "--output=", "A.CLR"}, "--output: needs a file name, or - for standard output"},
      {{"--batch", "--screen=2", "news.txt"}, "unexpected argument 'news.txt'"},
      // A beginning that several options share names them all, as getopt_long's own message does.
      {{"--s"}, "option '--s' is ambiguous; possibilities: '--sysop' '--show' '--screen'"},
      {{"--c=1"}, "option '--c' is ambiguous; possibilities: '--colour' '--clear'"},
      {{"--wrap"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--batch", "--screen=2", "--color"}, "option '--color' needs a value"},
      {{"--batch", "--screen=2", "--colo"}, "option '--colour' needs a value"},
      {{"--dir"}, "option '--directory' needs a value"},
      {{"--vers=2"}, "option '--version' takes no value"},
      {{"--"}, ""},
      {{"--directory="}, "--directory: an empty name is no folder"},
      // Outside text comes back with its control bytes escaped, never raw.
      {{"--bogus\x1b]0;title\a"}, "unknown option '--bogus'$'\\033'']0;title'$'\\a'"},
      {{"-\x1b"}, "unknown option '-'$'\\033'"},
      {{"--batch", "--screen=\x1b[6n"}, "--screen: $'\\033''[6n' is no screen: say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR"},
      {{"-C", "/no\x1b[2Jpe"}, "--directory: '/no'$'\\033''[2Jpe': No such file or directory"},
      {{"\x9b" "31m"}, "unexpected argument $'\\233''31m'"},
      {{"--sysop=Ann\x1b[31m"}, "--sysop: a control character (U+001B)"},
      {{"--edit"}, "option '--edit' needs a value"},
      {{"--edit=1"}, "--edit: '1' is no screen: say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR"},
      {{"--text=WELCOME1"}, "--text: 'WELCOME1' is no screen: say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR"},
      {{"--edit=5", "--text=5"}, "--edit and --text cannot go together"},
      {{"--list", "--batch", "--screen=2"}, "--batch and --list cannot go together"},
      {{"--edit=5", "--colour=2"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--list", "WELCOME5"}, "unexpected argument 'WELCOME5'"},
      {{"--batch", "--screen=2", "--clear", "--no-clear"}, "--clear and --no-clear cannot go together"},
      {{"--no-clear"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--encoding=utf-8"}, "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch"},
      {{"--batch", "--screen=2", "--encoding=latin1"}, "--encoding: 'latin1' is no encoding: say utf-8 or cp437"},
      {{"--batch", "--screen=2", "--encoding=cp437", "--translit"},
       "--translit goes with UTF-8 input: code page 437 input has only its own characters"},
      {{"--verbose"}, "--verbose goes with --text"},
      {{"--list", "--verbose"}, "--verbose goes with --text"},
  };
  for (const Refused& c : cases) {
    const CommandLine::Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.problem, c.problem) << c.arguments.front();
  }
}

// A screen is named the same way wherever one is named: the form's key or
// the screen's own name, in any case. --show and --render take the same
// names as operands (ScreenListing::ShowOperands).
TEST(CommandLine, NamesAScreenByKeyOrNameInAnyCase) {
  struct Named {
    std::string given;
    char key;
  };
  const std::vector<Named> cases = {
      {"2", '2'}, {"9", '9'}, {"N", 'N'}, {"n", 'n'}, {"WELCOME2", '2'}, {"welcome9", '9'}, {"Welcome5", '5'},
      {"SFNWSLTR", 'N'}, {"sfnwsltr", 'N'}, {"SfNwSlTr", 'N'},
  };
  for (const Named& c : cases) {
    for (const std::string option : {"--edit=", "--text=", "--screen="}) {
      std::vector<std::string> arguments = {option + c.given};
      if (option == "--screen=") arguments.insert(arguments.begin(), "--batch");
      const CommandLine::Parsed parsed = Parse(arguments);
      ASSERT_EQ(parsed.problem, "") << arguments.back();
      const CommandLine::Options& o = parsed.options;
      const std::optional<char> key = option == "--edit=" ? o.edit : option == "--text=" ? o.text : o.screen;
      EXPECT_EQ(key, c.key) << arguments.back();
      EXPECT_EQ(ScreenNames::BaseNameFor(*key), c.key == 'n' || c.key == 'N' ? "SFNWSLTR" : "WELCOME"s + c.key);
    }
    EXPECT_TRUE(ScreenListing::IsScreenName(c.given)) << c.given;
  }
  for (const std::string refused : {"1", "0", "WELCOME", "WELCOME1", "WELCOME10", "WELCOME2.BBS", "SFNWSLT", "NN", ""}) {
    EXPECT_NE(Parse({"--text=" + refused}).problem, "") << refused;
    EXPECT_FALSE(ScreenListing::IsScreenName(refused)) << refused;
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

  parsed = Parse({"--render", "A.RIP", "-o", "-"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_TRUE(parsed.options.render);
  EXPECT_EQ(parsed.options.output, "-");
  EXPECT_EQ(parsed.options.operands, std::vector<std::string>{"A.RIP"});
  parsed = Parse({"--render", "A.CLR", "B.BBS"});  // each beside its file
  ASSERT_EQ(parsed.problem, "");
  EXPECT_FALSE(parsed.options.output);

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

  // Both spellings of the colour, and a beginning the two share.
  for (const char* spelling : {"--colour=3", "--color=3", "--col=3", "--colo=3"}) {
    parsed = Parse({"--batch", "--screen=2", spelling});
    ASSERT_EQ(parsed.problem, "") << spelling;
    EXPECT_EQ(parsed.options.colour, '3') << spelling;
  }
  EXPECT_EQ(Parse({"--batch", "--screen=2", "--color=9"}).problem, "--colour: '9' is no colour: say 0 to 5");

  parsed = Parse({"--batch", "--screen=2", "--mode=replace", "--no-clear", "--encoding=cp437"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_TRUE(parsed.options.replace && parsed.options.noClear && parsed.options.cp437);
  EXPECT_FALSE(parsed.options.mode || parsed.options.clear || parsed.options.colour);
  parsed = Parse({"--batch", "--screen=2", "--mode=replace", "--mode=append", "--translit"});
  ASSERT_EQ(parsed.problem, "");  // the last --mode wins
  EXPECT_FALSE(parsed.options.replace);
  EXPECT_EQ(parsed.options.mode, WriteMode::Append);
  EXPECT_TRUE(parsed.options.translit);
  EXPECT_TRUE(Parse({"--text=5", "--verbose"}).options.verbose);

  parsed = Parse({"--sysop=Ann", "-C", "boards"});
  EXPECT_EQ(parsed.given, (std::vector<std::string_view>{"sysop", "directory"}));

  parsed = Parse({"--edit=n", "-C", "boards", "--sysop=Ann"});
  ASSERT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.options.edit, 'n');
  EXPECT_FALSE(parsed.options.screen || parsed.options.text || parsed.options.list);
  EXPECT_EQ(Parse({"--text", "7"}).options.text, '7');
  EXPECT_TRUE(Parse({"--list"}).options.list);
  EXPECT_TRUE(Parse({"--true-year"}).options.trueYear);
  EXPECT_TRUE(Parse({"--batch", "--screen=2", "--true"}).options.trueYear);

  parsed = Parse({});
  EXPECT_EQ(parsed.problem, "");
  EXPECT_FALSE(parsed.options.bbsNameField || parsed.options.sysopNameField || parsed.options.directory);
  EXPECT_FALSE(parsed.options.batch || parsed.options.screen || parsed.options.mode || parsed.options.trueYear);
}

TEST(CommandLine, HelpListsEveryOptionAndVersionIsTheProgramsOwn) {
  const std::string usage = CommandLine::UsageText();
  // The check runs over the parser's own table, so an option added there without a line in the
  // usage text fails here.
  for (const CommandLine::OptionSpec& entry : CommandLine::Table()) {
    EXPECT_NE(usage.find(std::string("--") + entry.longName), std::string::npos) << entry.longName;
    // A NUL marks an option that has no short form. Where there is one, the usage text must show
    // it with a comma after it, as in "-C,".
    if (entry.shortName != '\0') {
      EXPECT_NE(usage.find(std::string("-") + entry.shortName + ","), std::string::npos);
    }
  }
  // Fits an 80-column terminal without wrapping.
  for (std::size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  EXPECT_NE(usage.find("--colour, --color=0-5"), std::string::npos);
  // The three pieces are joined when compiled, so VANTREL_VERSION has to be a string literal.
  EXPECT_EQ(CommandLine::VersionText(), "vantrel " VANTREL_VERSION "\n");
}

// --help's exit status line and the manual's EXIT STATUS are read by
// different people for the same answer: each code of the manual's first
// list (the run-time errors follow it, which --help leaves to the manual)
// is named by --help too.
TEST(CommandLine, HelpNamesEveryExitCodeTheManualLists) {
  const std::string usage = CommandLine::UsageText();
  const std::string::size_type status = usage.find("Exit status:");
  ASSERT_NE(status, std::string::npos);
  std::string listed = usage.substr(status);
  std::replace(listed.begin(), listed.end(), '\n', ' ');
  const WholeFile::Reading manual = WholeFile::ReadWhole(VANTREL_MANUAL, WholeFile::ScreenFileLimit);
  ASSERT_EQ(manual.refusal, WholeFile::Refusal::None) << VANTREL_MANUAL;
  const std::string::size_type section = manual.bytes.find(".SH \"EXIT STATUS\"");
  ASSERT_NE(section, std::string::npos);
  const std::string::size_type sectionEnd = manual.bytes.find("\n.PP\n", section);
  std::vector<std::string> codes;
  for (std::string::size_type at = manual.bytes.find(".TP\n.B ", section); at < sectionEnd;
       at = manual.bytes.find(".TP\n.B ", at + 1)) {
    const std::string::size_type from = at + 7;
    codes.push_back(manual.bytes.substr(from, manual.bytes.find('\n', from) - from));
  }
  EXPECT_GE(codes.size(), 5u) << "the manual's paragraphs were not found";
  for (const std::string& code : codes)
    EXPECT_TRUE(listed.find(" " + code + " ") != std::string::npos) << code << " is not in --help: " << listed;
}

// One name and what becomes of it. Both results are compared in each row, so a refused name must
// leave the bytes empty and an accepted one must leave the problem empty.
struct NameCase {
  std::string utf8;
  // Counted in characters, not in UTF-8 bytes: "Café" with 17 more letters is refused as 21
  // characters although it takes 22 bytes.
  std::size_t width;
  std::string field;    // expected bytes, when accepted
  std::string problem;  // expected reason, when refused
};

// Centring works on the encoded characters: "Café Ñandú" is 13 bytes of UTF-8 but 10 characters,
// so a field of 20 gets 5 blanks on each side. An empty name is accepted and gives a field of
// blanks. The glyph ⌂ may become byte 0x7F, while U+007F itself is refused as a control.
TEST(BoardNames, CentresInCodePage437OrSaysWhyNot) {
  // "\xA5" and "and" are separate literals because the a would otherwise be read as a further hex
  // digit of the escape. The same goes for "\xE1" and "eta".
  const std::vector<NameCase> cases = {
      {"Ann", 20, std::string(8, ' ') + "Ann" + std::string(9, ' '), ""},
      {"Bo", 20, std::string(9, ' ') + "Bo" + std::string(9, ' '), ""},
      {"", 20, std::string(20, ' '), ""},
      {std::string(30, 'x'), 30, std::string(30, 'x'), ""},
      {"Café Ñandú", 20, std::string(5, ' ') + "Caf\x82 \xA5" "and\xA3" + std::string(5, ' '), ""},
      {"≡ Zoë ≡", 30, std::string(11, ' ') + "\xF0 Zo\x89 \xF0" + std::string(12, ' '), ""},
      {"βeta", 4, "\xE1" "eta", ""},  // a Greek beta for the German sharp s, as keyboards give it
      {"⌂ Home", 6, "\x7F Home", ""},  // the house is text, as in a typed or a batch line
      {"Café" + std::string(17, 'x'), 20, "", "'Café" + std::string(17, 'x') + "' is 21 characters long; at most 20 fit"},
      {"a|b", 20, "", "'|' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"Hi!", 20, "", "'!' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"C:\\BBS", 20, "", "'\\' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"Tab\there", 20, "", "a control character (U+0009)"},
      {"Esc\x1B[31m", 20, "", "a control character (U+001B)"},
      {"C1\xC2\x85", 20, "", "a control character (U+0085)"},
      {"\x7F", 20, "", "a control character (U+007F)"},
      {"日本", 20, "", "code page 437 has no '日' (U+65E5)"},
      {"€uro", 20, "", "code page 437 has no '€' (U+20AC)"},
      {"☺ Smile", 20, "", "'☺' (U+263A) would be written as the control byte 0x01, which the board and the caller's terminal act on"},
      {"►Go", 20, "", "'►' (U+25BA) would be written as the control byte 0x10, which the board and the caller's terminal act on"},
      {"←", 20, "", "'←' (U+2190) would be written as the control byte 0x1B, which the board and the caller's terminal act on"},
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
  ConfigFile::Reading reading;
  CommandLine::Options options;
};

// Needs a live ScratchFolder, since the file is written under a relative name in the current
// folder. Each call replaces the text of the one before. The reasons in these tests start with
// "config:" because that is the name handed to Read. The names in overridden are long option
// names, without dashes.
ConfigRead ReadConfig(const std::string& text, std::vector<std::string_view> overridden = {}) {
  WriteBytes("config", text);
  // A new record for each call keeps the settings of one row from passing for those of the next.
  ConfigRead read;
  read.reading = ConfigFile::Read("config", read.options, overridden);
  return read;
}

// HOME for one test.
class HomeFolder {
 public:
  explicit HomeFolder(const std::string& home) {
    // The text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes.
    if (const char* value = std::getenv("HOME")) saved_ = value;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    // A HOME that was not set is removed again and not left behind as an empty string; the two can
    // mean different things to the code under test.
    if (saved_) ::setenv("HOME", saved_->c_str(), 1);
    else ::unsetenv("HOME");
  }

 private:
  // Has no value when HOME was not set at all, which is not the same as a HOME set to an empty
  // string.
  std::optional<std::string> saved_;
};

TEST(ConfigFile, TakesKeysCommentsAndBlankLines) {
  ScratchFolder work;
  std::filesystem::create_directory("display");
  const ConfigRead read = ReadConfig(
      "# the board's names\n"
      "\n"
      "bbs-name = \"The Night Owl #1\"  # a blank and # begin a comment, but not in quotes\n"
      "   sysop=Ann   \r\n"
      "\t# a comment after blanks\n"
      "directory =display\n"
      "true-year = yes\n");
  ASSERT_EQ(read.reading.problem, "");
  EXPECT_EQ(read.reading.warning, "");
  EXPECT_EQ(read.options.bbsNameField, std::string(7, ' ') + "The Night Owl #1" + std::string(7, ' '));
  EXPECT_EQ(read.options.sysopNameField, std::string(8, ' ') + "Ann" + std::string(9, ' '));
  EXPECT_EQ(read.options.directory, "display");
  EXPECT_TRUE(read.options.trueYear);
}

// A flag's key says yes or no, and nothing else.
TEST(ConfigFile, AFlagSaysYesOrNo) {
  ScratchFolder work;
  const std::vector<std::pair<std::string, bool>> taken = {
      {"true-year = yes\n", true}, {"true-year=\"yes\"\n", true}, {"true-year = no\n", false},
      {"true-year = yes\ntrue-year = no\n", false},  // the last line wins, as for every key
  };
  for (const auto& [text, trueYear] : taken) {
    const ConfigRead read = ReadConfig(text);
    EXPECT_EQ(read.reading.problem, "") << text;
    EXPECT_EQ(read.options.trueYear, trueYear) << text;
  }
  // The answer has to match exactly: a capital letter, a 1 or an empty value is refused and never
  // taken as a no.
  for (const char* value : {"", "Yes", "1", "true", "maybe"}) {
    const std::string problem = "config:1: true-year: '" + std::string(value) + "' is no answer: say yes or no";
    EXPECT_EQ(ReadConfig("true-year = " + std::string(value) + "\n").reading.problem, problem) << value;
    // The same reason is due when the command line already gave the flag: a wrong answer can be
    // told from the text alone, so it is not passed over.
    EXPECT_EQ(ReadConfig("true-year = " + std::string(value) + "\n", {"true-year"}).reading.problem, problem) << value;
  }
  const ConfigRead overridden = ReadConfig("true-year = yes\n", {"true-year"});
  EXPECT_EQ(overridden.reading.problem, "");
  // The yes in the file is read and found valid but not stored, so the flag keeps its starting
  // value.
  EXPECT_FALSE(overridden.options.trueYear);
}

// One config line and the setting it makes. The field that is not expected stays empty, and a row
// with neither is one that must be refused.
struct ValueCase {
  std::string line;
  std::optional<std::string> bbsName;  // the text centred in the field
  std::optional<std::string> directory;
};

TEST(ConfigFile, ValuesLoseTheirQuotesAndTildeIsHome) {
  ScratchFolder work;
  const HomeFolder home(work.path.string());
  std::filesystem::create_directory("bbs");
  const std::string here = work.path.string();
  const std::vector<ValueCase> cases = {
      {"bbs-name = \"Night Owl\"", "Night Owl", {}},
      {"bbs-name=\"  Owl  \"", "  Owl  ", {}},                    // the blanks inside stay
      {"bbs-name = 'Night Owl'", "Night Owl", {}},              // single quotes as double
      {"bbs-name = 'Ann \"Owl\"'", "Ann \"Owl\"", {}},
      {"bbs-name = \"Ann's\"", "Ann's", {}},
      {"bbs-name = Night Owl   # the board's name", "Night Owl", {}},  // a comment after a blank
      {"bbs-name = Night Owl\t; the board's name", "Night Owl", {}},
      {"bbs-name = \"Night Owl\"  # quoted", "Night Owl", {}},
      {"bbs-name = 'Night # Owl'", "Night # Owl", {}},           // inside quotes no comment
      {"bbs-name = Night#Owl;BBS", "Night#Owl;BBS", {}},          // no blank before: text
      {"bbs-name = # nothing", "", {}},
      {"bbs-name = Ann's \"Owl\" BBS", "Ann's \"Owl\" BBS", {}},
      {"bbs-name = \"\"", "", {}},
      {"directory = ~/bbs", {}, here + "/bbs"},
      {"directory = \"~/bbs\"", {}, here + "/bbs"},
      {"directory = ~", {}, here},
      {"directory = " + here + "/bbs/~", {}, {}},  // only at the start: refused below
  };
  for (const ValueCase& c : cases) {
    const ConfigRead read = ReadConfig(c.line + "\n");
    if (!c.bbsName && !c.directory) {
      EXPECT_EQ(read.reading.problem, "config:1: directory: '" + here + "/bbs/~': No such file or directory");
      continue;
    }
    ASSERT_EQ(read.reading.problem, "") << c.line;
    if (c.bbsName) {
      EXPECT_EQ(read.options.bbsNameField, BoardNames::CentredField(*c.bbsName, 30).bytes) << c.line;
    }
    EXPECT_EQ(read.options.directory, c.directory) << c.line;
  }
}

// What an option gives is only checked in the file, as far as its text
// alone tells: a folder that is not there does not stop the run.
TEST(ConfigFile, AValueAnOptionOverridesIsCheckedForItsSyntaxOnly) {
  ScratchFolder work;
  ConfigRead read = ReadConfig("directory = /nope\nsysop = Bea\n", {"directory", "sysop"});
  EXPECT_EQ(read.reading.problem, "");
  EXPECT_FALSE(read.options.directory || read.options.sysopNameField);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"directory =\n", "config:1: directory: an empty name is no folder"},
      {"directory = /tmp\0/x\n"s, "config:1: directory: '/tmp'$'\\000''/x' holds a NUL byte, which no name can"},
      {"sysop = Ann!\n", "config:1: sysop: '!' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"sysops = Ann\n", "config:1: unknown key 'sysops'"},
  };
  for (const auto& [text, problem] : refused) EXPECT_EQ(ReadConfig(text, {"directory", "sysop"}).reading.problem, problem);
  // Not given on the command line: looked at whole.
  EXPECT_EQ(ReadConfig("directory = /nope\n", {"sysop"}).reading.problem,
            "config:1: directory: '/nope': No such file or directory");
}

TEST(ConfigFile, NamesTheFileAndTheLineOfAWrongSetting) {
  ScratchFolder work;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"sysop = Ann\n\ncolour = red\n", "config:3: unknown key 'colour'"},
      {"# names\nbbs-name\n", "config:2: not a \"key = value\" line"},
      {"sysop = " + std::string(21, 'S') + "\n", "config:1: sysop: '" + std::string(21, 'S') + "' is 21 characters long; at most 20 fit"},
      {"\nbbs-name = A|B\n", "config:2: bbs-name: '|' cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file"},
      {"directory = /nonexistent/folder\n", "config:1: directory: '/nonexistent/folder': No such file or directory"},
      {"show = yes\n", "config:1: unknown key 'show'"},     // only the settings of a run
      {"help = 1\n", "config:1: unknown key 'help'"},
      {"Sysop = Ann\n", "config:1: unknown key 'Sysop'"},
      {"\x1b]52;c;aGk\a = 1\n", "config:1: unknown key $'\\033'']52;c;aGk'$'\\a'"},
      {"directory = /no\x1b[6n\n", "config:1: directory: '/no'$'\\033''[6n': No such file or directory"},
      {"bbs-name = \"Unclosed\n", "config:1: bbs-name: the quote \" is left open"},
      {"sysop = Ann\nsysop = 'Ann\n", "config:2: sysop: the quote ' is left open"},
      {"bbs-name = \"Night\" Owl\n", "config:1: bbs-name: text after the closing quote: 'Owl'"},
      {"bbs-name = 'Night'Owl # x\n", "config:1: bbs-name: text after the closing quote: 'Owl # x'"},
  };
  for (const auto& [text, problem] : cases) EXPECT_EQ(ReadConfig(text).reading.problem, problem) << text;
  WriteBytes("bad\x1bname", "sysop\n");
  CommandLine::Options options;
  EXPECT_EQ(ConfigFile::Read("bad\x1bname", options).problem, "'bad'$'\\033''name':1: not a \"key = value\" line");
}

TEST(ConfigFile, AMissingFileSetsNothingAnUnreadableOneIsAnError) {
  ScratchFolder work;
  CommandLine::Options options;
  // A missing file is the normal case of a user who never wrote one, so it gives no problem. The
  // same holds when the folder around it is missing.
  EXPECT_EQ(ConfigFile::Read("absent", options).problem, "");
  EXPECT_EQ(ConfigFile::Read("absent/config", options).problem, "");
  EXPECT_FALSE(options.bbsNameField || options.sysopNameField || options.directory);

  std::filesystem::create_directory("folder");
  EXPECT_EQ(ConfigFile::Read("folder", options).problem, "folder: Is a directory");
  // Root may read a file whatever its permission bits say, so this part can be checked only as
  // another user.
  if (::geteuid() != 0) {
    WriteBytes("locked", "sysop = Ann\n");
    std::filesystem::permissions("locked", std::filesystem::perms::none);
    EXPECT_EQ(ConfigFile::Read("locked", options).problem, "locked: Permission denied");
  }
}

// Only a regular file of at most 64 KiB is read; a named pipe nobody
// writes to and a link to an endless device are refused at once.
TEST(ConfigFile, OnlyARegularFileOfAtMost64KiB) {
  ScratchFolder work;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::filesystem::create_symlink("/dev/zero", "zero");
  std::string full(WholeFile::ConfigFileLimit - 12, '#');
  full = "sysop = Ann\n" + full.substr(0, WholeFile::ConfigFileLimit - 12);
  ASSERT_EQ(full.size(), WholeFile::ConfigFileLimit);
  WriteBytes("full", full);
  WriteBytes("over", full + "\n");
  std::filesystem::create_symlink("full", "link-to-full");

  CommandLine::Options options;
  EXPECT_EQ(ConfigFile::Read("fifo", options).problem, "fifo: not a regular file");
  EXPECT_EQ(ConfigFile::Read("zero", options).problem, "zero: not a regular file");
  EXPECT_EQ(ConfigFile::Read("/dev/null", options).problem, "/dev/null: not a regular file");
  EXPECT_EQ(ConfigFile::Read("over", options).problem, "over: larger than 64 KiB, which no config file needs");
  EXPECT_FALSE(options.sysopNameField);
  EXPECT_EQ(ConfigFile::Read("full", options).problem, "");
  EXPECT_EQ(ConfigFile::Read("link-to-full", options).problem, "");
  EXPECT_TRUE(options.sysopNameField);
}

TEST(ConfigFile, LivesUnderXdgConfigHomeOrTheHomeFolder) {
  // Returns a copy, because the text getenv points to may change with the setenv calls below. No
  // value means the variable was not set.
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
  // An empty variable counts as one not set, so the path falls back to .config in the home folder.
  EXPECT_EQ(ConfigFile::Path(), "/home/ann/.config/vantrel/config");
  ::setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(ConfigFile::Path(), "/home/ann/.config/vantrel/config");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigFile::Path(), "/home/ann/.config/vantrel/config");
  ::unsetenv("HOME");
  // With neither variable there is no place to look, and the path is empty; no folder is made up.
  EXPECT_EQ(ConfigFile::Path(), "");

  // Both variables have just been removed, so one that was not set before needs no further step.
  // The checks above are EXPECTs, which go on after a failure, so these lines are still reached.
  if (xdg) ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
