// A file replaced whole or not at all. The new bytes go to a file of their
// own beside the old one, reach the disk, and are renamed over it; the
// folder is flushed after. A reader that opens the name at any moment gets
// the old file or the new one, never a part of either, and a stop at any
// point (a kill included) leaves the old file as it was or the new one in
// its place. Until Finish the old file keeps a second, hidden name (a hard
// link made before the rename), so putting it back is a rename again and
// needs no room on the disk.
//
// Where a rename cannot keep the file as it is — another user's file or a
// group the user is not in (the owner and group could not be given to the
// new file), a file of more than one name (the others would keep the old
// bytes), a folder that takes no new file — the new bytes are written over
// the file in place instead, its earlier bytes kept to put back. That is
// not atomic for a reader, as the form's own writes are not: the caller
// holds the screen's lock.
//
// For one file: Replace. For several files that change together (a save's
// three): Prepare each, Flush each, Commit each, FlushFolders once, then
// Finish each; after a failure, PutBack those committed and Discard all.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace AtomicFile {

// What a name led to when a file was read, to tell later whether another
// tool has changed it since: which file, its size, its change time.
struct Stamp {
  bool present = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0, changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const Stamp&) const = default;
};
Stamp StampOf(int fd);
Stamp StampOf(const std::string& name);  // a link followed; missing: not present

// Whether `name` still leads to the file as it was read: the same stamp,
// or (touched since, or copied over with the same bytes) the same bytes.
bool StillHolds(const std::string& name, const Stamp& read, std::string_view bytes);

enum class Way { Renamed, InPlace };

// A new version of a file, not yet in place.
struct Pending {
  std::string name;       // as the caller named it, for the messages
  std::string path;       // the file it will replace: where the name leads
  std::string temporary;  // Renamed: the new version, until it is renamed
  std::string kept;       // Renamed: the old file's second name, until Finish
  Way way = Way::Renamed;
  std::string why;        // InPlace: why not renamed ("another user's file")
  bool existed = false;
  bool committed = false;  // something of the file has changed
  std::string bytes;      // InPlace: what Commit writes
  std::string earlier;    // InPlace: what PutBack writes back
  unsigned long long device = 0, inode = 0;  // InPlace: the file written
  int fd = -1;
};

// Readies `bytes` for the file `name` leads to (a symbolic link is
// followed to the file it names, which is replaced while the link stays;
// a link to a missing file is refused, as the form refuses it). Renamed:
// written to a fresh file beside it, made with O_CREAT | O_EXCL under a
// hidden name no board reads ("." + the file's name + ".vantrel-new-" and a
// random part) with the old file's owner, group and mode. An existing file
// the user may not open for writing is refused; a file-size limit below
// the bytes is a write that fails ("cannot write: File too large"), not a
// process ended by SIGXFSZ. An empty result, or why
// not; on failure nothing is left behind and `pending` is empty.
std::string Prepare(const std::string& name, std::string_view bytes, Pending& pending);

// The new version to the disk (Renamed; InPlace has nothing to flush yet).
std::string Flush(Pending& pending);

// Puts the new version in place. Renamed: the old file linked under a
// hidden name, then the rename; with mustBeNew the rename fails (and says
// so) if the name exists by then. InPlace: the bytes written over the file
// and flushed. The folder is not flushed: FlushFolders. An empty result,
// or why not; `committed` says whether anything needs putting back.
std::string Commit(Pending& pending, bool mustBeNew = false);

// Flushes the folders of the files committed, each folder once. A folder
// that cannot be flushed has taken the renames all the same.
std::string FlushFolders(std::span<Pending> files);

// A committed file as it was before: the old file's hidden name renamed
// back (a file that was not there removed), or in place its earlier bytes
// written back. An empty result, or why not.
std::string PutBack(Pending& pending);

// The old version let go of (its hidden name removed), the file closed.
void Finish(Pending& pending);

// Removes what is left of a file not committed, and closes it.
void Discard(Pending& pending);

// One file replaced as above, or left as it was; an empty result or why not.
std::string Replace(const std::string& name, std::string_view bytes);

// Where a name leads: a symbolic link followed to its end.
std::string Target(const std::string& name);

// The hidden files a stopped replacement of `path` can have left (its new
// version, the old file's second name), by their name in the folder.
bool IsLeftoverOf(std::string_view path, std::string_view candidateName);

// Removes them for each of `names`, in the folder each name's file lives
// in (a link followed there), each folder read once. For a caller that
// holds the lock of every file named, so that no replacement is under way.
void RemoveLeftovers(std::span<const std::string> names);

}  // namespace AtomicFile
