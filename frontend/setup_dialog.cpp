#include "frontend/setup_dialog.h"
#include "frontend/program_driver.h"
namespace SetupDialog {
void AskSetup() { RunState.BaseName = "WELCOME2"; RunState.TargetSettled = true; }
}  // namespace SetupDialog
