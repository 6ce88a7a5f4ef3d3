#include "frontend/start_up.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/config_file.h"
#include "frontend/screen_listing.h"
#include "platform/exit_codes.h"
#include "platform/shown_text.h"
#include "platform/standard_output.h"
#include "platform/text_file.h"
#include "screenfile/date_stamper.h"

namespace StartUp {
namespace {

// Why the program goes no further; said on standard error.
struct Refusal {
  int exitCode;
  std::string problem;
  bool pointAtHelp = false;
};
using Check = std::optional<Refusal>;

Start Refused(const Refusal& refusal) {
  std::fprintf(stderr, "vantrel: %s\n", refusal.problem.c_str());
  if (refusal.pointAtHelp) std::fputs("Try 'vantrel --help'.\n", stderr);
  Start ended;
  ended.ended = refusal.exitCode;
  return ended;
}

Start Answered(const std::string& text) {
  StandardOutput::Put(text);
  Start ended;
  ended.ended = StandardOutput::Finish();
  return ended;
}

Mode ModeOf(const CommandLine::Options& options) {
  if (options.show) return Mode::Show;
  if (options.render) return Mode::Render;
  if (options.batch) return options.replace ? Mode::Replace : Mode::Batch;
  if (options.edit) return Mode::Edit;
  if (options.text) return Mode::Text;
  if (options.list) return Mode::List;
  return Mode::Form;
}

// The command line's own values win; the file fills in the rest.
void FillFrom(const CommandLine::Options& file, CommandLine::Options& options) {
  if (!options.bbsNameField) options.bbsNameField = file.bbsNameField;
  if (!options.sysopNameField) options.sysopNameField = file.sysopNameField;
  if (!options.directory) options.directory = file.directory;
  if (!options.trueYear) options.trueYear = file.trueYear;
}

// The messages name the files as the user finds them: in this folder.
Check ChangeDirectory(const std::string& directory, int exitCode) {
  if (::chdir(directory.c_str()) != 0)
    return Refusal{exitCode, ShownText::Quoted(directory) + ": " + std::strerror(errno), exitCode == ExitCode::Usage};
  TextFile::SetShownFolder(directory);
  return std::nullopt;
}

// given: the options the command line gave, whose values in the file are
// checked for their form only.
Check ReadConfigFile(const std::vector<std::string_view>& given, CommandLine::Options& file) {
  if (const std::string path = ConfigFile::Path(); !path.empty()) {
    const ConfigFile::Reading reading = ConfigFile::Read(path, file, given);
    if (!reading.problem.empty()) return Refusal{ExitCode::Config, reading.problem};
    if (!reading.warning.empty()) std::fprintf(stderr, "vantrel: %s\n", reading.warning.c_str());
  }
  return std::nullopt;
}

// The FILEs are named as from where the program runs, or from -C DIR; a
// screen's NAME stands for its files where the screens are written: -C
// DIR, else the config file's folder.
// A FILE alone that is not here may be in the board's folder: the message
// says where it looked, and how to name it.
Check ResolveShownFiles(const CommandLine::Parsed& parsed, Start& start) {
  const CommandLine::Options& options = parsed.options;
  if (options.directory) {
    if (Check refused = ChangeDirectory(*options.directory, ExitCode::Usage)) return refused;
  }
  std::string folder;
  ScreenListing::Looked looked;
  looked.here = options.directory.value_or("");
  looked.command = options.show ? "--show" : "--render";
  const auto any = [&](bool (*test)(const std::string&)) {
    return std::any_of(options.operands.begin(), options.operands.end(), test);
  };
  const bool names = any(ScreenListing::IsScreenName), missing = any(ScreenListing::IsMissingHere);
  if (!options.directory && (names || missing)) {
    CommandLine::Options file;
    if (Check refused = ReadConfigFile(parsed.given, file)) return refused;
    if (names) folder = file.directory.value_or("");
    if (missing) looked.board = file.directory.value_or("");
  }
  ScreenListing::Operands shown = ScreenListing::ShowOperands(options.operands, folder, looked);
  if (!shown.problem.empty()) return Refusal{TextFile::AccessDenied, shown.problem};
  // A screen's NAME stands for up to three files, and one picture cannot
  // hold them all: each would be drawn over the one before.
  if (options.output && shown.files.size() > 1)
    return Refusal{ExitCode::Usage,
                   "-o names the picture of one FILE; " + ShownText::Quoted(options.operands.front()) + " stands for " +
                       std::to_string(shown.files.size()) + " files",
                   true};
  start.files = std::move(shown.files);
  start.pictures = std::move(shown.pictures);
  start.missing = std::move(shown.missing);
  return std::nullopt;
}

// The board's names, folder and year, from the command line and the file.
Check SettleBoard(const CommandLine::Parsed& parsed, CommandLine::Options& options, Board& board) {
  const bool directoryGiven = options.directory.has_value();
  CommandLine::Options file;
  if (Check refused = ReadConfigFile(parsed.given, file)) return refused;
  FillFrom(file, options);
  if (options.directory) {
    if (Check refused = ChangeDirectory(*options.directory, directoryGiven ? ExitCode::Usage : ExitCode::Config))
      return refused;
  }
  if (options.bbsNameField) board.bbsNameField = *options.bbsNameField;
  if (options.sysopNameField) board.sysopNameField = *options.sysopNameField;
  board.folder = options.directory.value_or("");
  if (options.trueYear) board.yearForm = DateStamper::YearForm::TwoDigits;
  return std::nullopt;
}

}  // namespace

Start Prepare(int argc, char* argv[]) {
  CommandLine::Parsed parsed = CommandLine::Parse(argc, argv);
  if (!parsed.problem.empty()) return Refused({ExitCode::Usage, parsed.problem, true});
  if (parsed.options.help) return Answered(CommandLine::UsageText());
  if (parsed.options.version) return Answered(CommandLine::VersionText());

  Start start;
  start.mode = ModeOf(parsed.options);
  const bool shows = start.mode == Mode::Show || start.mode == Mode::Render;
  if (Check refused = shows ? ResolveShownFiles(parsed, start) : SettleBoard(parsed, parsed.options, start.board))
    return Refused(*refused);
  start.options = std::move(parsed.options);
  return start;
}

}  // namespace StartUp
