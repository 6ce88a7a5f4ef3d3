// Names as a DOS board sees them in its folder. DOS takes welcome2.bbs and
// WELCOME2.BBS for one file, and a screen copied from a DOS disk often
// comes in lower case: the file the board shows is the one entry whose name
// differs from the program's only in the case of the letters a-z. Two such
// entries side by side cannot be told apart, and are refused by whoever
// looks them up.
//
// One look-up reads the folder once for every name asked, so that a run
// that finds its three files at its check pays for one read whatever else
// the folder holds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DosNames {

struct Found {
  std::string name;   // as the folder spells it, or the name asked for when it has none
  std::string clash;  // empty, or "WELCOME2.BBS and welcome2.bbs: names a DOS board takes for one file"
};

// The folder as a read found it: which folder, and when it last changed.
// A later look at it tells whether an entry came, went or was renamed
// since, so that a second read can be spared.
struct FolderStamp {
  unsigned long long device = 0, inode = 0;
  long long changedSeconds = 0, changedNanoseconds = 0;  // entries (mtime)
  long long statusSeconds = 0, statusNanoseconds = 0;    // anything (ctime), which no tool sets back
  // The folder's last change lies in an earlier tick of the clock the
  // system stamps files with than the read: a change after the read gets a
  // later stamp. A folder changed within the read's own tick cannot be
  // told from one changed again after it, and is read again.
  bool trusted = false;
  // Both stamps lie two seconds or more before the read: old enough for a
  // record of the read to serve later runs (LookUpRecord), even on a DOS
  // disk, which stamps in steps of two seconds.
  bool settled = false;
};

// The two stamps and the folder itself are the same.
bool SameStamp(const FolderStamp& a, const FolderStamp& b);

// The folder of `name` as it stands now (untrusted); nullopt where it
// cannot be looked at.
std::optional<FolderStamp> StampNow(std::string_view name);

// Letters a-z and A-Z alike, every other byte only itself: the names a DOS
// board takes for one.
bool SameForDos(std::string_view a, std::string_view b);

// Each name (all in one folder: the part up to the last '/', or the
// current one) looked up with one read of that folder. A folder that
// cannot be read leaves the names as they are, for the open to judge.
std::vector<Found> FindAll(std::span<const std::string> names, FolderStamp* stamp = nullptr);

// Whether the folder of `name` is still as `stamp` found it, trusted.
bool Unchanged(std::string_view name, const FolderStamp& stamp);

// One name alone.
Found Find(std::string_view name);

}  // namespace DosNames
