#include "screenfile/screen_file_set.h"

#include <string>

#include "platform/text_file.h"

// Each moment opens the three files one after the other and closes each
// before opening the next, so nothing is held open while the program waits
// for a key and the files on disk are whole up to the last line written.

namespace ScreenFileSet {
namespace {

// The one handle the three files are tested and written through.
TextFile::Handle ScreenFile;

void AssignScreenFile(std::string_view baseName, Screen::Form form) {
  TextFile::Assign(ScreenFile, std::string(baseName) + std::string(Screen::Extension(form)));
}

// The mode was chosen on the .BBS file alone. Before the headers touch any
// file, all three must open as the mode will open them: otherwise a .RIP
// that cannot be written would leave the board a .BBS and .CLR with a
// header and no footer, and the screens they held before lost.
void CheckAllWritable(std::string_view baseName, WriteMode mode) {
  for (Screen::Form form : Screen::Forms) {
    AssignScreenFile(baseName, form);
    if (mode == WriteMode::Append) {
      TextFile::CheckAppendable(ScreenFile);
    } else {
      TextFile::CheckCreatable(ScreenFile);
    }
  }
}

void OpenForHeader(WriteMode mode) {
  if (mode == WriteMode::Append) {
    TextFile::OpenForAppend(ScreenFile);
  } else {
    TextFile::Create(ScreenFile);
  }
}

// Two runs on one screen would mix their lines into one file: from the
// headers on, a run holds a lock on the screen's .BBS that a second run
// meets before it touches anything. It is taken once every file is known
// to be writable, so that a stop at the check leaves no .BBS made for it.
void LockScreen(std::string_view baseName) {
  AssignScreenFile(baseName, Screen::Form::Bbs);
  TextFile::HoldWriteLock(ScreenFile, baseName);
}

// The line and footer moments: every file is opened for appending. Each
// open, write and close names the moment's own call, so that the address of
// a stop tells a line from a footer.
template <typename BytesOf>
void AppendToEach(std::string_view baseName, const BytesOf& bytesOf, TextFile::CallSite where) {
  for (Screen::Form form : Screen::Forms) {
    AssignScreenFile(baseName, form);
    TextFile::OpenForAppend(ScreenFile, where);
    TextFile::Write(ScreenFile, bytesOf(form), where);
    TextFile::Close(ScreenFile, where);
  }
}

}  // namespace

bool Exists(std::string_view baseName) {
  AssignScreenFile(baseName, Screen::Form::Bbs);
  TextFile::OpenForReading(ScreenFile);
  if (TextFile::TakeErrorCode() != 0) return false;
  TextFile::Close(ScreenFile);
  return true;
}

void WriteHeaders(const Screen::Content& content, WriteMode mode) {
  CheckAllWritable(content.baseName, mode);
  LockScreen(content.baseName);
  for (Screen::Form form : Screen::Forms) {
    AssignScreenFile(content.baseName, form);
    OpenForHeader(mode);
    TextFile::Write(ScreenFile, Screen::Header(form, content));
    TextFile::Close(ScreenFile);
  }
}

void AppendLine(const Screen::Content& content, const Screen::TextLine& line) {
  AppendToEach(
      content.baseName, [&](Screen::Form form) { return Screen::Line(form, content, line); },
      TextFile::CallSite::Here());
}

void WriteFooters(const Screen::Content& content) {
  AppendToEach(
      content.baseName, [&](Screen::Form form) { return Screen::Footer(form, content); }, TextFile::CallSite::Here());
}

bool HandleOpen() { return ScreenFile.fd >= 0; }

}  // namespace ScreenFileSet
