#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>

#include "frontend/batch_replace.h"
#include "frontend/batch_replace.h"
#include "frontend/batch_run.h"
#include "frontend/program_driver.h"
#include "frontend/screen_editor.h"
#include "frontend/screen_listing.h"
#include "frontend/screen_names.h"
#include "frontend/screen_render.h"
#include "frontend/screen_show.h"
#include "frontend/setup_dialog.h"
#include "frontend/start_up.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/terminal.h"
#include "platform/text_file.h"

namespace {

using StartUp::Mode;
using StartUp::Start;

// A program started with standard input, output or error closed (">&-",
// as some cron set-ups do) would open its next file on that descriptor:
// the screen's lock would then be standard output, and a stop message
// would be written into the .BBS. Each closed one is opened on /dev/null
// first, in order, so that each open takes the lowest free descriptor.
bool OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return false;
  }
  return true;
}

int Refuse(const std::string& problem, int exitCode) {
  std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
  return exitCode;
}

// The backend is chosen here and nowhere else: the real terminal, or for
// --batch the console that plays standard input as keys and needs no
// terminal. The console only drives the backend it is given.
bool TakeTerminal(std::string& refusal) {
  const Terminal::Opening opening = Terminal::Open();
  if (opening.backend == nullptr) {
    refusal = opening.refusal;
    return false;
  }
  Console::UseBackend(opening.backend);
  return true;
}

int Form(const Start& start) {
  std::string refusal;
  if (!TakeTerminal(refusal)) return Refuse(refusal, ExitCode::Failed);
  return ProgramDriver::Run(start.board);
}

BatchRun::Answers AnswersOf(const CommandLine::Options& o) {
  return {*o.screen, o.colour.value_or('0'), o.clear, o.mode, o.wrap, o.cp437, o.translit};
}

int Batch(const Start& start) { return BatchRun::Run(AnswersOf(start.options), start.board); }

// A colour or clear choice not given is the screen's own.
int Replace(const Start& start) {
  const CommandLine::Options& o = start.options;
  std::optional<bool> clear;
  if (o.clear || o.noClear) clear = o.clear;
  return BatchReplace::Run({AnswersOf(o), o.colour, clear}, start.board);
}

// The screen is locked and read before the terminal is taken, so that a
// refusal leaves the terminal as it is.
int Edit(const Start& start) {
  ScreenEditor::Session session;
  const ScreenEditor::Refusal refused =
      ScreenEditor::Open(ScreenNames::BaseNameFor(*start.options.edit), start.board, session);
  if (!refused.message.empty()) return Refuse(refused.message, refused.exitCode);
  std::string refusal;
  if (!TakeTerminal(refusal)) return Refuse(refusal, ExitCode::Failed);
  return ScreenEditor::Run(session);
}

int Text(const Start& start) {
  return ScreenListing::PrintText(ScreenNames::BaseNameFor(*start.options.text), start.options.verbose);
}
int List(const Start&) { return ScreenListing::PrintList(); }
int Show(const Start& start) { return ScreenShow::ShowFiles(start.files, start.missing); }
int Render(const Start& start) {
  return ScreenRender::RenderFiles(start.files, start.options.output, start.pictures, start.missing);
}

using ModeRun = int (*)(const Start&);
constexpr std::array<std::pair<Mode, ModeRun>, 8> Modes{{
    {Mode::Form, Form},
    {Mode::Batch, Batch},
    {Mode::Replace, Replace},
    {Mode::Edit, Edit},
    {Mode::Text, Text},
    {Mode::List, List},
    {Mode::Show, Show},
    {Mode::Render, Render},
}};

}  // namespace

// The command line gives the mode; each mode's function gives the exit
// code the program ends with. A run-time error stop comes here as a value,
// its files already put back, and ends the program in the console's own
// end, as the break does where it is pressed.
int main(int argc, char* argv[]) {
  // Without /dev/null the system is not one to write a board's files on.
  if (!OpenClosedStandardDescriptors()) return ExitCode::NoNullDevice;
  // A write past the file-size limit fails as on a full disk, in every
  // mode, and is reported and undone; the signal would kill the program
  // with its files half written and the terminal raw.
  std::signal(SIGXFSZ, SIG_IGN);
  const Start start = StartUp::Prepare(argc, argv);
  if (start.ended) return *start.ended;
  try {
    for (const auto& [mode, run] : Modes)
      if (mode == start.mode) return run(start);
  } catch (const TextFile::Stopped& stop) {
    Console::EndProgram(stop.code, stop.message, stop.reason);
  }
  return ExitCode::Failed;
}
