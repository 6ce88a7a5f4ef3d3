// A file replaced whole or not at all. The new bytes go to a file of their
// own beside the old one, reach the disk, and are renamed over it; the
// folder is flushed after. A reader that opens the name at any moment gets
// the old file or the new one, never a part of either, and a stop at any
// point (a kill included) leaves the old file as it was or the new one in
// its place.
#pragma once

#include <string>
#include <string_view>

namespace AtomicFile {

// A new version of a file, written whole beside it and not yet in place.
struct Pending {
  std::string path;       // the file it will replace: where the name leads
  std::string temporary;  // where it stands until then
  int fd = -1;            // open on it until committed or discarded
};

// Writes `bytes` to a fresh file beside the file `name` leads to (a
// symbolic link is followed to the file it names, which is replaced while
// the link stays), made with O_CREAT | O_EXCL under a hidden name no board
// reads: "." + the file's name + a random part, with the old file's mode
// and owner where it exists, and flushes it to the disk. An existing file
// the user may not open for writing is refused; a file-size limit below
// the bytes is a write that fails ("cannot write: File too large"), not a
// process ended by SIGXFSZ. An empty result, or why
// not; on failure nothing is left behind and `pending` is empty.
std::string Prepare(const std::string& name, std::string_view bytes, Pending& pending);

// Renames it over the file and flushes that file's folder. With mustBeNew the rename
// fails (and says so) if `path` exists by then. An empty result, or why
// not; a failure before the rename leaves the temporary file for Discard.
std::string Commit(Pending& pending, bool mustBeNew = false);

// Removes the temporary file if it is still there, and closes it.
void Discard(Pending& pending);

// The temporary files that a stopped Prepare of `path` can have left.
bool IsTemporaryOf(std::string_view path, std::string_view candidateName);

}  // namespace AtomicFile
