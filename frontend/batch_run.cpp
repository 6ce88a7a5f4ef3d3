#include "frontend/batch_run.h"

#include <cstdio>
#include <string_view>

#include "frontend/program_driver.h"
#include "frontend/screen_names.h"
#include "frontend/setup_dialog.h"
#include "platform/batch_input.h"
#include "platform/dos_keys.h"
#include "platform/exit_codes.h"
#include "platform/headless_console.h"
#include "platform/text_file.h"

namespace BatchRun {
namespace {

// The keys' codes as the bytes of the script.
constexpr char Enter = static_cast<char>(DosKeys::Enter);
constexpr char Escape = static_cast<char>(DosKeys::Escape);
// A line this long is full: the editor refuses the first key after it,
// Enter and Escape included, with a tone, and takes the second.
constexpr int FullLine = LineCells::Size - 1;

int Refuse(const std::string& problem) {
  std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
  return ExitCode::Usage;
}

std::string ExistingScreen() {
  return TextFile::ShownName(RunState.BaseName + ".BBS") + " exists: say --mode=overwrite, --mode=append or --mode=replace";
}

char ModeKey(const std::optional<::WriteMode>& mode) {
  if (!mode) return 'E';
  return *mode == ::WriteMode::Append ? 'A' : 'O';
}

}  // namespace

BatchInput::Lines ReadInput(const Answers& answers, int& refused) {
  BatchInput::Lines input =
      BatchInput::ReadStandardInput({LineLimit, FullLine, answers.wrap, answers.cp437, answers.translit});
  for (const BatchInput::Refusal& refusal : input.refusals) refused = Refuse(BatchInput::Describe(refusal));
  return input;
}

std::string KeyScript(const Answers& answers, const std::vector<std::string>& lines) {
  std::string keys;
  keys += answers.screen;
  // The answer to the file-exists question goes in whether or not the
  // question will come: when it does not, the colour question takes no
  // letter and passes over it. So a .BBS file made by someone else between
  // the look at it and the dialog's own still gets the answer given, or,
  // without --mode, E, which leaves without touching anything.
  keys += ModeKey(answers.mode);
  keys += answers.colour;
  keys += answers.clear ? 'Y' : 'N';

  if (lines.empty()) return keys + Escape;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size() && lines.size() < static_cast<std::size_t>(LineLimit);
    const char end = last ? Escape : Enter;
    keys += lines[i];
    if (static_cast<int>(lines[i].size()) == FullLine) keys += end;
    keys += end;
  }
  return keys;
}

int Run(const Answers& answers, const Board& board) {
  RunState.BaseName = ScreenNames::BaseNameFor(answers.screen);
  if (!answers.mode && SetupDialog::ScreenExists()) return Refuse(ExistingScreen());

  int refused = 0;
  const BatchInput::Lines input = ReadInput(answers, refused);
  if (refused != 0) return refused;

  // Kept past the run: a run-time error stop ends the program on it, in
  // main.
  static HeadlessConsole console(HeadlessConsole::Ending::Write);
  console.Type(KeyScript(answers, input.lines));
  const int exitCode = ProgramDriver::Run(board);
  // An end with exit code 0 before the script is used up can only be the
  // answer E at the file-exists question (see KeyScript): the .BBS file
  // came into being after it was looked for, and nothing has been written.
  if (exitCode == ExitCode::Done && !console.keys.empty()) return Refuse(ExistingScreen());
  return exitCode;
}

}  // namespace BatchRun
