// The four one-key questions asked before any text is typed.
#pragma once

namespace SetupDialog {

// Sets BaseName, WriteMode, TargetSettled, ColourChoice and AddClearScreen;
// does not return when the user leaves.
void AskSetup();

}  // namespace SetupDialog
