#include "screenfile/screen_file_snapshot.h"

#include <utility>

#include "platform/codepage.h"
#include "platform/text_file.h"

namespace ScreenFileSnapshot {
namespace {

// A line as the user typed it: the blanks that pad it to its width go.
std::string Utf8Of(std::string_view cells) {
  const std::size_t end = cells.find_last_not_of(' ');
  std::string text;
  for (char byte : cells.substr(0, end == std::string_view::npos ? 0 : end + 1)) {
    text += Codepage::ToUtf8(static_cast<unsigned char>(byte));
  }
  return text;
}

}  // namespace

void Snapshot::Keep(std::vector<Earlier> files) {
  files_ = std::move(files);
  typed_.clear();
  kept_ = true;
}

void Snapshot::AddLine(std::string_view cells) { typed_.emplace_back(cells); }

void Snapshot::Forget() {
  files_.clear();
  typed_.clear();
  kept_ = false;
}

std::string Snapshot::PutBackAll(std::string_view reason) {
  // On a full disk a file can grow back only into the room the others
  // give up: every file is cut to its earlier size before any is written.
  for (const Earlier& file : files_) TextFile::MakeRoom(file.name, file.bytes, file.file);
  std::string failures;
  for (const Earlier& file : files_) {
    if (const std::string why = TextFile::PutBack(file.name, file.bytes, file.file); !why.empty()) {
      failures += "; " + TextFile::ShownName(file.name) + " could not be put back: " + why;
    }
  }
  std::string shown(reason.substr(0, reason.find('\n')));
  shown += failures.empty() ? "; the three files are as they were\n" : failures + "\n";
  for (const std::string& line : typed_) shown += Utf8Of(line) + "\n";
  Forget();
  return shown;
}

}  // namespace ScreenFileSnapshot
