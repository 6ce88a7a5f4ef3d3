#include "frontend/edit_buffer.h"

#include <algorithm>
#include <array>

#include "platform/dos_keys.h"

namespace EditBuffer {
namespace {

constexpr int Width = Screen::LineWidth;
constexpr int MostLines = Screen::MaxLines;
constexpr int Colours = 6;

// The DOS codes of the editing keys (a 0, then the scan code, for the
// extended ones).
namespace Code {
using DosKeys::Backspace, DosKeys::Enter, DosKeys::Escape;
constexpr int CtrlN = DosKeys::Ctrl('N'), CtrlS = DosKeys::Ctrl('S'), CtrlY = DosKeys::Ctrl('Y'),
              CtrlZ = DosKeys::Ctrl('Z');
}  // namespace Code
namespace Scan = DosKeys::Scan;

std::string& Current(Buffer& b) { return b.text.lines[static_cast<std::size_t>(b.line)]; }
int LineCount(const Buffer& b) { return static_cast<int>(b.text.lines.size()); }

// Every change keeps what was before it, so that undo can step back through
// each one.
void Remember(Buffer& b) { b.undo.push_back({b.text, b.line, b.column}); }

Effect MoveTo(Buffer& b, int line, int column) {
  b.line = std::clamp(line, 0, LineCount(b) - 1);
  b.column = std::clamp(column, 0, Width);
  return Effect::None;
}

// A character goes into the cell under the cursor: in insert mode the rest
// of the line moves right, which a line whose last cell is taken cannot.
Effect Type(Buffer& b, char byte) {
  if (b.column >= Width) return Effect::Refused;
  std::string& line = Current(b);
  if (!b.overtype && line.back() != ' ') return Effect::Refused;
  Remember(b);
  if (b.overtype) {
    line[static_cast<std::size_t>(b.column)] = byte;
  } else {
    line.insert(static_cast<std::size_t>(b.column), 1, byte);
    line.pop_back();
  }
  ++b.column;
  return Effect::None;
}

// The cell at `column` goes and the rest of the line closes up; nothing
// to take away past the text is a refusal.
Effect Erase(Buffer& b, int column) {
  std::string& line = Current(b);
  if (column < 0 || column >= TextEnd(line)) return Effect::Refused;
  Remember(b);
  line.erase(static_cast<std::size_t>(column), 1);
  line.push_back(' ');
  b.column = column;
  return Effect::None;
}

Effect Backspace(Buffer& b) {
  if (b.column == 0) return Effect::Refused;
  if (b.column > TextEnd(Current(b))) return MoveTo(b, b.line, b.column - 1);
  return Erase(b, b.column - 1);
}

Effect Delete(Buffer& b) { return Erase(b, b.column); }

// Down to column 1 of the next line; on the last line a new one is added
// while the screen has room.
Effect Enter(Buffer& b) {
  if (b.line + 1 >= LineCount(b)) {
    if (LineCount(b) >= MostLines) return Effect::Refused;
    Remember(b);
    b.text.lines.emplace_back(Width, ' ');
  }
  return MoveTo(b, b.line + 1, 0);
}

Effect InsertLine(Buffer& b) {
  if (LineCount(b) >= MostLines) return Effect::Refused;
  Remember(b);
  b.text.lines.insert(b.text.lines.begin() + b.line, std::string(Width, ' '));
  return MoveTo(b, b.line, 0);
}

// The last line left is emptied rather than taken: a screen has one line
// at least.
Effect DeleteLine(Buffer& b) {
  if (LineCount(b) == 1 && TextEnd(Current(b)) == 0) return Effect::Refused;
  Remember(b);
  if (LineCount(b) == 1) {
    Current(b).assign(Width, ' ');
  } else {
    b.text.lines.erase(b.text.lines.begin() + b.line);
  }
  return MoveTo(b, b.line, 0);
}

Effect Undo(Buffer& b) {
  if (b.undo.empty()) return Effect::Refused;
  Buffer::Before before = std::move(b.undo.back());
  b.undo.pop_back();
  b.text = std::move(before.text);
  return MoveTo(b, before.line, before.column);
}

Effect NextColour(Buffer& b) {
  Remember(b);
  b.text.colour = (b.text.colour + 1) % Colours;
  return Effect::None;
}

Effect SwitchClear(Buffer& b) {
  Remember(b);
  b.text.clear = !b.text.clear;
  return Effect::None;
}

Effect SwitchOvertype(Buffer& b) {
  b.overtype = !b.overtype;
  return Effect::None;
}

struct Binding {
  bool extended;
  int code;
  Effect (*act)(Buffer&);
};

// clang-format off
constexpr std::array<Binding, 22> Bindings = {{
  {true,  Scan::Left,     [](Buffer& b) { return MoveTo(b, b.line, b.column - 1); }},
  {true,  Scan::Right,    [](Buffer& b) { return MoveTo(b, b.line, b.column + 1); }},
  {true,  Scan::Up,       [](Buffer& b) { return MoveTo(b, b.line - 1, b.column); }},
  {true,  Scan::Down,     [](Buffer& b) { return MoveTo(b, b.line + 1, b.column); }},
  {true,  Scan::Home,     [](Buffer& b) { return MoveTo(b, b.line, 0); }},
  {true,  Scan::End,      [](Buffer& b) { return MoveTo(b, b.line, TextEnd(Current(b))); }},
  {true,  Scan::PageUp,   [](Buffer& b) { return MoveTo(b, 0, b.column); }},
  {true,  Scan::PageDown, [](Buffer& b) { return MoveTo(b, LineCount(b) - 1, b.column); }},
  {true,  Scan::Insert,   SwitchOvertype},
  {true,  Scan::Delete,   Delete},
  {true,  Scan::AltBackspace, Undo},
  {true,  Scan::F2,       [](Buffer&) { return Effect::Save; }},
  {true,  Scan::F3,       NextColour},
  {true,  Scan::F4,       SwitchClear},
  {false, Code::Backspace, Backspace},
  {false, Code::Enter,    Enter},
  {false, Code::CtrlN,    InsertLine},
  {false, Code::CtrlY,    DeleteLine},
  {false, Code::CtrlZ,    Undo},
  {false, Code::CtrlS,    [](Buffer&) { return Effect::Save; }},
  {false, Code::Escape,   [](Buffer&) { return Effect::Leave; }},
  // The 0 that leads an extended key is no character of its own.
  {false, 0,              [](Buffer&) { return Effect::None; }},
}};
// clang-format on

}  // namespace

int TextEnd(const std::string& line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

Buffer Open(const std::vector<std::string>& lines, int colour, bool clear) {
  Buffer b;
  for (const std::string& line : lines) {
    if (static_cast<int>(b.text.lines.size()) == MostLines) break;
    std::string cells = line.substr(0, Width);
    cells.resize(Width, ' ');
    b.text.lines.push_back(std::move(cells));
  }
  if (b.text.lines.empty()) b.text.lines.emplace_back(Width, ' ');
  b.text.colour = std::clamp(colour, 0, Colours - 1);
  b.text.clear = clear;
  b.saved = b.text;
  return b;
}

Effect Apply(Buffer& buffer, Key key) {
  for (const Binding& binding : Bindings)
    if (binding.extended == key.extended && binding.code == key.code) return binding.act(buffer);
  // Every other code is a character, taken as the form takes it: the
  // control range too, which shows as its glyphs.
  if (key.extended) return Effect::Refused;
  return Type(buffer, static_cast<char>(key.code));
}

}  // namespace EditBuffer
