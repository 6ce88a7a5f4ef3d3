// A screen saved over its three files at once: each file keeps its earlier
// screens byte for byte and gets the new one in place of its newest
// (AtomicFile: renamed over the old, or written in place where a rename
// cannot keep the file as it is). Either all three are saved or, after any
// failure, all three are put back as they were; nothing another tool
// wrote since the screen was read is written over unless asked.
//
// The caller holds the screen's lock (ScreenLock::Hold) from before the
// read to after the save: the editor for its whole session, a batch run
// that replaces the newest screen for its run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "screenfile/screen_content.h"
#include "screenfile/screen_reader.h"

namespace ScreenSave {

// What each file will hold: its bytes before its newest screen, then the
// screen of `content` in that file's form.
std::array<std::string, 3> NewBytes(const ScreenReader::Opened& opened, const Screen::Content& content);

struct Result {
  std::string problem;            // empty: saved
  bool changedElsewhere = false;  // nothing written: a file is not the one read
  // How each file went, and for one written in place why it was not renamed.
  std::array<AtomicFile::Way, 3> ways{};
  std::array<std::string, 3> whys;
  // The files a failed save could not put back, each with its reason.
  std::vector<std::string> notPutBack;
};

enum class Changes {
  Refused,     // a file another tool changed since it was read stops the save
  WrittenOver, // the SysOp said to save over them
};

// Writes them in the current folder, each file under the name the folder
// spells it in (DosNames::FindAll, one read of the folder). Saved: `opened` then describes
// the files as they now are. Else every file is as it was (or named in
// notPutBack) and no temporary file is left behind.
Result Save(ScreenReader::Opened& opened, const Screen::Content& content, Changes changes = Changes::Refused);

}  // namespace ScreenSave
