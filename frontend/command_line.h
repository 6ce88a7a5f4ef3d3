// The command line: one table of options, read with getopt_long into one
// Options record. Every option is a row of the table, which also gives the
// --help text and the keys the config file may hold, so an option added
// there is parsed, checked and documented in one place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/program_driver.h"

namespace CommandLine {

struct Options {
  bool help = false;
  bool version = false;
  bool show = false;
  bool render = false;
  std::optional<std::string> output;         // -o of --render; "-" for standard output
  std::optional<std::string> bbsNameField;   // finished code page 437 field
  std::optional<std::string> sysopNameField;
  std::optional<std::string> directory;
  std::vector<std::string> operands;         // the FILEs of --show or --render
  // --batch and the answers it takes instead of the form's questions.
  bool batch = false;
  std::optional<char> screen;                // "2" … "9" or N
  std::optional<char> colour;                // "0" … "5"
  bool clear = false;
  bool noClear = false;                      // --no-clear: N to the clear-screen question
  std::optional<::WriteMode> mode;           // Overwrite or Append
  bool replace = false;                      // --mode=replace: the newest screen replaced
  bool wrap = false;                         // break long lines instead of refusing them
  bool cp437 = false;                        // --encoding=cp437: the input is code page 437
  bool translit = false;                     // the nearest code page 437 character for one it lacks
  // --edit and --text: the screen, "2" … "9" or N; --list.
  std::optional<char> edit;
  std::optional<char> text;
  bool verbose = false;                      // --text: the colour and clear choice first
  bool list = false;
  bool trueYear = false;                     // the date stamp's year as its last two digits
};

struct OptionSpec {
  const char* longName;
  char shortName;         // '\0' when it has none
  const char* valueName;  // nullptr when it takes no value
  const char* help;       // one line of the --help text
  bool inConfigFile;      // also a key of the config file, spelt as longName
  // Takes the value (empty for an option without one) into the record: an
  // empty result, or why the value is refused.
  std::string (*take)(Options& options, std::string_view value);
};

std::span<const OptionSpec> Table();

// The first line is "vantrel" and the version from project().
std::string VersionText();
std::string UsageText();

struct Parsed {
  Options options;
  std::string problem;  // empty when the command line is sound
  std::vector<std::string_view> given;  // the longName of every option given
};

// Reads argv[1…] into the record. Values are checked as they are taken, so
// a refused one is a problem here, before anything is touched.
Parsed Parse(int argc, char* const argv[]);
Parsed Parse(const std::vector<std::string>& arguments);  // argv[1…] only

// The same row's value taken from somewhere else (the config file).
const OptionSpec* FindConfigKey(std::string_view key);

// The checks of a value that an option given overrides: all that the text
// alone can tell (a name is checked whole), but nothing that would look
// at the system, such as whether a folder exists. Empty, or why not.
std::string CheckWithoutTaking(const OptionSpec& entry, std::string_view value);

}  // namespace CommandLine
