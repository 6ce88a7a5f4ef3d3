// The three screen files of a run, opened, written and closed at each of
// three moments: the headers, every text line, the footers. The set owns
// the one file handle they are written through and writes what the layouts
// make of the content it is given.
#pragma once

#include <string_view>

#include "screenfile/screen_content.h"

// How the three screen files are opened at header time; decided on the .BBS
// file alone and applied to all three.
enum class WriteMode { Create, Overwrite, Append };

namespace ScreenFileSet {

// Whether the screen's .BBS file exists: opened for reading and closed
// again, with checking off, so a file that cannot be read counts as none.
bool Exists(std::string_view baseName);

// Each file under content.baseName: opened by mode, its header written.
void WriteHeaders(const Screen::Content& content, WriteMode mode);
// Each file opened for appending, the line written.
void AppendLine(const Screen::Content& content, const Screen::TextLine& line);
// Each file opened for appending, its footer written; the set is done.
void WriteFooters(const Screen::Content& content);

// Whether the set's handle is open now (never so between two moments).
bool HandleOpen();

}  // namespace ScreenFileSet
