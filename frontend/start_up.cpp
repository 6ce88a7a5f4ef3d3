#include "frontend/start_up.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/config_file.h"
#include "frontend/run_state.h"
#include "screenfile/screen_render.h"
#include "screenfile/screen_show.h"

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
}

void ChangeDirectory(const std::string& directory, int exitCode) {
  if (::chdir(directory.c_str()) != 0)
    Refuse(exitCode, "\"" + directory + "\": " + std::strerror(errno), exitCode == CommandLine::UsageExitCode);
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
    // the config file's folder is where screens are written, not read.
    if (options.directory) ChangeDirectory(*options.directory, CommandLine::UsageExitCode);
    std::exit(options.show ? ScreenShow::ShowFiles(options.operands)
                           : ScreenRender::RenderFiles(options.operands, options.output));
  }

  const bool directoryGiven = options.directory.has_value();
  CommandLine::Options file;
  if (const std::string path = ConfigFile::Path(); !path.empty()) {
    if (std::string problem = ConfigFile::Read(path, file); !problem.empty())
      Refuse(ConfigFile::ConfigExitCode, problem, false);
  }
  FillFrom(file, options);

  if (options.directory)
    ChangeDirectory(*options.directory, directoryGiven ? CommandLine::UsageExitCode : ConfigFile::ConfigExitCode);
  if (options.bbsNameField) RunState.BbsNameField = *options.bbsNameField;
  if (options.sysopNameField) RunState.SysopNameField = *options.sysopNameField;
  return options;
}

}  // namespace StartUp
