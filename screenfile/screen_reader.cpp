#include "screenfile/screen_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exit_codes.h"
#include "platform/dos_names.h"
#include "platform/shown_text.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace ScreenReader {
namespace {

using Screen::Content;
using Screen::Form;
using Screen::TextLine;

constexpr char ClearScreenByte = '\x0C';
constexpr char EndOfFileMark = '\x1A';

std::size_t Index(Form form) { return static_cast<std::size_t>(form); }

std::string FileName(const std::string& baseName, Form form) {
  return baseName + std::string(Screen::Extension(form));
}

// Where a field stands in a piece of the layout: the piece is built twice
// with the field filled by two different bytes, and the first byte that
// differs is the field's. So the reader knows no offsets of its own: they
// come from the layout.
template <typename Build>
std::size_t FieldOffset(Build build) {
  const std::string a = build('A'), b = build('B');
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

// The .BBS taken apart one screen at a time, with the layout's rows
// counted from the file's start for the messages.
class BbsParser {
 public:
  BbsParser(const std::string& baseName, std::string_view bytes) : bytes_(bytes), name_(FileName(baseName, Form::Bbs)) {
    probe_.baseName = baseName;
    probe_.dateStamp = "00-00-00";
    bbsNameAt_ = FieldOffset([&](char c) { return Header(Form::Bbs, With(&Content::bbsNameField, c)); });
    sysopNameAt_ = FieldOffset([&](char c) { return Header(Form::Bbs, With(&Content::sysopNameField, c)); });
    dateAt_ = FieldOffset([&](char c) { return Header(Form::Bbs, With(&Content::dateStamp, c)); });
    creditAt_ = FieldOffset([&](char c) { return Footer(Form::Bbs, With(&Content::credit, c)); });
    cellsAt_ = FieldOffset([&](char c) { return Line(Form::Bbs, probe_, TextLine{std::string(Screen::LineWidth, c)}); });
    headerSize_ = Header(Form::Bbs, probe_).size();
    lineSize_ = Line(Form::Bbs, probe_, TextLine{}).size();
    footerSize_ = Footer(Form::Bbs, probe_).size();
  }

  // Every screen in turn; the last one whole is the newest.
  void Parse(Opened& opened) {
    while (position_ < bytes_.size() && opened.problem.empty()) {
      if (std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), bytes_.end(),
                      [](char c) { return c == EndOfFileMark; }))
        break;
      const std::size_t start = position_;
      Content content;
      if (std::string problem = ParseScreen(content); !problem.empty()) {
        opened.problem = ShownText::Name(name_) + ": " + problem;
        return;
      }
      ++opened.screens;
      opened.newestStart[Index(Form::Bbs)] = start;
      opened.unfinished[Index(Form::Bbs)] = unfinished_;
      opened.content = std::move(content);
    }
  }

 private:
  Content With(std::string Content::*field, char c) const {
    Content content = probe_;
    content.*field = std::string((probe_.*field).size(), c);
    return content;
  }

  std::string Take(std::size_t at, std::size_t size) const {
    return std::string(bytes_.substr(std::min(at, bytes_.size()), size));
  }

  // The row of the first byte where `expected` and the file part from
  // `at` differ, counted from the file's start.
  int RowOfMismatch(std::string_view expected, std::size_t at) const {
    const std::string_view actual = bytes_.substr(at, expected.size());
    const std::size_t differs =
        static_cast<std::size_t>(std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
                                 expected.begin());
    return row_ + 1 + static_cast<int>(std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(
                                                                                       std::min(differs, expected.size())),
                                              '\n'));
  }

  bool Matches(std::string_view expected) const { return bytes_.substr(position_, expected.size()) == expected; }

  // Whether the file ends inside `expected`, or just before it: where a
  // form run was broken off (a break, a kill, a power loss) before its
  // footer, the file ends after a whole text line or inside the piece it
  // was writing.
  bool EndsWithin(std::string_view expected) const {
    const std::string_view rest = bytes_.substr(position_);
    return rest.size() < expected.size() && expected.starts_with(rest);
  }

  // A screen this program began and did not finish: the header and the
  // lines so far are kept, whatever the file holds of the piece after them
  // is dropped, and the screen is the file's last.
  std::string Unfinished(std::size_t start, Content& content) {
    for (TextLine& line : content.lines) line.endedByEscape = false;
    std::string begun = Header(Form::Bbs, content);
    for (const TextLine& line : content.lines) begun += Line(Form::Bbs, content, line);
    if (begun != bytes_.substr(start, position_ - start))
      return "the screen ending at row " + std::to_string(row_) + " is not one of this program's layout";
    position_ = bytes_.size();
    unfinished_ = true;
    return {};
  }

  std::string ParseScreen(Content& content) {
    const std::size_t start = position_;
    content.baseName = probe_.baseName;
    content.addClearScreen = bytes_[position_] == ClearScreenByte;
    if (content.addClearScreen) ++position_;
    content.bbsNameField = Take(position_ + bbsNameAt_, probe_.bbsNameField.size());
    content.sysopNameField = Take(position_ + sysopNameAt_, probe_.sysopNameField.size());
    content.dateStamp = Take(position_ + dateAt_, probe_.dateStamp.size());
    Content header = content;
    header.addClearScreen = false;
    const std::string expectedHeader = Header(Form::Bbs, header);
    if (!Matches(expectedHeader))
      return "row " + std::to_string(RowOfMismatch(expectedHeader, position_)) +
             " is not the header of this program's layout";
    position_ += headerSize_;
    row_ += static_cast<int>(std::count(expectedHeader.begin(), expectedHeader.end(), '\n'));

    for (;;) {
      Content footer = content;
      footer.credit = Take(position_ + creditAt_, probe_.credit.size());
      const std::string expectedFooter = Footer(Form::Bbs, footer);
      if (Matches(expectedFooter)) {
        content.credit = footer.credit;
        position_ += footerSize_;
        row_ += static_cast<int>(std::count(expectedFooter.begin(), expectedFooter.end(), '\n'));
        break;
      }
      if (EndsWithin(expectedFooter)) return Unfinished(start, content);
      if (static_cast<int>(content.lines.size()) == Screen::MaxLines)
        return "row " + std::to_string(row_ + 1) + " is not the footer of this program's layout";
      TextLine line{Take(position_ + cellsAt_, Screen::LineWidth)};
      line.cells.resize(Screen::LineWidth, ' ');
      const std::string expectedLine = Line(Form::Bbs, content, line);
      if (!Matches(expectedLine)) {
        if (EndsWithin(expectedLine)) return Unfinished(start, content);
        return "row " + std::to_string(row_ + 1) + " is not a text line of this program's layout";
      }
      content.lines.push_back(std::move(line));
      position_ += lineSize_;
      ++row_;
    }
    if (!content.lines.empty()) content.lines.back().endedByEscape = content.lines.size() < Screen::MaxLines;
    // Taken apart piece by piece, the screen must also be the one the
    // layouts build whole.
    if (WholeScreen(Form::Bbs, content) != bytes_.substr(start, position_ - start))
      return "the screen ending at row " + std::to_string(row_) + " is not one of this program's layout";
    return {};
  }

  std::string_view bytes_;
  std::string name_;
  Content probe_;
  std::size_t bbsNameAt_, sysopNameAt_, dateAt_, creditAt_, cellsAt_;
  std::size_t headerSize_, lineSize_, footerSize_;
  std::size_t position_ = 0;
  int row_ = 0;
  bool unfinished_ = false;
};

// The colour codes a screen's text can have: ESC [ 1 ; 3x m.
std::vector<std::string> ColourCodes() {
  std::vector<std::string> codes;
  for (char digit = '0'; digit <= '7'; ++digit) codes.push_back(std::string("3") + digit);
  return codes;
}

// The last text colour set in a file, for a file that is not the screen in
// its form: ESC [ 1 ; 3x m.
std::optional<std::string> LastColourCode(std::string_view bytes) {
  constexpr std::string_view Lead = "\x1B[1;3";
  for (std::size_t at = bytes.rfind(Lead); at != std::string_view::npos; at = at == 0 ? std::string_view::npos : bytes.rfind(Lead, at - 1)) {
    if (at + Lead.size() + 1 < bytes.size() && bytes[at + Lead.size()] >= '0' && bytes[at + Lead.size()] <= '7' &&
        bytes[at + Lead.size() + 1] == 'm')
      return std::string("3") + bytes[at + Lead.size()];
  }
  return std::nullopt;
}

// Where the newest screen of a file that is not in its form seems to
// begin: the last start of the form's header, with a clear-screen byte
// before it. LeadIn alone is no mark: a text line may hold the same two
// glyphs, and the save would keep the old screen down to them. The start
// is the header's bytes that no answer changes, found as the layout
// builds them for two screens that differ in every field.
std::size_t LastLeadIn(Form form, std::string_view bytes) {
  Content one, other;
  other.dateStamp = "99-99-99";
  other.bbsNameField.assign(one.bbsNameField.size(), '\xDB');
  other.sysopNameField.assign(one.sysopNameField.size(), '\xDB');
  other.ansiColourCode = "37";
  const std::string a = Header(form, one), b = Header(form, other);
  const std::string_view start(
      a.data(), static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin()));
  const std::size_t at = bytes.rfind(start);
  if (at == std::string_view::npos) return 0;
  return at > 0 && bytes[at - 1] == ClearScreenByte ? at - 1 : at;
}

// Whether the file ends with the screen in its form, for one of the colours
// (and, with fifteen lines, whether Escape ended the last): the content is
// set to the one that fits.
bool EndsWithScreen(Form form, std::string_view bytes, Content& content, std::size_t& start,
                    const std::vector<std::string>& colours) {
  std::vector<bool> escapes = {content.lines.empty() ? false : content.lines.back().endedByEscape};
  if (static_cast<int>(content.lines.size()) == Screen::MaxLines) escapes.push_back(true);
  for (const std::string& colour : colours) {
    for (bool escape : escapes) {
      Content candidate = content;
      candidate.ansiColourCode = colour;
      if (!candidate.lines.empty()) candidate.lines.back().endedByEscape = escape;
      const std::string whole = WholeScreen(form, candidate);
      if (bytes.size() >= whole.size() && bytes.substr(bytes.size() - whole.size()) == whole) {
        start = bytes.size() - whole.size();
        content = std::move(candidate);
        return true;
      }
    }
  }
  return false;
}

// Whether the file ends with the screen in its form begun and not
// finished: from the last start of its header on, the file holds the
// beginning of the whole screen, as a form run broken off before this
// file's footer (or before its latest lines) leaves it.
bool EndsUnfinished(Form form, std::string_view bytes, Content& content, std::size_t& start,
                    const std::vector<std::string>& colours) {
  for (const std::string& colour : colours) {
    for (bool escape : {false, true}) {
      Content candidate = content;
      candidate.ansiColourCode = colour;
      if (!candidate.lines.empty()) candidate.lines.back().endedByEscape = escape;
      const std::size_t at = bytes.rfind(Header(form, candidate));
      if (at == std::string_view::npos) continue;
      const std::string whole = WholeScreen(form, candidate);
      if (bytes.size() - at < whole.size() && std::string_view(whole).starts_with(bytes.substr(at))) {
        start = at;
        // A header alone says no colour: the text's is set with its first line.
        if (bytes.size() - at > Header(form, candidate).size()) content.ansiColourCode = colour;
        return true;
      }
    }
  }
  return false;
}

// Why a screen file is not taken, for the refusal after its name.
std::string Why(const WholeFile::Reading& reading) {
  switch (reading.refusal) {
    case WholeFile::Refusal::Folder:
    case WholeFile::Refusal::NotRegular: return "not a plain file";
    case WholeFile::Refusal::TooLarge: return std::string("larger than ") + WholeFile::ScreenFileLimitText + ", which no screen is";
    case WholeFile::Refusal::None:
    case WholeFile::Refusal::System: break;
  }
  return std::strerror(reading.error);
}

}  // namespace

bool Opened::Unfinished() const {
  return std::find(unfinished.begin(), unfinished.end(), true) != unfinished.end();
}

Opened Read(const std::string& baseName, const FileBytes& files) {
  Opened opened;
  for (Form form : Screen::Forms) {
    opened.present[Index(form)] = files[Index(form)].has_value();
    opened.bytes[Index(form)] = files[Index(form)].value_or(std::string());
    opened.names[Index(form)] = FileName(baseName, form);
  }
  opened.content.baseName = baseName;
  opened.exists = opened.present[Index(Form::Bbs)];
  if (!opened.exists) {
    // A screen that is not there yet: nothing of the other two is kept.
    for (Form form : Screen::Forms) opened.newestStart[Index(form)] = 0;
    return opened;
  }
  BbsParser(baseName, opened.bytes[Index(Form::Bbs)]).Parse(opened);
  if (!opened.problem.empty() || opened.screens == 0) return opened;

  // The colour is the .CLR's, else the .RIP's; a file that is not the
  // screen in its form still gives the colour its text was last set to.
  bool colourKnown = false;
  for (Form form : {Form::Clr, Form::Rip}) {
    const std::string& bytes = opened.bytes[Index(form)];
    std::size_t& start = opened.newestStart[Index(form)];
    std::vector<std::string> colours = ColourCodes();
    if (colourKnown) colours = {opened.content.ansiColourCode};
    if (opened.present[Index(form)] && EndsWithScreen(form, bytes, opened.content, start, colours)) {
      colourKnown = true;
      continue;
    }
    if (opened.present[Index(form)] && EndsUnfinished(form, bytes, opened.content, start, colours)) {
      opened.unfinished[Index(form)] = true;
      colourKnown = true;
      continue;
    }
    opened.disagreeing.push_back(FileName(baseName, form));
    start = LastLeadIn(form, bytes);
  }
  for (Form form : {Form::Clr, Form::Rip}) {
    if (colourKnown) break;
    if (std::optional<std::string> code = LastColourCode(opened.bytes[Index(form)])) {
      opened.content.ansiColourCode = *code;
      colourKnown = true;
    }
  }
  return opened;
}

std::vector<DosNames::Found> LookUpNames(const std::string& baseName) {
  std::vector<std::string> asked;
  for (Form form : Screen::Forms) asked.push_back(FileName(baseName, form));
  return DosNames::FindAll(asked);
}

Opened ReadFiles(const std::string& baseName) { return ReadFiles(baseName, LookUpNames(baseName)); }

Opened ReadFiles(const std::string& baseName, const std::vector<DosNames::Found>& names) {
  Opened refused;
  for (Form form : Screen::Forms) {
    const DosNames::Found& found = names[Index(form)];
    if (!found.clash.empty() && refused.problem.empty()) {
      refused.problem = found.clash;
      refused.twoNames = true;
    }
    refused.names[Index(form)] = found.name;
  }
  if (refused.twoNames) return refused;
  FileBytes files;
  for (Form form : Screen::Forms) {
    const std::string& name = refused.names[Index(form)];
    // Taken before the read: a change after it shows at the save, which
    // then compares the bytes read with the file's.
    const AtomicFile::Stamp stamp = AtomicFile::StampOf(name);
    WholeFile::Reading reading = WholeFile::ReadWhole(name, WholeFile::ScreenFileLimit);
    if (reading.refusal == WholeFile::Refusal::System && reading.error == ENOENT) continue;
    refused.stamps[Index(form)] = stamp;
    if (reading.refusal != WholeFile::Refusal::None) {
      refused.problem = ShownText::Name(name) + ": " + Why(reading);
      refused.unreadable = true;
      return refused;
    }
    files[Index(form)] = std::move(reading.bytes);
  }
  Opened opened = Read(baseName, files);
  opened.names = refused.names;
  opened.stamps = refused.stamps;
  return opened;
}

int ExitCodeFor(const Opened& opened) {
  if (opened.problem.empty()) return 0;
  if (opened.twoNames) return TextFile::AccessDenied;
  return opened.unreadable ? ExitCode::Unreadable : ExitCode::NotOurLayout;
}

}  // namespace ScreenReader
