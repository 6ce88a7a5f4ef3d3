#include "screenfile/screen_file_set.h"

#include <array>
#include <string>
#include <string_view>

#include "frontend/program_driver.h"
#include "platform/text_file.h"
#include "screenfile/ansi_layout.h"
#include "screenfile/plain_layout.h"
#include "screenfile/rip_layout.h"

// Each moment opens the three files one after the other and closes each
// before opening the next, so nothing is held open while the program waits
// for a key and the files on disk are whole up to the last line written.

namespace ScreenFileSet {
namespace {

using LayoutOperation = void (*)();

struct ScreenFileForm {
  std::string_view extension;
  LayoutOperation writeHeader;
  LayoutOperation writeTextLine;
  LayoutOperation writeFooter;
};

// In the order they are always written.
constexpr std::array<ScreenFileForm, 3> Forms = {{
    {".BBS", PlainLayout::WriteHeader, PlainLayout::WriteTextLine, PlainLayout::WriteFooter},
    {".CLR", AnsiLayout::WriteHeader, AnsiLayout::WriteTextLine, AnsiLayout::WriteFooter},
    {".RIP", RipLayout::WriteHeader, RipLayout::WriteTextLine, RipLayout::WriteFooter},
}};

void AssignScreenFile(const ScreenFileForm& form) {
  TextFile::Assign(ScreenFile, RunState.BaseName + std::string(form.extension));
}

// The mode was chosen on the .BBS file alone. Before the headers touch any
// file, all three must open as the mode will open them: otherwise a .RIP
// that cannot be written would leave the board a .BBS and .CLR with a
// header and no footer, and the screens they held before lost.
void CheckAllWritable() {
  for (const ScreenFileForm& form : Forms) {
    AssignScreenFile(form);
    if (RunState.WriteMode == WriteMode::Append) {
      TextFile::CheckAppendable(ScreenFile);
    } else {
      TextFile::CheckCreatable(ScreenFile);
    }
  }
}

void OpenForHeader() {
  if (RunState.WriteMode == WriteMode::Append) {
    TextFile::OpenForAppend(ScreenFile);
  } else {
    TextFile::Create(ScreenFile);
  }
}

// The line and footer moments: every file is opened for appending.
void AppendToEach(LayoutOperation ScreenFileForm::*moment) {
  for (const ScreenFileForm& form : Forms) {
    AssignScreenFile(form);
    TextFile::OpenForAppend(ScreenFile);
    (form.*moment)();
    TextFile::Close(ScreenFile);
  }
}

// Two runs on one screen would mix their lines into one file: from the
// headers on, a run holds a lock on the screen's .BBS that a second run
// meets before it touches anything. It is taken once every file is known
// to be writable, so that a stop at the check leaves no .BBS made for it.
void LockScreen() {
  AssignScreenFile(Forms[0]);
  TextFile::HoldWriteLock(ScreenFile, RunState.BaseName);
}

}  // namespace

void WriteHeaders() {
  CheckAllWritable();
  LockScreen();
  for (const ScreenFileForm& form : Forms) {
    AssignScreenFile(form);
    OpenForHeader();
    if (RunState.AddClearScreen) TextFile::Write(ScreenFile, '\x0C');
    TextFile::Write(ScreenFile, LeadIn);
    form.writeHeader();
    TextFile::Close(ScreenFile);
  }
}

void AppendLine() { AppendToEach(&ScreenFileForm::writeTextLine); }

void WriteFooters() {
  AppendToEach(&ScreenFileForm::writeFooter);
  ProgramDriver::ShowExitScreen();
}

}  // namespace ScreenFileSet
