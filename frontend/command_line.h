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

// EX_USAGE: a wrong command line. No run-time error stop uses it.
inline constexpr int UsageExitCode = 64;

struct Options {
  bool help = false;
  bool version = false;
  bool show = false;
  std::optional<std::string> bbsNameField;   // finished code page 437 field
  std::optional<std::string> sysopNameField;
  std::optional<std::string> directory;
  std::vector<std::string> operands;         // the FILEs of --show
  // --batch and the answers it takes instead of the form's questions.
  bool batch = false;
  std::optional<char> screen;                // "2" … "9" or N
  std::optional<char> colour;                // "0" … "5"
  bool clear = false;
  std::optional<::WriteMode> mode;           // Overwrite or Append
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
};

// Reads argv[1…] into the record. Values are checked as they are taken, so
// a refused one is a problem here, before anything is touched.
Parsed Parse(int argc, char* const argv[]);
Parsed Parse(const std::vector<std::string>& arguments);  // argv[1…] only

// The same row's value taken from somewhere else (the config file).
const OptionSpec* FindConfigKey(std::string_view key);

}  // namespace CommandLine
