#include "frontend/screen_editor.h"

#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend/edit_buffer.h"
#include "frontend/line_editor.h"
#include "frontend/program_driver.h"
#include "frontend/screen_painter.h"
#include "platform/atomic_file.h"
#include "platform/console.h"
#include "platform/dos_keys.h"
#include "platform/screen_lock.h"
#include "platform/text_file.h"
#include "screenfile/date_stamper.h"
#include "platform/glyphs.h"
#include "screenfile/screen_reader.h"
#include "screenfile/screen_save.h"

namespace ScreenEditor {
namespace {

using enum Console::Colour;
using EditBuffer::Effect;

constexpr int InfoRow = 4;
constexpr int InfoColumn = 6;
constexpr int FirstTextRow = 6;
// Cell 1 stands where the form's line editor puts it.
constexpr int FirstTextColumn = 7;
constexpr int StatusRow = 24;
constexpr int StatusColumn = 3;
constexpr int StatusWidth = Console::Columns - StatusColumn + 1;
constexpr int RefusalTone = 700;
constexpr char EscapeKey = DosKeys::Escape;

Board board;
ScreenReader::Opened opened;
EditBuffer::Buffer buffer;
// Said on the status bar in place of its figures until the next key.
std::string notice;
// The status bar as it stands on the screen, which may be behind the text.
std::string shownStatus;

std::string FileName(std::string_view extension) { return opened.content.baseName + std::string(extension); }

int ColourIndexOf(std::string_view ansiCode) {
  for (std::size_t i = 0; i < LineEditor::ColourTable.size(); ++i)
    if (LineEditor::ColourTable[i].ansiCode == ansiCode) return static_cast<int>(i);
  return 0;
}

const LineEditor::ColourEntry& ColourOf(const EditBuffer::Text& text) {
  return LineEditor::ColourTable[static_cast<std::size_t>(text.colour)];
}

// A new version of a stopped save can be left beside the files; with the
// screen locked, nobody else is writing one.
void RemoveLeftovers() {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) names.emplace_back(entry->d_name);
  ::closedir(folder);
  // The new versions are named for the file they replace, in its case.
  for (const std::string& name : names)
    for (Screen::Form form : Screen::Forms)
      if (AtomicFile::IsTemporaryOf(FileName(Screen::Extension(form)), name) ||
          AtomicFile::IsTemporaryOf(opened.names[static_cast<std::size_t>(form)], name))
        ::unlink(name.c_str());
}

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

void PaintInfo() {
  Console::MoveCursor(InfoColumn, InfoRow);
  Console::SetTextColour(Yellow);
  Console::SetBackground(Blue);
  Console::Write("Editing " + opened.content.baseName + "   Colour (F3): ");
  Console::SetTextColour(ColourOf(buffer.text).editColour);
  Console::Write(std::string(3, Glyph::FullBlock));
  Console::SetTextColour(Yellow);
  Console::Write(std::string("   Clear screen (F4): ") + (buffer.text.clear ? "Yes" : "No "));
}

void PaintLines() {
  Console::SetTextColour(ColourOf(buffer.text).editColour);
  Console::SetBackground(Blue);
  for (std::size_t i = 0; i < buffer.text.lines.size(); ++i) {
    Console::MoveCursor(FirstTextColumn, FirstTextRow + static_cast<int>(i));
    Console::WriteGlyphs(buffer.text.lines[i]);
  }
}

std::string Figures() {
  const std::string v(1, Glyph::Vertical);
  return " Line " + std::to_string(buffer.line + 1) + ", column " + std::to_string(buffer.column + 1) + "  " + v +
         " " + std::to_string(buffer.text.lines.size()) + (buffer.text.lines.size() == 1 ? " line " : " lines") +
         "  " + v + (buffer.overtype ? " Overtype " : " Insert   ") + v +
         (buffer.Unsaved() ? " Not saved " : " Saved     ") + v + " F2=Save  Esc=Exit";
}

std::string StatusText() { return notice.empty() ? Figures() : " " + notice; }

// Brings the status bar up to date with the next picture.
void UpdateStatus() { shownStatus = StatusText(); }

// The status bar ends on column 80; writing it there would wrap the
// cursor, which the picture's cursor placement puts right after.
void PaintStatus() {
  Console::MoveCursor(StatusColumn, StatusRow);
  Console::SetTextColour(Black);
  Console::SetBackground(LightGrey);
  Console::Write(Padded(shownStatus, StatusWidth));
}

void Paint() {
  ScreenPainter::PaintScreen();
  PaintInfo();
  PaintLines();
  PaintStatus();
  Console::SetTextColour(ColourOf(buffer.text).editColour);
  Console::SetBackground(Blue);
  Console::MoveCursor(FirstTextColumn + buffer.column, FirstTextRow + buffer.line);
}

void Tone() {
  Console::StartTone(RefusalTone);
  Console::Wait(1);
  Console::StopTone();
}

EditBuffer::Key KeyFrom(int code) {
  if (code != 0) return {false, code};
  return {true, Console::ReadKeyCode()};
}

EditBuffer::Key ReadKey() { return KeyFrom(Console::ReadKeyCode()); }

// The next key. While the status bar is behind the text, a pause in the
// typing brings it up to date first.
EditBuffer::Key ReadKeyAfterPause() {
  while (shownStatus != StatusText()) {
    const int code = Console::ReadKeyCodeWithin(StatusIdleMs);
    if (code != Console::NoKey) return KeyFrom(code);
    UpdateStatus();
    Paint();
  }
  return ReadKey();
}

Screen::Content ContentToSave() {
  Screen::Content content = opened.content;
  content.dateStamp = DateStamper::Today(board.yearForm);
  content.bbsNameField = board.bbsNameField;
  content.sysopNameField = board.sysopNameField;
  content.credit = std::string(CreditText);
  content.ansiColourCode = std::string(ColourOf(buffer.text).ansiCode);
  content.addClearScreen = buffer.text.clear;
  // Fifteen lines are all ended by Enter, as the form ends them, unless
  // the screen as opened had its fifteenth ended by Escape.
  // (A screen of fewer lines always had its last ended by Escape, which
  // says nothing of a fifteenth.)
  const bool lastWasEscaped = opened.content.lines.size() == static_cast<std::size_t>(Screen::MaxLines) &&
                              opened.content.lines.back().endedByEscape;
  content.lines.clear();
  for (const std::string& cells : buffer.text.lines) content.lines.push_back({cells, false});
  content.lines.back().endedByEscape =
      content.lines.size() < static_cast<std::size_t>(Screen::MaxLines) || lastWasEscaped;
  return content;
}

bool Save() {
  const std::string problem = ScreenSave::Save(opened, ContentToSave());
  if (!problem.empty()) {
    notice = "Not saved: " + problem;
    return false;
  }
  buffer.saved = buffer.text;
  notice = "Saved as " + FileName(".BBS") + ", .CLR and .RIP";
  return true;
}

// Escape with changes not saved: Y saves and leaves, N leaves, Escape
// goes back to the text. Other keys are not answers.
bool AskToLeave() {
  for (;;) {
    notice = "Save the changes? Y saves and leaves, N leaves without saving, Esc goes back";
    UpdateStatus();
    Paint();
    const EditBuffer::Key key = ReadKey();
    if (key.extended) continue;
    if (key.code == 'Y' || key.code == 'y') return Save();
    if (key.code == 'N' || key.code == 'n') return true;
    if (key.code == EscapeKey) {
      notice.clear();
      UpdateStatus();
      return false;
    }
  }
}

}  // namespace

Refusal Open(const std::string& baseName, const Board& settings) {
  board = settings;
  // The lock is on the .BBS a form run locks: the one file the board sees
  // under that name, in whatever case the folder spells it.
  // The folder is read once for the lock and the read.
  const std::vector<DosNames::Found> names = ScreenReader::LookUpNames(baseName);
  const DosNames::Found& bbs = names[static_cast<std::size_t>(Screen::Form::Bbs)];
  if (!bbs.clash.empty()) return {bbs.clash, TextFile::AccessDenied};
  if (ScreenLock::Hold(bbs.name) == ScreenLock::Outcome::Busy)
    return {baseName + ": another vantrel is writing this screen", TextFile::AccessDenied};
  opened = ScreenReader::ReadFiles(baseName, names);
  if (!opened.problem.empty()) return {opened.problem, ScreenReader::ExitCodeFor(opened)};
  opened.content.baseName = baseName;
  if (opened.exists) RemoveLeftovers();
  std::vector<std::string> lines;
  for (const Screen::TextLine& line : opened.content.lines) lines.push_back(line.cells);
  buffer = EditBuffer::Open(lines, ColourIndexOf(opened.content.ansiColourCode), opened.content.addClearScreen);
  if (!opened.disagreeing.empty()) {
    std::string names;
    for (const std::string& name : opened.disagreeing) names += (names.empty() ? "" : " and ") + name;
    notice = names + (opened.disagreeing.size() == 1 ? " differs" : " differ") + " from the .BBS; F2 writes " +
             (opened.disagreeing.size() == 1 ? "it" : "them") + " anew";
  }
  return {};
}

int Run() {
  UpdateStatus();
  for (;;) {
    // What a key says on the status bar is shown at once; its figures
    // wait for a pause in the typing.
    if (!notice.empty()) UpdateStatus();
    Paint();
    const EditBuffer::Key key = ReadKeyAfterPause();
    notice.clear();
    switch (EditBuffer::Apply(buffer, key)) {
      case Effect::None:
        break;
      case Effect::Refused:
        Tone();
        break;
      case Effect::Save:
        Save();
        break;
      case Effect::Leave:
        if (!buffer.Unsaved() || AskToLeave()) return ProgramDriver::ShowExitScreen();
        break;
    }
  }
}

}  // namespace ScreenEditor
