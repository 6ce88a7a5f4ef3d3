#include "frontend/batch_run.h"
#include "frontend/program_driver.h"
#include "frontend/screen_editor.h"
#include "frontend/start_up.h"
#include "platform/console.h"
#include "platform/terminal.h"

// The backend is chosen here and nowhere else: the real terminal, or for
// --batch the console that plays standard input as keys and needs no
// terminal. The console only drives the backend it is given.
int main(int argc, char* argv[]) {
  const CommandLine::Options options = StartUp::Prepare(argc, argv);
  if (options.batch) {
    Console::UseBackend(
        &BatchRun::Prepare({*options.screen, options.colour.value_or('0'), options.clear, options.mode}));
  } else {
    Console::UseBackend(&Terminal::Open());
  }
  if (options.edit) ScreenEditor::Run();
  ProgramDriver::Run();
}
