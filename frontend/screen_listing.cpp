#include "frontend/screen_listing.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/setup_dialog.h"
#include "platform/codepage.h"
#include "platform/dos_names.h"
#include "platform/exit_codes.h"
#include "platform/shown_text.h"
#include "platform/text_file.h"
#include "screenfile/screen_reader.h"

namespace ScreenListing {
namespace {

constexpr std::string_view ScreenKeys = "23456789N";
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
  std::string upper;
  for (char c : operand) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper.size() == 1 && ScreenKeys.find(upper[0]) != std::string_view::npos)
    return SetupDialog::BaseNameFor(upper[0]);
  for (char key : ScreenKeys)
    if (upper == SetupDialog::BaseNameFor(key)) return upper;
  return {};
}

}  // namespace

bool IsScreenName(const std::string& operand) { return !BaseNameOf(operand).empty(); }

Operands ShowOperands(const std::vector<std::string>& operands, const std::string& folder) {
  Operands shown;
  std::vector<std::string>& files = shown.files;
  for (const std::string& operand : operands) {
    const std::string baseName = BaseNameOf(operand);
    if (baseName.empty()) {
      files.push_back(operand);
      continue;
    }
    const std::string stem = (folder.empty() ? "" : folder + "/") + baseName;
    const std::size_t before = files.size();
    for (DosNames::Found& found : ScreenReader::LookUpNames(stem)) {
      if (!found.clash.empty()) return {{}, std::move(found.clash)};
      if (::access(found.name.c_str(), F_OK) == 0) files.push_back(std::move(found.name));
    }
    // None there: the .BBS is named, so that the show says it is missing.
    if (files.size() == before) files.push_back(stem + ".BBS");
  }
  return shown;
}

int PrintText(const std::string& baseName) {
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
  for (const Screen::TextLine& line : opened.content.lines) text += Utf8Of(line.cells) + "\n";
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int PrintList() {
  // Every screen's three names with one read of the folder, which holds
  // the board's other screens and menus too.
  std::vector<std::string> asked;
  for (char key : ScreenKeys)
    for (Screen::Form form : Screen::Forms) asked.push_back(SetupDialog::BaseNameFor(key) + std::string(Screen::Extension(form)));
  const std::vector<DosNames::Found> found = DosNames::FindAll(asked);
  std::string listing;
  for (std::size_t screen = 0; screen < ScreenKeys.size(); ++screen) {
    const std::string baseName = SetupDialog::BaseNameFor(ScreenKeys[screen]);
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
              (opened.screens == 1 ? " screen   " : " screens  ") + FirstWords(opened.content);
    }
    listing += line + "\n";
  }
  std::fputs(listing.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace ScreenListing
