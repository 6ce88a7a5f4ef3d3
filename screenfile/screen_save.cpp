#include "screenfile/screen_save.h"

#include "platform/shown_text.h"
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

// The files another tool changed, made or removed since they were read.
std::string ChangedSinceRead(const ScreenReader::Opened& opened, const Names& names) {
  std::string changed;
  std::size_t count = 0;
  for (Form form : Screen::Forms) {
    const std::size_t i = Index(form);
    if (AtomicFile::StillHolds(names[i], opened.stamps[i], opened.bytes[i])) continue;
    // The .BBS the form looks at first: one made where there was none.
    if (form == Form::Bbs && !opened.exists) return ShownText::Name(names[i]) + ": made by someone else meanwhile";
    changed += (changed.empty() ? "" : ", ") + ShownText::Name(names[i]);
    ++count;
  }
  if (changed.empty()) return {};
  return changed + (count == 1 ? " was changed by another program since it was read"
                               : " were changed by another program since they were read");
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

Result Save(ScreenReader::Opened& opened, const Screen::Content& content, Changes changes) {
  Result result;
  const std::array<std::string, 3> bytes = NewBytes(opened, content);
  std::array<AtomicFile::Pending, 3> pending;
  Names names;
  result.problem = FindNames(opened, names);
  if (result.problem.empty() && changes == Changes::Refused) {
    result.problem = ChangedSinceRead(opened, names);
    result.changedElsewhere = !result.problem.empty();
  }
  // Every new version written first, then every one flushed, then the
  // renames: the disk waits once for all three.
  for (Form form : Screen::Forms)
    if (result.problem.empty()) result.problem = AtomicFile::Prepare(names[Index(form)], bytes[Index(form)], pending[Index(form)]);
  for (Form form : Screen::Forms)
    if (result.problem.empty()) result.problem = AtomicFile::Flush(pending[Index(form)]);
  // The .BBS first: it is the one a form run looks at, and the one that
  // must not have appeared meanwhile.
  std::size_t committed = 0;
  const bool bbsMissing = !AtomicFile::StampOf(names[Index(Form::Bbs)]).present;
  for (Form form : Screen::Forms) {
    if (!result.problem.empty()) break;
    result.problem = AtomicFile::Commit(pending[Index(form)], form == Form::Bbs && bbsMissing);
    if (result.problem.empty()) ++committed;
  }
  if (committed == Screen::Forms.size()) {
    // A folder that could not be flushed has the new files in place all
    // the same; the save stands, as the renames do.
    AtomicFile::FlushFolders(pending);
    for (Form form : Screen::Forms) {
      result.ways[Index(form)] = pending[Index(form)].way;
      result.whys[Index(form)] = pending[Index(form)].why;
      AtomicFile::Finish(pending[Index(form)]);
    }
  } else {
    for (std::size_t i = Screen::Forms.size(); i-- > 0;)
      if (std::string why = AtomicFile::PutBack(pending[i]); !why.empty()) result.notPutBack.push_back(std::move(why));
    for (AtomicFile::Pending& p : pending) AtomicFile::Discard(p);
    return result;
  }

  for (Form form : Screen::Forms) {
    const std::size_t i = Index(form);
    opened.bytes[i] = bytes[i];
    opened.present[i] = true;
    opened.stamps[i] = AtomicFile::StampOf(names[i]);
  }
  opened.names = names;
  opened.exists = true;
  opened.disagreeing.clear();
  opened.content = content;
  opened.screens = std::max(opened.screens, 1);
  return result;
}

}  // namespace ScreenSave
