// What a run's look-up of its screen's names found, kept for the next run
// in the screen's lock file (ScreenLock). A board's display folder holds
// its other screens and menus by the thousand and changes seldom, while
// the SysOp writes a screen again and again: reading all of it for three
// names on every run cost more than the run itself. A record says which
// folder it was, both its stamps at the read, and what each name was
// found as; it serves a later run only while the folder still carries
// the same stamps, both settled (DosNames::FolderStamp) before the read
// and before the record was written. Any change to the folder's entries
// (a file made, removed or renamed, by whatever tool) changes its stamps,
// and the next run reads the folder again. Each name found is still opened
// by its name, as every open is.
//
// The record is a few hundred bytes in a file no other program reads or
// writes (others only take its flock): "vantrel look-up 1", the folder's
// numbers, each name with what it was found as, and a checksum over all
// of it. One torn by a crash, written by another tool or naming anything
// but a case of the name asked is no record, and the folder is read.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos_names.h"

namespace LookUpRecord {

// The names (in the current folder) as the record in `lockFile` found
// them, when the folder is still as the record found it, settled; with
// `stamp` the record's. nullopt: read the folder.
std::optional<std::vector<DosNames::Found>> Recall(const std::string& lockFile, std::span<const std::string> names,
                                                   DosNames::FolderStamp* stamp);

// Writes the record of a read into the lock file held open as `fd`, when
// the read was settled and the folder has not changed since: never into a
// file with other content or other names (a link made to another file).
// Nothing is said of a record that cannot be written; the next run reads.
void Keep(int fd, std::span<const std::string> names, std::span<const DosNames::Found> found,
          const DosNames::FolderStamp& stamp);

// The record's bytes, and what they give back (for the tests).
std::string Encode(std::span<const std::string> names, std::span<const DosNames::Found> found,
                   const DosNames::FolderStamp& stamp);
struct Decoded {
  DosNames::FolderStamp stamp;
  std::vector<std::string> names;
  std::vector<DosNames::Found> found;
};
std::optional<Decoded> Decode(std::string_view bytes);

}  // namespace LookUpRecord
