#include "frontend/screen_listing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/line_editor.h"
#include "frontend/screen_names.h"
#include "platform/codepage.h"
#include "platform/dos_names.h"
#include "platform/exit_codes.h"
#include "platform/shown_text.h"
#include "platform/standard_output.h"
#include "platform/text_file.h"
#include "screenfile/screen_reader.h"

namespace ScreenListing {
namespace {

constexpr std::size_t FirstWordsWidth = 36;

std::string Utf8Of(std::string_view cells) {
  const std::size_t end = cells.find_last_not_of(' ');
  std::string text;
  for (std::size_t i = 0; end != std::string_view::npos && i <= end; ++i)
    text += Codepage::ToUtf8(static_cast<unsigned char>(cells[i]));
  return text;
}

// Up to `width` characters of the text, cut at a blank where one is near.
std::string FirstWords(const Screen::Content& content) {
  std::string words;
  for (const Screen::TextLine& line : content.lines) {
    const std::size_t first = line.cells.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    std::string cells = line.cells.substr(first);
    cells.erase(cells.find_last_not_of(' ') + 1);
    words += (words.empty() ? "" : " ") + cells;
    if (words.size() > FirstWordsWidth) break;
  }
  if (words.size() > FirstWordsWidth) {
    std::size_t cut = words.rfind(' ', FirstWordsWidth);
    if (cut == std::string::npos || cut < FirstWordsWidth / 2) cut = FirstWordsWidth;
    words = words.substr(0, cut) + "...";
  }
  return Utf8Of(words);
}

std::string BaseNameOf(const std::string& operand) {
  const std::optional<char> key = ScreenNames::KeyOf(operand);
  return key ? ScreenNames::BaseNameFor(*key) : std::string();
}

std::string LinesOf(const Screen::Content& content) {
  return std::to_string(content.lines.size()) + (content.lines.size() == 1 ? " line" : " lines");
}

}  // namespace

bool IsScreenName(const std::string& operand) { return !BaseNameOf(operand).empty(); }

bool IsMissingHere(const std::string& operand) {
  if (operand.find('/') != std::string::npos || IsScreenName(operand)) return false;
  return ::access(DosNames::Find(operand).name.c_str(), F_OK) != 0 && errno == ENOENT;
}

namespace {

// Where a FILE alone was looked for, and how to name it where the board's
// folder has it: by its screen's NAME when it is a screen's file.
std::string WhereLooked(const std::string& operand, const Looked& looked) {
  std::string said =
      looked.here.empty() ? "not in the current folder" : "not in the folder " + ShownText::Name(looked.here);
  if (looked.board.empty()) return said;
  const DosNames::Found there = DosNames::Find(looked.board + "/" + operand);
  if (!there.clash.empty() || ::access(there.name.c_str(), F_OK) != 0) return said;
  const std::size_t dot = operand.rfind('.');
  std::string extension = dot == std::string::npos ? "" : operand.substr(dot);
  for (char& c : extension) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  const std::optional<char> key = dot == std::string::npos ? std::nullopt : ScreenNames::KeyOf(operand.substr(0, dot));
  const bool screenFile = key && std::any_of(Screen::Forms.begin(), Screen::Forms.end(),
                                             [&](Screen::Form form) { return Screen::Extension(form) == extension; });
  const std::string name = screenFile ? std::string(1, *key) : ShownText::Quoted(there.name);
  return said + "; the board's folder " + ShownText::Name(looked.board) + " has it: say " + looked.command + " " + name;
}

}  // namespace

Operands ShowOperands(const std::vector<std::string>& operands, const std::string& folder, const Looked& looked) {
  Operands shown;
  const auto add = [&](std::string file, std::string picture, std::string missing = {}) {
    shown.files.push_back(std::move(file));
    shown.pictures.push_back(std::move(picture));
    shown.missing.push_back(std::move(missing));
  };
  for (const std::string& operand : operands) {
    const std::string baseName = BaseNameOf(operand);
    if (baseName.empty()) {
      add(operand, operand + ".png", IsMissingHere(operand) ? WhereLooked(operand, looked) : "");
      continue;
    }
    const std::string stem = (folder.empty() ? "" : folder + "/") + baseName;
    const std::size_t before = shown.files.size();
    for (DosNames::Found& found : ScreenReader::LookUpNames(stem)) {
      if (!found.clash.empty()) return {{}, {}, {}, std::move(found.clash)};
      if (::access(found.name.c_str(), F_OK) != 0) continue;
      // The picture goes into the current folder, never beside the board's
      // live screens.
      const std::size_t slash = found.name.rfind('/');
      add(found.name, found.name.substr(slash == std::string::npos ? 0 : slash + 1) + ".png");
    }
    // None there: the .BBS is named, so that the show says it is missing.
    if (shown.files.size() == before) add(stem + ".BBS", baseName + ".BBS.png");
  }
  return shown;
}

int PrintText(const std::string& baseName, bool choices) {
  const ScreenReader::Opened opened = ScreenReader::ReadFiles(baseName);
  std::string problem = opened.problem;
  int code = ScreenReader::ExitCodeFor(opened);
  if (problem.empty() && !opened.exists) {
    problem = baseName + ".BBS: No such file or directory";
    code = ExitCode::Unreadable;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
    return code;
  }
  std::string text;
  if (choices)
    text = std::string("--colour=") + LineEditor::ColourOfCode(opened.content.ansiColourCode).choice +
           (opened.content.addClearScreen ? " --clear\n" : " --no-clear\n");
  for (const Screen::TextLine& line : opened.content.lines) text += Utf8Of(line.cells) + "\n";
  StandardOutput::Put(text);
  return StandardOutput::Finish();
}

int PrintList() {
  // Every screen's three names with one read of the folder, which holds
  // the board's other screens and menus too.
  std::vector<std::string> asked;
  for (const ScreenNames::Entry& screen : ScreenNames::Table)
    for (Screen::Form form : Screen::Forms) asked.push_back(std::string(screen.baseName) + std::string(Screen::Extension(form)));
  const std::vector<DosNames::Found> found = DosNames::FindAll(asked);
  std::string listing;
  for (std::size_t screen = 0; screen < ScreenNames::Table.size(); ++screen) {
    const std::string baseName(ScreenNames::Table[screen].baseName);
    const auto names = found.begin() + static_cast<std::ptrdiff_t>(screen * Screen::Forms.size());
    // A screen copied in lower case is one line, under its screen name.
    const ScreenReader::Opened opened =
        ScreenReader::ReadFiles(baseName, std::vector<DosNames::Found>(names, names + Screen::Forms.size()));
    if (opened.twoNames) {
      std::fprintf(stderr, "vantrel: %s\n", opened.problem.c_str());
      return ScreenReader::ExitCodeFor(opened);
    }
    std::string files;
    bool any = false;
    for (Screen::Form form : Screen::Forms) {
      const std::string extension(Screen::Extension(form).substr(1));
      const bool there = ::access(opened.names[static_cast<std::size_t>(form)].c_str(), F_OK) == 0;
      any = any || there;
      files += (files.empty() ? "" : " ") + (there ? extension : std::string(extension.size(), '-'));
    }
    if (!any) continue;
    std::string line = baseName + "  " + files + "  ";
    if (!opened.problem.empty()) {
      line += opened.problem.substr(opened.problem.find(": ") + 2);
    } else if (!opened.exists) {
      line += "no .BBS";
    } else if (opened.screens == 0) {
      line += "no screen";
    } else {
      // The date field is the file's own bytes: a hand-made one may hold
      // a terminal's escape sequence, which is shown, never sent.
      line += ShownText::Text(opened.content.dateStamp) + "  " + std::to_string(opened.screens) +
              (opened.screens == 1 ? " screen   " : " screens  ");
      if (opened.Unfinished()) line += "unfinished, " + LinesOf(opened.content) + "  ";
      line += std::string("colour ") + LineEditor::ColourOfCode(opened.content.ansiColourCode).choice +
              (opened.content.addClearScreen ? ", clear yes  " : ", clear no   ") + FirstWords(opened.content);
    }
    listing += line + "\n";
  }
  StandardOutput::Put(listing);
  return StandardOutput::Finish();
}

}  // namespace ScreenListing
