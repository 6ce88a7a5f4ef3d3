// The single-line editor of 64 characters.
#pragma once

namespace LineEditor {

// Fills LineBuffer with one line typed at the cursor; Escape also sets
// LineCount to the Escape mark.
void EditLine();

}  // namespace LineEditor
