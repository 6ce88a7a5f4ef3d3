// The line editor's rules, key code by key code, written apart from the
// editor: what a line keeps of the keys and which tones they sound. The
// reliability tests hold a typed run's files against it and the line
// editor's fuzzer holds EditLine against it. Nothing here needs GoogleTest.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace e2e {

struct EditedLine {
  std::string kept;        // the characters kept, in order
  int refusals = 0;        // keys refused because the line was full
  std::vector<int> tones;  // 700 Hz for each refused key, 300 Hz for a Backspace with nothing to take back
  bool ended = false;      // an Enter or an Escape ended the line
  bool escape = false;     // … an Escape
  std::size_t keysRead = 0;  // the keys taken, the one that ended the line included
};

// Kept characters go in order; a Backspace takes the last one back; the
// 65th key, whatever it is, and every one after it but a Backspace, Enter
// or Escape, is refused; Enter or Escape ends the line, and the keys after
// it are not read.
inline EditedLine EditByRules(const std::vector<int>& codes) {
  constexpr int Backspace = 8, Enter = 13, Escape = 27;
  EditedLine line;
  bool refusing = false;  // the line is full and its 65th key was refused
  for (int code : codes) {
    ++line.keysRead;
    if (line.kept.size() == 64 && !refusing) {
      refusing = true;
      ++line.refusals;
      line.tones.push_back(700);
      continue;
    }
    if (refusing && code != Backspace && code != Enter && code != Escape) {
      ++line.refusals;
      line.tones.push_back(700);
      continue;
    }
    refusing = false;
    if (code == Backspace) {
      if (line.kept.empty()) {
        line.tones.push_back(300);
      } else {
        line.kept.pop_back();
      }
    } else if (code == Enter || code == Escape) {
      line.ended = true;
      line.escape = code == Escape;
      return line;
    } else {
      line.kept += static_cast<char>(code);
    }
  }
  return line;
}

}  // namespace e2e
