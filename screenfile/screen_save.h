// A screen saved over its three files at once: each file keeps its earlier
// screens byte for byte and gets the new one in place of its newest, as a
// whole new file renamed over the old (AtomicFile). Either all three are
// replaced or, after any failure, all three are as they were.
#pragma once

#include <array>
#include <string>

#include "screenfile/screen_content.h"
#include "screenfile/screen_reader.h"

namespace ScreenSave {

// What each file will hold: its bytes before its newest screen, then the
// screen of `content` in that file's form.
std::array<std::string, 3> NewBytes(const ScreenReader::Opened& opened, const Screen::Content& content);

// Writes them in the current folder, each file under the name the folder
// spells it in (DosNames::FindAll). An empty result, and `opened` then
// describes the files as they now are; or why not, every file left as it
// was and no temporary file behind. The new .BBS is locked (ScreenLock)
// before it is renamed into place; a .BBS that was missing when the screen
// was read must still be missing.
std::string Save(ScreenReader::Opened& opened, const Screen::Content& content);

}  // namespace ScreenSave
