// A screen read back from its three files, by this program's own layouts:
// the newest screen of the .BBS is taken apart into its names, date, clear
// choice and lines, then built again with the layouts and compared, so a
// .BBS that another tool drew or a hand edited is refused with the row that
// does not fit. A screen the layouts began and did not finish (no footer)
// is taken as far as it goes. The colour comes from the .CLR; a .CLR or .RIP that is not
// the same screen in its own form is named.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dos_names.h"
#include "screenfile/screen_content.h"

namespace ScreenReader {

struct Opened {
  // Why the screen cannot be taken ("WELCOME5.BBS: row 7 is not a text
  // line of this program's layout"); empty when it can.
  std::string problem;
  bool unreadable = false;  // the problem is a file that cannot be read
  bool twoNames = false;    // the problem is two names a DOS board takes for one file
  bool exists = false;     // the .BBS is there
  int screens = 0;         // how many screens the .BBS holds
  Screen::Content content;  // the newest screen; none: one empty line
  // The files as read (empty for a missing one), whether each was there,
  // and where its newest screen begins: the bytes before it are the
  // earlier screens of an appended file, which a save keeps.
  std::array<std::string, 3> bytes;
  std::array<bool, 3> present{};
  std::array<std::size_t, 3> newestStart{};
  // Each file's name in the folder, in whatever case it spells it (a
  // welcome5.bbs copied from a DOS disk); the upper-case name for a
  // missing one.
  std::array<std::string, 3> names;
  // What each name led to as the file was read (taken before the reading),
  // for the save's check that nobody changed a file since.
  std::array<AtomicFile::Stamp, 3> stamps{};
  // The .CLR and .RIP that are missing or not this screen in their form.
  std::vector<std::string> disagreeing;
  // The files whose newest screen this program's layout began and did not
  // finish (a form run broken off: its header and the lines so far, no
  // footer). Such a screen is read all the same, its lines as far as they
  // are whole; a save writes it whole.
  std::array<bool, 3> unfinished{};
  bool Unfinished() const;
};

// The three files' bytes, a missing one as nothing, in the order of
// Screen::Forms.
using FileBytes = std::array<std::optional<std::string>, 3>;

Opened Read(const std::string& baseName, const FileBytes& files);

// The same over the files in the current folder, each found in any case
// as a DOS board finds it (DosNames). A file that is there
// but cannot be read is a problem of its own, with the system's reason;
// so are two names side by side that the board takes for one file.
Opened ReadFiles(const std::string& baseName);
// The screen's three names as a DOS board finds them, with one read of the
// folder (DosNames::FindAll), in the order of Screen::Forms; and the read
// over names already found, for a caller that locked the .BBS first.
std::vector<DosNames::Found> LookUpNames(const std::string& baseName);
Opened ReadFiles(const std::string& baseName, const std::vector<DosNames::Found>& names);

// The exit code of a refusal: the .BBS not in the layout
// (ExitCode::NotOurLayout), a file that cannot be read (ExitCode::Unreadable),
// two names side by side (the form's error 5, TextFile::AccessDenied).
int ExitCodeFor(const Opened& opened);

}  // namespace ScreenReader
