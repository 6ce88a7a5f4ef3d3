// The four one-key questions asked before any text is typed.
#pragma once

#include <string>

namespace SetupDialog {

// Sets BaseName, WriteMode, TargetSettled, ColourChoice and AddClearScreen;
// false when the user leaves (Escape at the first question, E at the
// second), for the exit screen.
[[nodiscard]] bool AskSetup();

// The existence test of BaseName's .BBS file, as the dialog makes it before
// it asks what to do with an existing screen.
bool ScreenExists();

}  // namespace SetupDialog
