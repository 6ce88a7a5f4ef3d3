#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "frontend/batch_run.h"
#include "frontend/program_driver.h"
#include "frontend/screen_editor.h"
#include "frontend/start_up.h"
#include "platform/console.h"
#include "platform/terminal.h"

// A program started with standard input, output or error closed (">&-",
// as some cron set-ups do) would open its next file on that descriptor:
// the screen's lock would then be standard output, and a stop message
// would be written into the .BBS. Each closed one is opened on /dev/null
// first, in order, so that each open takes the lowest free descriptor.
static void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Without /dev/null the system is not one to write a board's files on.
    if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) _exit(71);
  }
}

// The backend is chosen here and nowhere else: the real terminal, or for
// --batch the console that plays standard input as keys and needs no
// terminal. The console only drives the backend it is given.
int main(int argc, char* argv[]) {
  OpenClosedStandardDescriptors();
  const CommandLine::Options options = StartUp::Prepare(argc, argv);
  if (options.batch) {
    Console::UseBackend(
        &BatchRun::Prepare({*options.screen, options.colour.value_or('0'), options.clear, options.mode, options.wrap}));
  } else {
    Console::UseBackend(&Terminal::Open());
  }
  if (options.edit) ScreenEditor::Run();
  ProgramDriver::Run();
}
