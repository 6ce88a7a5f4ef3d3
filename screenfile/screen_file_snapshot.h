// What a run's screen files held before it changed any of them. The check
// before the headers takes it; from the headers until the footers are
// written, the file set hands it every run-time error stop on its way out:
// every file is put back as it was (a file that was not there is removed
// again), the stop says so and the lines typed in the run follow its
// reason, so that a stop loses no file and no line. A break or an ending
// signal keeps what was appended: it ends the program without a run-time
// error.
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

class Snapshot {
 public:
  // From now on, until Forget, a stop puts these back.
  void Keep(std::vector<Earlier> files);
  // A line about to be written, as code page 437 cells.
  void AddLine(std::string_view cells);
  // The files are whole: a stop leaves them as they are.
  void Forget();
  bool Kept() const { return kept_; }

  // Puts every file back, then gives what a stop shows on standard error:
  // the reason with what became of the files, then each line typed, as
  // UTF-8. The snapshot is forgotten.
  std::string PutBackAll(std::string_view reason);

 private:
  bool kept_ = false;
  std::vector<Earlier> files_;
  std::vector<std::string> typed_;
};

}  // namespace ScreenFileSnapshot
