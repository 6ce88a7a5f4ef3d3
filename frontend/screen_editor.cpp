#include "frontend/screen_editor.h"

#include <cstdio>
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

std::string FileName(const Session& s, std::string_view extension) {
  return s.opened.content.baseName + std::string(extension);
}

int ColourIndexOf(std::string_view ansiCode) { return LineEditor::ColourOfCode(ansiCode).choice - '0'; }

const LineEditor::ColourEntry& ColourOf(const EditBuffer::Text& text) {
  return LineEditor::ColourTable[static_cast<std::size_t>(text.colour)];
}

// A new version, or an old file's second name, of a stopped save can be
// left beside the files, in the folders their links lead to too; with the
// screen locked, nobody else is writing one.
void RemoveLeftovers(const Session& s) {
  std::vector<std::string> names(s.opened.names.begin(), s.opened.names.end());
  // The new versions are named for the file they replace, in its case.
  for (Screen::Form form : Screen::Forms) names.push_back(FileName(s, Screen::Extension(form)));
  AtomicFile::RemoveLeftovers(names);
}

EditBuffer::Buffer BufferOf(const ScreenReader::Opened& opened) {
  std::vector<std::string> lines;
  for (const Screen::TextLine& line : opened.content.lines) lines.push_back(line.cells);
  return EditBuffer::Open(lines, ColourIndexOf(opened.content.ansiColourCode), opened.content.addClearScreen);
}

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

void PaintInfo(const Session& s) {
  Console::MoveCursor(InfoColumn, InfoRow);
  Console::SetTextColour(Yellow);
  Console::SetBackground(Blue);
  Console::Write("Editing " + s.opened.content.baseName + "   Colour (F3): ");
  Console::SetTextColour(ColourOf(s.buffer.text).editColour);
  Console::Write(std::string(3, Glyph::FullBlock));
  Console::SetTextColour(Yellow);
  Console::Write(std::string("   Clear screen (F4): ") + (s.buffer.text.clear ? "Yes" : "No "));
}

void PaintLines(const Session& s) {
  const EditBuffer::Buffer& buffer = s.buffer;
  Console::SetTextColour(ColourOf(buffer.text).editColour);
  Console::SetBackground(Blue);
  for (std::size_t i = 0; i < buffer.text.lines.size(); ++i) {
    Console::MoveCursor(FirstTextColumn, FirstTextRow + static_cast<int>(i));
    Console::WriteGlyphs(buffer.text.lines[i]);
  }
}

std::string Figures(const Session& s) {
  const EditBuffer::Buffer& buffer = s.buffer;
  const std::string v(1, Glyph::Vertical);
  return " Line " + std::to_string(buffer.line + 1) + ", column " + std::to_string(buffer.column + 1) + "  " + v +
         " " + std::to_string(buffer.text.lines.size()) + (buffer.text.lines.size() == 1 ? " line " : " lines") +
         "  " + v + (buffer.overtype ? " Overtype " : " Insert   ") + v +
         (buffer.Unsaved() ? " Not saved " : " Saved     ") + v + " F2=Save  Esc=Exit";
}

std::string StatusText(const Session& s) { return s.notice.empty() ? Figures(s) : " " + s.notice; }

// Brings the status bar up to date with the next picture.
void UpdateStatus(Session& s) { s.shownStatus = StatusText(s); }

// The status bar ends on column 80; writing it there would wrap the
// cursor, which the picture's cursor placement puts right after.
void PaintStatus(const Session& s) {
  Console::MoveCursor(StatusColumn, StatusRow);
  Console::SetTextColour(Black);
  Console::SetBackground(LightGrey);
  Console::Write(Padded(s.shownStatus, StatusWidth));
}

void Paint(const Session& s) {
  const EditBuffer::Buffer& buffer = s.buffer;
  ScreenPainter::PaintScreen();
  PaintInfo(s);
  PaintLines(s);
  PaintStatus(s);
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
EditBuffer::Key ReadKeyAfterPause(Session& s) {
  while (s.shownStatus != StatusText(s)) {
    const int code = Console::ReadKeyCodeWithin(StatusIdleMs);
    if (code != Console::NoKey) return KeyFrom(code);
    UpdateStatus(s);
    Paint(s);
  }
  return ReadKey();
}

Screen::Content ContentToSave(const Session& s) {
  const ScreenReader::Opened& opened = s.opened;
  const EditBuffer::Buffer& buffer = s.buffer;
  Screen::Content content = opened.content;
  content.dateStamp = DateStamper::Today(s.board.yearForm);
  content.bbsNameField = s.board.bbsNameField;
  content.sysopNameField = s.board.sysopNameField;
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

// How each file went, said where one was written in place: "Saved
// WELCOME5: .BBS renamed, .CLR .RIP in place (another user's file)".
std::string SavedNotice(const Session& s, const ScreenSave::Result& result) {
  bool allRenamed = true;
  for (AtomicFile::Way way : result.ways) allRenamed = allRenamed && way == AtomicFile::Way::Renamed;
  if (allRenamed) return "Saved as " + FileName(s, ".BBS") + ", .CLR and .RIP";
  std::string notice = "Saved " + s.opened.content.baseName + ":";
  for (std::size_t i = 0; i < Screen::Forms.size(); ++i) {
    const bool sameAsBefore =
        i > 0 && result.ways[i] == result.ways[i - 1] && result.whys[i] == result.whys[i - 1];
    if (i > 0 && !sameAsBefore) notice += result.ways[i - 1] == AtomicFile::Way::Renamed ? " renamed," : " in place (" + result.whys[i - 1] + "),";
    notice += " " + std::string(Screen::Extension(Screen::Forms[i]));
  }
  return notice + (result.ways.back() == AtomicFile::Way::Renamed ? " renamed" : " in place (" + result.whys.back() + ")");
}

// Another program changed the files since they were read: R reads its
// version (the edit's text one undo away), O saves over it, Escape goes
// back to the text. Other keys are not answers.
bool OfferOnChange(Session& s) {
  for (;;) {
    s.notice = "Another program changed the files: R reloads, O saves over, Esc goes back";
    UpdateStatus(s);
    Paint(s);
    const EditBuffer::Key key = ReadKey();
    if (key.extended) continue;
    if (key.code == 'O' || key.code == 'o') return Save(s, ScreenSave::Changes::WrittenOver);
    if (key.code == 'R' || key.code == 'r') {
      ScreenReader::Opened fresh = ScreenReader::ReadFiles(s.opened.content.baseName);
      if (!fresh.problem.empty()) {
        s.notice = "Not reloaded: " + fresh.problem;
        return false;
      }
      fresh.content.baseName = s.opened.content.baseName;
      EditBuffer::Buffer reloaded = BufferOf(fresh);
      reloaded.undo.push_back({s.buffer.text, s.buffer.line, s.buffer.column});
      s.opened = std::move(fresh);
      s.buffer = std::move(reloaded);
      s.notice = "Reloaded the other program's version; Ctrl+Z brings your text back";
      return false;
    }
    if (key.code == EscapeKey) {
      s.notice = "Not saved";
      return false;
    }
  }
}

}  // namespace

bool Save(Session& s, ScreenSave::Changes changes) {
  const ScreenSave::Result result = ScreenSave::Save(s.opened, ContentToSave(s), changes);
  if (result.changedElsewhere) return OfferOnChange(s);
  if (!result.problem.empty()) {
    s.notice = "Not saved: " + result.problem;
    // What could not be put back matters more than why the save failed,
    // and comes first where the bar has room for one of them.
    if (!result.notPutBack.empty()) {
      s.notice = "Not saved, and";
      s.notPutBack.push_back(result.problem);
    }
    for (const std::string& why : result.notPutBack) {
      s.notice += (s.notice.ends_with("and") ? " " : "; ") + why;
      s.notPutBack.push_back(why);
    }
    return false;
  }
  s.buffer.saved = s.buffer.text;
  s.notice = SavedNotice(s, result);
  return true;
}

namespace {

// Escape with changes not saved: Y saves and leaves, N leaves, Escape
// goes back to the text. Other keys are not answers.
bool AskToLeave(Session& s) {
  for (;;) {
    s.notice = "Save the changes? Y saves and leaves, N leaves without saving, Esc goes back";
    UpdateStatus(s);
    Paint(s);
    const EditBuffer::Key key = ReadKey();
    if (key.extended) continue;
    if (key.code == 'Y' || key.code == 'y') return Save(s);
    if (key.code == 'N' || key.code == 'n') return true;
    if (key.code == EscapeKey) {
      s.notice.clear();
      UpdateStatus(s);
      return false;
    }
  }
}

// What could not be put back is said again on standard error, once the
// terminal is given back, after why the save failed.
std::string EndReason(const Session& s) {
  std::string reason;
  for (const std::string& why : s.notPutBack) reason += "vantrel: " + why + "\n";
  return reason;
}

}  // namespace

Refusal Open(const std::string& baseName, const Board& board, Session& s) {
  s.board = board;
  // The screen's own lock, held to the end of the edit: the form, a batch
  // run and a second edit meet it whatever happens to the files meanwhile,
  // a screen not made yet included.
  const ScreenLock::Taken lock = ScreenLock::Hold(baseName);
  if (lock.outcome == ScreenLock::Outcome::Busy)
    return {baseName + ": another vantrel is writing this screen", TextFile::AccessDenied};
  s.opened = ScreenReader::ReadFiles(baseName);
  if (!s.opened.problem.empty()) return {s.opened.problem, ScreenReader::ExitCodeFor(s.opened)};
  s.opened.content.baseName = baseName;
  RemoveLeftovers(s);
  s.buffer = BufferOf(s.opened);
  if (!s.opened.disagreeing.empty()) {
    std::string names;
    for (const std::string& name : s.opened.disagreeing) names += (names.empty() ? "" : " and ") + name;
    s.notice = names + (s.opened.disagreeing.size() == 1 ? " differs" : " differ") + " from the .BBS; F2 writes " +
               (s.opened.disagreeing.size() == 1 ? "it" : "them") + " anew";
  }
  // A form run broken off left it so; the board shows it without its
  // footer until it is saved.
  if (s.opened.Unfinished()) s.notice = baseName + " is unfinished: its footer is missing; F2 writes it whole";
  return {};
}

int Run(Session& s) {
  UpdateStatus(s);
  for (;;) {
    // What a key says on the status bar is shown at once; its figures
    // wait for a pause in the typing.
    if (!s.notice.empty()) UpdateStatus(s);
    Paint(s);
    const EditBuffer::Key key = ReadKeyAfterPause(s);
    s.notice.clear();
    switch (EditBuffer::Apply(s.buffer, key)) {
      case Effect::None:
        break;
      case Effect::Refused:
        Tone();
        break;
      case Effect::Save:
        Save(s);
        break;
      case Effect::Leave:
        if (!s.buffer.Unsaved() || AskToLeave(s)) {
          const int exitCode = ProgramDriver::ShowExitScreen();
          std::fputs(EndReason(s).c_str(), stderr);
          return exitCode;
        }
        break;
    }
  }
}

}  // namespace ScreenEditor
