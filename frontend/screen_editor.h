// The screen editor: an existing screen's newest text opened in the form's
// picture, edited with the cursor keys in its 15 × 64 area, and saved over
// its three files at once. The screen is locked (ScreenLock) from the open
// to the end of the edit against the form, batch runs and other edits.
#pragma once

#include <string>
#include <vector>

#include "frontend/board.h"
#include "frontend/edit_buffer.h"
#include "screenfile/screen_reader.h"
#include "screenfile/screen_save.h"

namespace ScreenEditor {

// How long the keys must stop before the status bar's figures follow them:
// a typed character then costs the terminal no more than the form's does,
// and keys typed in a run update the bar once, when they stop.
inline constexpr int StatusIdleMs = 40;

// Why a screen cannot be edited, for standard error, and the exit code.
struct Refusal {
  std::string message;  // empty: the screen is open and locked
  int exitCode = 0;
};

// One edit, from the open to the end.
struct Session {
  Board board;                  // the names and the year form a save writes
  ScreenReader::Opened opened;  // the files as read, or as last saved
  EditBuffer::Buffer buffer;
  // Said on the status bar in place of its figures until the next key.
  std::string notice;
  // The status bar as it stands on the screen, which may be behind the text.
  std::string shownStatus;
  // Files a failed save could not put back, said again at the end.
  std::vector<std::string> notPutBack;
};

// Locks the screen in the current folder and reads its files into
// `session`, before the terminal is taken; a save writes the board's names
// and its year.
Refusal Open(const std::string& baseName, const Board& board, Session& session);

// Saves the session's text; the status bar says how. Where another program
// changed the files since they were read, asks what to do first.
bool Save(Session& session, ScreenSave::Changes changes = ScreenSave::Changes::Refused);

// The edit on the console, up to the exit screen when the user leaves;
// gives the exit code, 0. Files a failed save could not put back are
// named again on standard error once the terminal is given back.
int Run(Session& session);

}  // namespace ScreenEditor
