#include "frontend/start_up.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/config_file.h"
#include "frontend/run_state.h"
#include "frontend/screen_editor.h"
#include "frontend/screen_listing.h"
#include "frontend/setup_dialog.h"
#include "platform/shown_text.h"
#include "platform/text_file.h"
#include "screenfile/date_stamper.h"
#include "frontend/screen_render.h"
#include "frontend/screen_show.h"

namespace StartUp {
namespace {

[[noreturn]] void Refuse(int exitCode, const std::string& problem, bool pointAtHelp) {
  std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
  if (pointAtHelp) std::fputs("Try 'vantrel --help'.\n", stderr);
  std::exit(exitCode);
}

[[noreturn]] void Answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

// The command line's own values win; the file fills in the rest.
void FillFrom(const CommandLine::Options& file, CommandLine::Options& options) {
  if (!options.bbsNameField) options.bbsNameField = file.bbsNameField;
  if (!options.sysopNameField) options.sysopNameField = file.sysopNameField;
  if (!options.directory) options.directory = file.directory;
  if (!options.trueYear) options.trueYear = file.trueYear;
}

// The messages name the files as the user finds them: in this folder.
void ChangeDirectory(const std::string& directory, int exitCode) {
  if (::chdir(directory.c_str()) != 0)
    Refuse(exitCode, ShownText::Quoted(directory) + ": " + std::strerror(errno), exitCode == CommandLine::UsageExitCode);
  TextFile::SetShownFolder(directory);
}

// given: the options the command line gave, whose values in the file are
// checked for their form only.
CommandLine::Options ReadConfigFile(const std::vector<std::string_view>& given) {
  CommandLine::Options file;
  if (const std::string path = ConfigFile::Path(); !path.empty()) {
    const ConfigFile::Reading reading = ConfigFile::Read(path, file, given);
    if (!reading.problem.empty()) Refuse(ConfigFile::ConfigExitCode, reading.problem, false);
    if (!reading.warning.empty()) std::fprintf(stderr, "vantrel: %s\n", reading.warning.c_str());
  }
  return file;
}

}  // namespace

CommandLine::Options Prepare(int argc, char* argv[]) {
  CommandLine::Parsed parsed = CommandLine::Parse(argc, argv);
  if (!parsed.problem.empty()) Refuse(CommandLine::UsageExitCode, parsed.problem, true);
  CommandLine::Options& options = parsed.options;
  if (options.help) Answer(CommandLine::UsageText());
  if (options.version) Answer(CommandLine::VersionText());

  if (options.show || options.render) {
    // The FILEs are named as from where the program runs, or from -C DIR;
    // a screen's NAME stands for its files where the screens are written:
    // -C DIR, else the config file's folder.
    if (options.directory) ChangeDirectory(*options.directory, CommandLine::UsageExitCode);
    std::string folder;
    if (!options.directory &&
        std::any_of(options.operands.begin(), options.operands.end(), ScreenListing::IsScreenName)) {
      folder = ReadConfigFile(parsed.given).directory.value_or("");
    }
    const ScreenListing::Operands shown = ScreenListing::ShowOperands(options.operands, folder);
    if (!shown.problem.empty()) Refuse(TextFile::AccessDenied, shown.problem, false);
    // A screen's NAME stands for up to three files, and one picture cannot
    // hold them all: each would be drawn over the one before.
    if (options.output && shown.files.size() > 1)
      Refuse(CommandLine::UsageExitCode, "-o names the picture of one FILE; " + ShownText::Quoted(options.operands.front()) +
                                             " stands for " + std::to_string(shown.files.size()) + " files",
             true);
    std::exit(options.show ? ScreenShow::ShowFiles(shown.files) : ScreenRender::RenderFiles(shown.files, options.output));
  }

  const bool directoryGiven = options.directory.has_value();
  FillFrom(ReadConfigFile(parsed.given), options);

  if (options.directory)
    ChangeDirectory(*options.directory, directoryGiven ? CommandLine::UsageExitCode : ConfigFile::ConfigExitCode);
  if (options.bbsNameField) RunState.BbsNameField = *options.bbsNameField;
  if (options.sysopNameField) RunState.SysopNameField = *options.sysopNameField;
  if (options.trueYear) RunState.YearForm = DateStamper::YearForm::TwoDigits;

  if (options.text) std::exit(ScreenListing::PrintText(SetupDialog::BaseNameFor(*options.text)));
  if (options.list) std::exit(ScreenListing::PrintList());
  if (options.edit) {
    const ScreenEditor::Refusal refusal = ScreenEditor::Open(SetupDialog::BaseNameFor(*options.edit));
    if (!refusal.message.empty()) Refuse(refusal.exitCode, refusal.message, false);
  }
  return options;
}

}  // namespace StartUp
