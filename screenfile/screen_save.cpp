#include "screenfile/screen_save.h"

#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/screen_lock.h"
#include "platform/text_file.h"

namespace ScreenSave {
namespace {

using Screen::Form;

std::size_t Index(Form form) { return static_cast<std::size_t>(form); }

using Names = std::array<std::string, 3>;

// Each file is replaced under the name the folder spells it in now, in
// whatever case, as the board sees one file: a welcome5.bbs copied in since
// the screen was read is the .BBS that must not have appeared. Two names
// side by side that the board takes for one are refused with their names.
// One read of the folder finds all three.
std::string FindNames(const ScreenReader::Opened& opened, Names& names) {
  const std::vector<DosNames::Found> found = ScreenReader::LookUpNames(opened.content.baseName);
  for (Form form : Screen::Forms) {
    if (!found[Index(form)].clash.empty()) return found[Index(form)].clash;
    names[Index(form)] = found[Index(form)].name;
  }
  return {};
}

// Puts back a file that was already replaced when a later one failed.
// The .BBS put back is a new file again, locked before it is in place as
// the one it replaces was: the edit goes on, and so does its lock.
void PutBack(const ScreenReader::Opened& opened, const std::string& name, Form form) {
  if (!opened.present[Index(form)]) {
    ::unlink(name.c_str());
    return;
  }
  AtomicFile::Pending pending;
  if (AtomicFile::Prepare(name, opened.bytes[Index(form)], pending).empty()) {
    if (form == Form::Bbs) ScreenLock::Adopt(pending.fd);
    AtomicFile::Commit(pending);
  }
  AtomicFile::Discard(pending);
}

}  // namespace

std::array<std::string, 3> NewBytes(const ScreenReader::Opened& opened, const Screen::Content& content) {
  std::array<std::string, 3> bytes;
  for (Form form : Screen::Forms) {
    const std::size_t i = Index(form);
    bytes[i] = opened.bytes[i].substr(0, opened.newestStart[i]) + WholeScreen(form, content);
  }
  return bytes;
}

std::string Save(ScreenReader::Opened& opened, const Screen::Content& content) {
  const std::array<std::string, 3> bytes = NewBytes(opened, content);
  std::array<AtomicFile::Pending, 3> pending;
  Names names;
  std::string problem = FindNames(opened, names);
  for (Form form : Screen::Forms) {
    if (!problem.empty()) break;
    problem = AtomicFile::Prepare(names[Index(form)], bytes[Index(form)], pending[Index(form)]);
  }
  // The .BBS first: it is the one a form run looks at and locks, and the
  // one that must not have appeared meanwhile.
  std::size_t committed = 0;
  if (problem.empty()) {
    ScreenLock::LetGoOfReplaced(names[Index(Form::Bbs)]);
    ScreenLock::Adopt(pending[Index(Form::Bbs)].fd);
    for (Form form : Screen::Forms) {
      problem = AtomicFile::Commit(pending[Index(form)], form == Form::Bbs && !opened.exists);
      // A folder that could not be flushed has the new file in place all
      // the same; the save stands, as the rename does.
      if (!problem.empty() && !pending[Index(form)].temporary.empty()) break;
      problem.clear();
      ++committed;
    }
  }
  if (committed < Screen::Forms.size()) {
    for (std::size_t i = 0; i < committed; ++i) PutBack(opened, names[i], Screen::Forms[i]);
  }
  for (AtomicFile::Pending& p : pending) AtomicFile::Discard(p);
  if (committed < Screen::Forms.size()) return problem;

  for (Form form : Screen::Forms) {
    opened.bytes[Index(form)] = bytes[Index(form)];
    opened.present[Index(form)] = true;
  }
  opened.names = names;
  opened.exists = true;
  opened.disagreeing.clear();
  opened.content = content;
  opened.screens = std::max(opened.screens, 1);
  return {};
}

}  // namespace ScreenSave
