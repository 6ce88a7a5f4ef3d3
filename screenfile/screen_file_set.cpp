#include "screenfile/screen_file_set.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/lookup_record.h"
#include "platform/screen_lock.h"
#include "platform/text_file.h"
#include "screenfile/screen_file_snapshot.h"

// Each moment opens the three files one after the other and closes each
// before opening the next, so nothing is held open while the program waits
// for a key and the files on disk are whole up to the last line written.

namespace ScreenFileSet {
namespace {

// The one handle the three files are tested and written through.
TextFile::Handle ScreenFile;
// What the files held before the headers, from the headers to the footers.
ScreenFileSnapshot::Snapshot Earlier;

// A run-time error stop on its way out of a moment: from the headers on,
// every file is put back first, and the stop goes on saying what became
// of them and with the lines typed.
template <typename Moment>
void Guarded(const Moment& moment) {
  try {
    moment();
  } catch (TextFile::Stopped& stop) {
    if (Earlier.Kept()) stop.reason = Earlier.PutBackAll(stop.reason);
    throw;
  }
}

// The board runs on DOS, where welcome2.bbs and WELCOME2.BBS are one file:
// each name is the one the folder already spells, in whatever case. The
// folder is read once for the three names, at the check (and at the
// existence test before it), and the names so found serve every later
// open of the run, each still by its name: a folder of a board's other
// screens and menus is not read again for every line. A record of the
// read kept in the lock file spares the read to later runs while the
// folder stays as it was (LookUpRecord).
struct Names {
  std::string baseName;
  std::array<DosNames::Found, 3> found;
  DosNames::FolderStamp folder;
  std::chrono::steady_clock::time_point readAt;
  bool toRecord = false;  // read from the folder, settled: worth a record
};
Names kept;

// A look-up of a folder that has not changed since, made this recently, is
// as good as the check's own: a batch run's check follows its existence
// test at once; a form's comes after questions, and looks again.
constexpr std::chrono::milliseconds FreshFor{20};

std::vector<std::string> AskedNames(std::string_view baseName) {
  std::vector<std::string> asked;
  for (Screen::Form form : Screen::Forms) asked.push_back(std::string(baseName) + std::string(Screen::Extension(form)));
  return asked;
}

const Names& FreshLookUp(std::string_view baseName) {
  if (kept.baseName == baseName && std::chrono::steady_clock::now() - kept.readAt < FreshFor &&
      DosNames::Unchanged(kept.found[0].name, kept.folder))
    return kept;
  const std::vector<std::string> asked = AskedNames(baseName);
  std::optional<std::vector<DosNames::Found>> found =
      LookUpRecord::Recall(ScreenLock::FileName(baseName), asked, &kept.folder);
  kept.toRecord = false;
  if (!found) {
    found = DosNames::FindAll(asked, &kept.folder);
    kept.toRecord = kept.folder.settled;
  }
  kept.baseName = std::string(baseName);
  std::copy(found->begin(), found->end(), kept.found.begin());
  kept.readAt = std::chrono::steady_clock::now();
  return kept;
}

// Once the run holds the screen, a settled read is written down for the
// runs after it.
void RecordLookUp(std::string_view baseName) {
  if (!kept.toRecord || kept.baseName != baseName) return;
  kept.toRecord = false;
  LookUpRecord::Keep(ScreenLock::LockFileDescriptor(), AskedNames(baseName), kept.found, kept.folder);
}

// The file's name as the last look-up found it.
void AssignScreenFile(Screen::Form form) { TextFile::Assign(ScreenFile, kept.found[static_cast<std::size_t>(form)].name); }

// The mode was chosen on the .BBS file alone. Before the headers touch any
// file, all three must open as the mode and the lines after it will open
// them: otherwise a .RIP that cannot be written would leave the board a
// .BBS and .CLR with a header and no footer, and the screens they held
// before lost. What they hold is kept, for a stop the check cannot foresee.
// A file-size limit is checked here too, against the most a whole screen
// of these answers can take.
std::vector<ScreenFileSnapshot::Earlier> CheckAllWritable(const Screen::Content& content, WriteMode mode) {
  for (const DosNames::Found& found : FreshLookUp(content.baseName).found)
    if (!found.clash.empty()) TextFile::StopForNames(found.clash);
  std::vector<ScreenFileSnapshot::Earlier> earlier;
  for (Screen::Form form : Screen::Forms) {
    AssignScreenFile(form);
    const std::size_t most = Screen::MostBytes(form, content);
    std::optional<std::string> bytes = mode == WriteMode::Append ? TextFile::CheckAppendable(ScreenFile, most)
                                                                 : TextFile::CheckCreatable(ScreenFile, most);
    earlier.push_back({ScreenFile.name, std::move(bytes), ScreenFile.checked});
  }
  return earlier;
}

void OpenForHeader(WriteMode mode) {
  if (mode == WriteMode::Append) {
    TextFile::OpenForAppend(ScreenFile);
  } else {
    TextFile::Create(ScreenFile);
  }
}

// Two runs on one screen would mix their lines into one file: from the
// headers on, a run holds the screen's lock (ScreenLock), which a second
// run, or an edit, meets before it touches anything. It is taken once every
// file is known to be writable, so that a stop at the check changes nothing.
void LockScreen(std::string_view baseName, TextFile::CallSite where = TextFile::CallSite::Here()) {
  const ScreenLock::Taken taken = ScreenLock::Hold(baseName);
  if (taken.outcome == ScreenLock::Outcome::Busy)
    TextFile::RuntimeErrorStop(TextFile::AccessDenied, TextFile::LockOperation, where,
                               "vantrel: " + TextFile::ShownName(baseName) + ": another vantrel is writing this screen\n");
  if (taken.outcome == ScreenLock::Outcome::Failed) TextFile::StopOn(taken.name, taken.error, TextFile::LockOperation, where);
}

// The line and footer moments: every file is opened for appending. Each
// open, write and close names the moment's own call, so that the address of
// a stop tells a line from a footer.
template <typename BytesOf>
void AppendToEach(const BytesOf& bytesOf, TextFile::CallSite where) {
  for (Screen::Form form : Screen::Forms) {
    AssignScreenFile(form);
    TextFile::OpenForAppend(ScreenFile, where);
    TextFile::Write(ScreenFile, bytesOf(form), where);
    TextFile::Close(ScreenFile, where);
  }
}

}  // namespace

bool Exists(std::string_view baseName) {
  const DosNames::Found& bbs = FreshLookUp(baseName).found[static_cast<std::size_t>(Screen::Form::Bbs)];
  if (!bbs.clash.empty()) TextFile::StopForNames(bbs.clash);
  AssignScreenFile(Screen::Form::Bbs);
  TextFile::OpenForReading(ScreenFile);
  if (TextFile::TakeErrorCode() != 0) return false;
  TextFile::Close(ScreenFile);
  return true;
}

void WriteHeaders(const Screen::Content& content, WriteMode mode) {
  Earlier.Forget();
  TextFile::ForgetEnds();
  std::vector<ScreenFileSnapshot::Earlier> earlier = CheckAllWritable(content, mode);
  LockScreen(content.baseName);
  RecordLookUp(content.baseName);
  // From the lock on, the run changes files: the .BBS the lock made first.
  Earlier.Keep(std::move(earlier));
  Guarded([&] {
    for (Screen::Form form : Screen::Forms) {
      AssignScreenFile(form);
      OpenForHeader(mode);
      TextFile::Write(ScreenFile, Screen::Header(form, content));
      TextFile::Close(ScreenFile);
    }
  });
}

void AppendLine(const Screen::Content& content, const Screen::TextLine& line) {
  Earlier.AddLine(line.cells);
  Guarded([&] {
    AppendToEach([&](Screen::Form form) { return Screen::Line(form, content, line); }, TextFile::CallSite::Here());
  });
}

void WriteFooters(const Screen::Content& content) {
  Guarded([&] {
    AppendToEach([&](Screen::Form form) { return Screen::Footer(form, content); }, TextFile::CallSite::Here());
  });
  Earlier.Forget();
}

bool HandleOpen() { return ScreenFile.fd >= 0; }

}  // namespace ScreenFileSet
