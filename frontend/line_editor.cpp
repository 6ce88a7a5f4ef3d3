#include "frontend/line_editor.h"
#include "frontend/program_driver.h"
#include "platform/console.h"
namespace LineEditor {
void EditLine() { RunState.LineBuffer.Fill(' '); if (Console::ReadKeyCode() == 27) RunState.LineCount = ProgramDriver::EscapeMark; }
}  // namespace LineEditor
