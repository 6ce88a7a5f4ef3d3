// The record every component shares, and its types. The components read
// and write it directly; the driver's own operations are in
// program_driver.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screenfile/date_stamper.h"
#include "screenfile/screen_file_set.h"
#include "screenfile/screen_texts.h"

// The text line being edited: 65 one-byte cells, indexed 1 to 65 as the
// editor and the layouts count them.
class LineCells {
 public:
  static constexpr int Size = 65;
  char& operator[](int index) { return cells_.at(static_cast<std::size_t>(index - 1)); }
  char operator[](int index) const { return cells_.at(static_cast<std::size_t>(index - 1)); }
  // Cells first..last as bytes, both ends included.
  std::string_view Cells(int first, int last) const {
    return std::string_view(cells_.data() + (first - 1), static_cast<std::size_t>(last - first + 1));
  }
  void Fill(char byte) { cells_.fill(byte); }

 private:
  std::array<char, Size> cells_{};
};

struct RunStateRecord {
  std::string BaseName;        // WELCOME2 … WELCOME9 or SFNWSLTR
  std::string DateStamp;       // MM-DD-YY, built once at start
  ::WriteMode WriteMode = ::WriteMode::Create;
  bool TargetSettled = false;
  bool AddClearScreen = false;
  char ColourChoice = '0';     // '0' … '5'
  std::int16_t EditColour = 10;
  std::string AnsiColourCode;  // "32", "36", "31", "35", "33" or "37"
  LineCells LineBuffer;
  std::int16_t EditColumn = 0;
  std::int16_t LineCount = 0;
};

// The one instance, read and written directly by every component.
extern RunStateRecord RunState;

// The line loop goes on while LineCount is below this.
inline constexpr int LineLimit = 15;
// Set by the line editor when Escape ends the text; any value of
// LineLimit or more ends the loop.
inline constexpr int EscapeMark = 999;
