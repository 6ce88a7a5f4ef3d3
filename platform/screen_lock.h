// The lock that keeps a screen to one writer while an edit replaces its
// files by renames. The form and batch runs lock the .BBS file itself
// (TextFile::HoldWriteLock); a rename puts a new file under that name, so
// the editor locks every file that is the .BBS during its session: the one
// it opened, and each new version before it is renamed into place, so that
// the file under the name is locked from the moment it appears. Nothing
// else is made, so the board never sees a file of the lock's own. The
// locks go with the process, however it ends.
#pragma once

#include <string>

namespace ScreenLock {

enum class Outcome {
  Held,     // the file under `path` is locked by this process
  Missing,  // there is no such file: nothing to lock
  Busy,     // another process holds it
  Failed,   // it cannot be opened
};

// Locks the file now under `path` without waiting, and checks after that
// it is still the file under the name (a rename between the open and the
// lock would leave the lock on a file nobody reads). Held until Release.
Outcome Hold(const std::string& path);

// Locks the new version open on `fd` (nobody else has it yet) and keeps
// the lock until Release.
void Adopt(int fd);

// Lets go of the locks on files that an earlier rename took from under
// `path`, keeping the one on the file there now. Called before the next
// rename, when any run that opened such a file has long met its lock, it
// keeps a session that saves again and again from holding a descriptor
// for each save.
void LetGoOfReplaced(const std::string& path);

// Whether another process holds the lock on the file under `path`.
bool HeldElsewhere(const std::string& path);

// Lets every lock go (for a process that edits several screens, as the
// tests do).
void Release();

}  // namespace ScreenLock
