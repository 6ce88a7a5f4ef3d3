// One writer per screen. Every run that writes a screen (the form, a batch
// run, an edit from its open to its end) first takes an advisory flock on
// the screen's own lock file: ".WELCOME2.vantrel-lock" beside its files,
// made once and never replaced or removed, so the lock does not depend on
// which file is under a screen file's name (a save renames new files over
// them, a clean-up job may remove them). What it holds is the program's
// own (LookUpRecord); other tools only take its lock. A screen that does
// not exist yet is locked the same way. The board reads the screen files only
// and never meets the lock. In a folder that takes no new file, where no
// lock file can be made and nothing can be renamed either, the lock is on
// the .BBS itself. The lock goes with the process, however it ends.
#pragma once

#include <string>
#include <string_view>

namespace ScreenLock {

// The lock file's name for a screen, in the current folder.
std::string FileName(std::string_view baseName);
bool IsLockFile(std::string_view name);

// The one flock this program takes: exclusive, without waiting, tried
// again when a signal cuts it short. 0, or the errno (EWOULDBLOCK: held
// elsewhere).
int TryLock(int fd);

enum class Outcome {
  Held,    // this process holds the screen
  Busy,    // another process holds it
  Failed,  // no lock file can be opened or made: `error` says why
};
struct Taken {
  Outcome outcome = Outcome::Failed;
  int error = 0;             // the errno for Failed
  std::string name;          // the file that carries the lock
};

// Takes the screen's lock without waiting; held until Release or the end
// of the process. A process holds one screen: a new Hold lets the one
// before go. A file system that keeps no locks cannot keep two writers
// apart, but is no reason to refuse the screen: that counts as held.
Taken Hold(std::string_view baseName);

// The held lock file, open, for the record of the run's look-up
// (LookUpRecord); -1 where the lock is on the .BBS or none is held.
int LockFileDescriptor();

// Lets the lock go (for a process that plays several runs, as the tests
// do, or one that has no descriptor left to put a file back with).
void Release();
bool Holding();

}  // namespace ScreenLock
