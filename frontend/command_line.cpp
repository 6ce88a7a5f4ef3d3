#include "frontend/command_line.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "frontend/board_names.h"
#include "frontend/screen_names.h"
#include "platform/shown_text.h"
#include "screenfile/screen_texts.h"
#include "vantrel_version.h"

namespace CommandLine {
namespace {

// An option without a value: it sets its flag. The config file, where a
// flag's key says yes or no, gives "no" to clear it.
template <bool Options::*flag>
std::string TakeFlag(Options& options, std::string_view value) {
  // On the command line a flag arrives with an empty value, which is not "no" and so sets it.
  options.*flag = value != "no";
  return {};
}

// A name, kept as the field of the screen files it is centred in.
template <std::optional<std::string> Options::*field, std::size_t width>
std::string TakeName(Options& options, std::string_view value) {
  // The width is part of the function's type, so each name row gets a function of its own that
  // fits the table's plain pointer. A refused name leaves the field as it was.
  BoardNames::Field name = BoardNames::CentredField(value, width);
  if (name.problem.empty()) options.*field = std::move(name.bytes);
  return name.problem;
}

// Checked here rather than at the change of directory, so that a wrong
// folder is refused before the terminal is taken.
// The check a folder's name gets without looking at the folder: what an
// option overrides is only read, never used.
std::string DirectorySyntax(std::string_view value) {
  if (value.empty()) return "an empty name is no folder";
  if (value.find('\0') != std::string_view::npos) return ShownText::Quoted(value) + " holds a NUL byte, which no name can";
  return {};
}

std::string TakeDirectory(Options& options, std::string_view value) {
  if (std::string problem = DirectorySyntax(value); !problem.empty()) return problem;
  const std::string path(value);
  struct stat status {};
  // stat follows symbolic links, so a link to a folder passes as a folder.
  if (::stat(path.c_str(), &status) != 0) return ShownText::Quoted(path) + ": " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return ShownText::Quoted(path) + " is not a folder";
  // Set only after every check, so a refused value leaves an earlier folder in place. When the
  // option is repeated, the last one wins.
  options.directory = path;
  return {};
}

std::string TakeOutput(Options& options, std::string_view value) {
  if (value.empty()) return "needs a file name, or - for standard output";
  options.output = std::string(value);
  return {};
}

template <std::optional<char> Options::*screen = &Options::screen>
std::string TakeScreen(Options& options, std::string_view value) {
  const std::optional<char> key = ScreenNames::KeyOf(value);
  if (!key) return ShownText::Quoted(value) + " is no screen: " + std::string(ScreenNames::Choices);
  options.*screen = *key;
  return {};
}

std::string TakeColour(Options& options, std::string_view value) {
  if (value.size() != 1 || value[0] < '0' || value[0] > '5') return ShownText::Quoted(value) + " is no colour: say 0 to 5";
  // The digit stays a character: "3" is stored as '3', not as the number 3.
  options.colour = value[0];
  return {};
}

std::string TakeMode(Options& options, std::string_view value) {
  options.mode.reset();
  options.replace = false;
  if (value == "overwrite") options.mode = WriteMode::Overwrite;
  else if (value == "append") options.mode = WriteMode::Append;
  else if (value == "replace") options.replace = true;
  else return ShownText::Quoted(value) + " is no mode: say overwrite, append or replace";
  return {};
}

std::string TakeEncoding(Options& options, std::string_view value) {
  if (value == "utf-8" || value == "UTF-8") options.cp437 = false;
  else if (value == "cp437" || value == "CP437") options.cp437 = true;
  else return ShownText::Quoted(value) + " is no encoding: say utf-8 or cp437";
  return {};
}

// clang-format off
constexpr std::array<OptionSpec, 22> Options_ = {{
  {"directory", 'C',  "DIR",  "write the three screen files into DIR", true, TakeDirectory},
  {"bbs-name",  '\0', "TEXT", "the BBS name in the first header box, at most 30", true,
   TakeName<&Options::bbsNameField, BbsNameWidth>},
  {"sysop",     '\0', "TEXT", "the SysOp name, at most 20", true, TakeName<&Options::sysopNameField, SysopNameWidth>},
  {"show",      '\0', nullptr, "show each FILE or screen NAME (5, N) as callers see it", false,
   TakeFlag<&Options::show>},
  {"render",    '\0', nullptr, "write a PNG picture of each FILE or NAME, as FILE.png", false, TakeFlag<&Options::render>},
  {"output",    'o',  "OUT.png", "with --render: the picture; - is standard output", false, TakeOutput},
  {"edit",      '\0', "2-9|N", "edit the newest text of a screen in the form", false, TakeScreen<&Options::edit>},
  {"text",      '\0', "2-9|N", "print the newest text of a screen as UTF-8 lines", false, TakeScreen<&Options::text>},
  {"verbose",   '\0', nullptr, "with --text: first its --colour and --clear", false,
   TakeFlag<&Options::verbose>},
  {"list",      '\0', nullptr, "list the screens of the folder", false, TakeFlag<&Options::list>},
  {"batch",     '\0', nullptr, "no form: the lines come from standard input", false, TakeFlag<&Options::batch>},
  {"screen",    '\0', "2-9|N", "with --batch: WELCOME2 to WELCOME9, or N for SFNWSLTR", false, TakeScreen},
  {"colour",    '\0', "0-5",  "with --batch: the text colour of .CLR and .RIP (0)", false, TakeColour},
  {"clear",     '\0', nullptr, "with --batch: start each file by clearing the screen", false, TakeFlag<&Options::clear>},
  {"no-clear",  '\0', nullptr, "with --batch: no clear-screen byte", false,
   TakeFlag<&Options::noClear>},
  {"mode",      '\0', "overwrite|append|replace", "with --batch: when the screen exists", false, TakeMode},
  {"wrap",      '\0', nullptr, "with --batch: break lines longer than 64 at a blank", false, TakeFlag<&Options::wrap>},
  {"encoding",  '\0', "utf-8|cp437", "with --batch: the input's encoding", false, TakeEncoding},
  {"translit",  '\0', nullptr, "with --batch: the nearest for what CP437 lacks", false,
   TakeFlag<&Options::translit>},
  {"true-year", '\0', nullptr, "the date stamp's year as its last two digits, not !!", true,
   TakeFlag<&Options::trueYear>},
  {"help",      'h',  nullptr, "show this help and exit", false, TakeFlag<&Options::help>},
  {"version",   'V',  nullptr, "show the version and exit", false, TakeFlag<&Options::version>},
}};
// clang-format on

// Other spellings of a row, taken and listed with it.
struct Alias {
  const char* longName;
  // Has to name an existing row: Parse dereferences what FindLong returns for it without a test.
  const char* of;  // the row's longName
};
constexpr std::array<Alias, 1> Aliases = {{{"color", "colour"}}};


// getopt_long reports every long option as this plus its row, so a value
// given to an option that takes none can be told from an unknown option.
constexpr int LongBase = 256;

std::string Spelling(const OptionSpec& entry) { return std::string("--") + entry.longName; }

// Rows without a short option hold '\0', so they are passed over explicitly; a code of 0 would
// otherwise match the first of them.
const OptionSpec* FindShort(int shortName) {
  for (const OptionSpec& entry : Options_)
    if (entry.shortName != '\0' && entry.shortName == shortName) return &entry;
  return nullptr;
}

// Undoes the numbering that Parse gives: 267 is 256 + 11, the row of "colour", while 'C' (67) lies
// below LongBase and is looked up as a short option. Null when no row has the code.
const OptionSpec* FromCode(int code) {
  if (code >= LongBase && code < LongBase + static_cast<int>(Options_.size()))
    return &Options_[static_cast<std::size_t>(code - LongBase)];
  return FindShort(code);
}

std::string ShortOf(int code) { return ShownText::Quoted(std::string("-") + static_cast<char>(code)); }

// Works by pointer distance, so the entry must be the element in Options_ itself and not a copy of
// it.
int RowOf(const OptionSpec& entry) { return static_cast<int>(&entry - Options_.data()); }

const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& entry : Options_)
    if (name == entry.longName) return &entry;
  return nullptr;
}

// "--colour, --color" for the --help text.
std::string Spellings(const OptionSpec& entry) {
  std::string text = Spelling(entry);
  for (const Alias& alias : Aliases)
    if (std::string_view(alias.of) == entry.longName) text += std::string(", --") + alias.longName;
  return text;
}

// The rows a long option's beginning could stand for, by their names in
// table order: more than one makes it ambiguous, none unknown.
std::vector<const OptionSpec*> RowsBeginningWith(std::string_view given) {
  std::vector<const OptionSpec*> rows;
  const auto add = [&](std::string_view name, const OptionSpec* row) {
    // A row is added once however many of its names match. "--colo" begins both "colour" and
    // "color", but they are one row and so not ambiguous; "--c" finds the rows "colour" and
    // "clear", which is.
    if (name.starts_with(given) && std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  };
  for (const OptionSpec& entry : Options_) add(entry.longName, &entry);
  for (const Alias& alias : Aliases) add(alias.longName, FindLong(alias.of));
  return rows;
}

// As getopt_long's own messages word them, with the name quoted as every
// outside text is.
std::string UnknownLong(std::string given) {
  // Cuts off a value given with "=", so that only the name is compared and quoted; without "="
  // find gives npos and the whole word stays.
  given = given.substr(0, given.find('='));
  // A bare "--" leaves an empty beginning, which every name starts with, so at least one more
  // character is asked for.
  const std::vector<const OptionSpec*> rows =
      given.size() > 2 && given.starts_with("--") ? RowsBeginningWith(std::string_view(given).substr(2)) : std::vector<const OptionSpec*>{};
  if (rows.size() < 2) return "unknown option " + ShownText::Quoted(given);
  std::string problem = "option " + ShownText::Quoted(given) + " is ambiguous; possibilities:";
  for (const OptionSpec* row : rows) problem += " '" + Spelling(*row) + "'";
  return problem;
}

// The long option that a word given stands for, spelt in full as the user
// chose it ("--color" for "--colo"): the name it is, or else the first of
// its code that it begins.
std::string LongSpelling(const std::vector<option>& longOptions, int code, std::string_view word) {
  // The dashes and any "=value" go first, since the names in longOptions have neither.
  word.remove_prefix(std::min<std::size_t>(word.starts_with("--") ? 2 : 0, word.size()));
  word = word.substr(0, word.find('='));
  const char* found = nullptr;
  for (const option& entry : longOptions) {
    // The closing entry has a null name, which must not reach the comparisons below.
    if (entry.name == nullptr || entry.val != code) continue;
    if (word == entry.name) return std::string("--") + entry.name;
    // The first match is only remembered, because a later entry may still be the exact name. Rows
    // come before aliases in longOptions, so "--colo" gives "--colour" and "--color" gives itself.
    if (found == nullptr && std::string_view(entry.name).starts_with(word)) found = entry.name;
  }
  // The fallback dereferences FromCode's result, so the code must be one that belongs to a row.
  return found != nullptr ? std::string("--") + found : Spelling(*FromCode(code));
}

}  // namespace

// The span looks at a constant array of static lifetime, so callers may keep it and pointers to
// its rows.
std::span<const OptionSpec> Table() { return Options_; }

std::string VersionText() { return std::string("vantrel ") + VANTREL_VERSION + "\n"; }

std::string UsageText() {
  std::string text =
      "Usage: vantrel [OPTION]...\n"
      "       vantrel --batch --screen=2-9|N [OPTION]... < LINES\n"
      "       vantrel --edit=2-9|N [OPTION]...\n"
      "       vantrel --text=2-9|N | --list | --show FILE|NAME...\n"
      "       vantrel --render FILE|NAME... [-o OUT.png]\n"
      "Compose a welcome or newsletter screen of a bulletin board in a full-screen\n"
      "form and write it as NAME.BBS, NAME.CLR and NAME.RIP. With --batch, the\n"
      "same files come from up to 15 lines of UTF-8 on standard input, no terminal\n"
      "needed; --mode must say what to do when the screen exists (replace: its\n"
      "newest screen, as an edit's save, its colour and clear choice kept unless\n"
      "--colour, --clear or --no-clear say otherwise). --edit opens an\n"
      "existing screen's newest text to be changed and saved over all three files.\n"
      "--show writes each screen file to standard output as UTF-8 text with\n"
      "colours (a .RIP as a picture where the terminal can show one, else in\n"
      "character cells); --render writes the picture as FILE.png, or OUT.png.\n"
      "\n";
  for (const OptionSpec& entry : Options_) {
    std::string left = entry.shortName != '\0' ? std::string("  -") + entry.shortName + ", " : "      ";
    left += Spellings(entry);
    if (entry.valueName != nullptr) left += std::string("=") + entry.valueName;
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    text += left + entry.help + "\n";
  }
  text +=
      "\n"
      "directory, bbs-name, sysop and true-year (yes or no) may also stand as\n"
      "\"key = value\" lines in $XDG_CONFIG_HOME/vantrel/config\n"
      "(~/.config/vantrel/config), a value in double quotes or not, ~/ at the\n"
      "start of directory for $HOME; an option given here wins over the file.\n"
      "\n"
      "Exit status: 0 done; 1 no terminal, or standard output failed; 64 a wrong\n"
      "command line or batch input; 65 a .BBS that --edit, --text or\n"
      "--mode=replace cannot read back; 66 a FILE or screen file that cannot be\n"
      "read; 71 no /dev/null for a closed standard descriptor; 73 a picture or a\n"
      "replaced screen that cannot be written; 78 a wrong config file; 128 + N the\n"
      "signal N; 255 Ctrl-C; other codes are run-time errors (see vantrel(1)).\n";
  return text;
}

Parsed Parse(int argc, char* const argv[]) {
  Parsed parsed;
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' comes back for a missing value
  for (std::size_t i = 0; i < Options_.size(); ++i) {
    const OptionSpec& entry = Options_[i];
    longOptions.push_back({entry.longName, entry.valueName ? required_argument : no_argument, nullptr,
                           LongBase + static_cast<int>(i)});
    if (entry.shortName != '\0') {
      shortOptions += entry.shortName;
      if (entry.valueName) shortOptions += ':';
    }
  }
  for (const Alias& alias : Aliases) {
    const OptionSpec& entry = *FindLong(alias.of);
    longOptions.push_back(
        {alias.longName, entry.valueName ? required_argument : no_argument, nullptr, LongBase + RowOf(entry)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;  // the messages are ours, one line each
  optind = 0;  // a fresh scan, as GNU getopt starts one at 0
  for (;;) {
    const int code = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == '?') {
      if (optopt >= LongBase) {
        parsed.problem = "option '" + LongSpelling(longOptions, optopt, argv[optind - 1]) + "' takes no value";
      } else if (optopt != 0) {
        parsed.problem = "unknown option " + ShortOf(optopt);
      } else {
        parsed.problem = UnknownLong(argv[optind - 1]);
      }
      return parsed;
    }
    if (code == ':') {
      const std::string name =
          optopt >= LongBase ? "'" + LongSpelling(longOptions, optopt, argv[optind - 1]) + "'" : ShortOf(optopt);
      parsed.problem = "option " + name + " needs a value";
      return parsed;
    }
    const OptionSpec* entry = FromCode(code);
    if (std::string problem = entry->take(parsed.options, optarg ? optarg : ""); !problem.empty()) {
      parsed.problem = Spelling(*entry) + ": " + problem;
      return parsed;
    }
    parsed.given.push_back(entry->longName);
  }
  for (int i = optind; i < argc; ++i) parsed.options.operands.emplace_back(argv[i]);
  if (parsed.options.help || parsed.options.version) return parsed;
  const Options& o = parsed.options;
  // Each of these is a run of its own.
  std::vector<std::string> actions;
  for (auto [given, name] : {std::pair{o.batch, "--batch"}, {o.show, "--show"}, {o.render, "--render"},
                             {o.edit.has_value(), "--edit"}, {o.text.has_value(), "--text"}, {o.list, "--list"}})
    if (given) actions.emplace_back(name);
  if (actions.size() > 1) {
    parsed.problem = actions[0] + " and " + actions[1] + " cannot go together";
  } else if (!o.batch && (o.screen || o.colour || o.clear || o.noClear || o.mode || o.replace || o.wrap || o.cp437 ||
                          o.translit || std::find(parsed.given.begin(), parsed.given.end(), "encoding") != parsed.given.end())) {
    parsed.problem = "--screen, --colour, --clear, --no-clear, --mode, --wrap, --encoding and --translit go with --batch";
  } else if (o.clear && o.noClear) {
    parsed.problem = "--clear and --no-clear cannot go together";
  } else if (o.cp437 && o.translit) {
    parsed.problem = "--translit goes with UTF-8 input: code page 437 input has only its own characters";
  } else if (o.verbose && !o.text) {
    parsed.problem = "--verbose goes with --text";
  } else if (o.output && !o.render) {
    parsed.problem = "-o goes with --render";
  } else if (o.output && o.operands.size() > 1) {
    parsed.problem = "-o names the picture of one FILE";
  } else if (o.batch && !o.screen) {
    parsed.problem = "--batch needs --screen";
  } else if (!o.show && !o.render && !o.operands.empty()) {
    parsed.problem = "unexpected argument " + ShownText::Quoted(o.operands.front());
  } else if ((o.show || o.render) && o.operands.empty()) {
    parsed.problem = o.show ? "--show needs at least one FILE" : "--render needs a FILE";
  }
  return parsed;
}

Parsed Parse(const std::vector<std::string>& arguments) {
  // getopt wants pointers to writable characters, so the words are copied. The copies must stay
  // unchanged while argv points into them; the result does not depend on them, as operands are
  // copied and given refers to the table's literals.
  std::vector<std::string> copies = arguments;
  // Scanning starts at argv[1], so a program name has to fill the first place.
  copies.insert(copies.begin(), "vantrel");
  std::vector<char*> argv;
  for (std::string& s : copies) argv.push_back(s.data());
  // The null pointer ends argv but is not counted in argc, which comes from copies.
  argv.push_back(nullptr);
  return Parse(static_cast<int>(copies.size()), argv.data());
}

std::string CheckWithoutTaking(const OptionSpec& entry, std::string_view value) {
  // The folder's row is the one whose function looks at the system, so it is singled out. Any new
  // row that does so needs a branch here too; the others run in full on a scratch record that is
  // thrown away.
  if (entry.take == TakeDirectory) return DirectorySyntax(value);
  Options scratch;
  return entry.take(scratch, value);
}

// An option that exists but is not marked for the config file gives null, just as an unknown word
// does. Aliases are not looked at.
const OptionSpec* FindConfigKey(std::string_view key) {
  for (const OptionSpec& entry : Options_)
    if (entry.inConfigFile && key == entry.longName) return &entry;
  return nullptr;
}

}  // namespace CommandLine
