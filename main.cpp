#include "frontend/program_driver.h"
#include "frontend/start_up.h"
#include "platform/console.h"
#include "platform/terminal.h"

// The real terminal is chosen here and nowhere else: the console only
// drives the backend it is given.
int main(int argc, char* argv[]) {
  StartUp::Prepare(argc, argv);
  Console::UseBackend(&Terminal::Open());
  ProgramDriver::Run();
}
