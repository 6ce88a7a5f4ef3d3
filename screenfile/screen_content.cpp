#include "screenfile/screen_content.h"

#include <algorithm>
#include <cstddef>

#include "screenfile/ansi_layout.h"
#include "screenfile/plain_layout.h"
#include "screenfile/rip_layout.h"

namespace Screen {
namespace {

struct FormLayout {
  std::string_view extension;
  std::string (*header)(const Content&);
  std::string (*line)(const Content&, const TextLine&);
  std::string (*footer)(const Content&);
};

// Indexed by Form.
constexpr std::array<FormLayout, 3> Layouts = {{
    {".BBS", PlainLayout::Header, PlainLayout::Line, PlainLayout::Footer},
    {".CLR", AnsiLayout::Header, AnsiLayout::Line, AnsiLayout::Footer},
    {".RIP", RipLayout::Header, RipLayout::Line, RipLayout::Footer},
}};

const FormLayout& LayoutOf(Form form) { return Layouts[static_cast<std::size_t>(form)]; }

}  // namespace

std::string_view Extension(Form form) { return LayoutOf(form).extension; }

std::string Header(Form form, const Content& content) {
  std::string bytes = content.addClearScreen ? "\x0C" : "";
  bytes += LeadIn;
  return bytes + LayoutOf(form).header(content);
}

// A line of any other length would move the box's right border: it is
// padded with blanks, or cut, to its 64 cells.
std::string Line(Form form, const Content& content, const TextLine& line) {
  if (line.cells.size() == LineWidth) return LayoutOf(form).line(content, line);
  TextLine fitted = line;
  fitted.cells.resize(LineWidth, ' ');
  return LayoutOf(form).line(content, fitted);
}

std::string Footer(Form form, const Content& content) { return LayoutOf(form).footer(content); }

std::string WholeScreen(Form form, const Content& content) {
  std::string bytes = Header(form, content);
  for (const TextLine& line : content.lines) bytes += Line(form, content, line);
  return bytes + Footer(form, content);
}

std::size_t MostBytes(Form form, const Content& content) {
  // Every layout writes the cells as they are, a byte each: a line's size
  // hangs on whether Escape ended it, not on what it holds.
  std::size_t longestLine = 0;
  for (bool escape : {false, true})
    longestLine = std::max(longestLine, Line(form, content, TextLine{std::string(LineWidth, ' '), escape}).size());
  Content clearing = content;
  clearing.addClearScreen = true;
  return Header(form, clearing).size() + MaxLines * longestLine + Footer(form, content).size();
}

}  // namespace Screen
