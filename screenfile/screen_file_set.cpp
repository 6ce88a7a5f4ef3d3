#include "screenfile/screen_file_set.h"
#include "frontend/program_driver.h"
namespace ScreenFileSet {
void WriteHeaders() {}
void AppendLine() {}
void WriteFooters() { ProgramDriver::ShowExitScreen(); }
}  // namespace ScreenFileSet
