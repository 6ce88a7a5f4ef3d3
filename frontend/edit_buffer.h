// The screen editor's model, a plain value: the lines of one screen in a
// 15 × 64 area, the cursor, insert or overtype, the colour and the clear
// choice, and the changes that can be undone. One key at a time changes it;
// painting and saving are the editor's, so every edit can be tested without
// a console.
#pragma once

#include <string>
#include <vector>

#include "screenfile/screen_content.h"

namespace EditBuffer {

// The screen's own part of the model: what a save writes and an undo
// brings back.
struct Text {
  std::vector<std::string> lines;  // 1 to Screen::MaxLines, each LineWidth cells
  int colour = 0;                  // the form's colour answer, 0 to 5
  bool clear = false;              // the clear-screen byte
  bool operator==(const Text&) const = default;
};

struct Buffer {
  Text text;
  int line = 0;    // 0 … lines − 1
  int column = 0;  // 0 … LineWidth: past the last cell only on a full line
  bool overtype = false;
  // What the text and the cursor were before each change, the newest last.
  struct Before {
    Text text;
    int line, column;
  };
  std::vector<Before> undo;
  Text saved;  // the text on disk, or as opened
  bool Unsaved() const { return text != saved; }
};

// The lines given, cut or padded to LineWidth cells; one empty line for
// none. Nothing to undo, nothing unsaved.
Buffer Open(const std::vector<std::string>& lines, int colour, bool clear);

// A key as the console reads it: a character code, or a scan code that
// came after a 0.
struct Key {
  bool extended = false;
  int code = 0;
};

// What a key asks of the editor beyond the change to the buffer.
enum class Effect {
  None,     // moved, changed, or nothing to do
  Refused,  // nothing done: the tone
  Save,
  Leave,
};

Effect Apply(Buffer& buffer, Key key);

// The cells from the first to the last non-blank; where End goes.
int TextEnd(const std::string& line);

}  // namespace EditBuffer
