// What a run's screen files held before it changed any of them. The check
// before the headers takes it; from the headers until the footers are
// written, a run-time error stop first puts every file back as it was (a
// file that was not there is removed again) and says so, then prints the
// lines typed in the run after its reason, so that a stop loses no file
// and no line. A break or an ending signal keeps what was appended: it
// ends the program without a run-time error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace ScreenFileSnapshot {

struct Earlier {
  std::string name;                  // as the file set opens it
  std::optional<std::string> bytes;  // nothing: no file of that name
  TextFile::FileId file;             // the one the bytes were read from
};

// From now on, until Forget, a run-time error stop puts these back first.
void Keep(std::vector<Earlier> files);
// A line about to be written, as code page 437 cells.
void AddLine(std::string_view cells);
// The files are whole: a stop leaves them as they are.
void Forget();

// What a stop shows on standard error once the files are put back: the
// reason with what became of them, then each line typed, as UTF-8.
std::string PutBackAll(std::string_view reason);

}  // namespace ScreenFileSnapshot
