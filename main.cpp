#include "frontend/program_driver.h"
#include "frontend/start_up.h"

int main(int argc, char* argv[]) {
  StartUp::Prepare(argc, argv);
  ProgramDriver::Run();
}
