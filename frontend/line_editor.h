// The single-line editor of 64 characters.
#pragma once

#include <array>
#include <string_view>

#include "platform/console.h"

namespace LineEditor {

// The colour question's answers: the console colour the text is typed in
// and the ANSI colour code of the .CLR and .RIP text.
struct ColourEntry {
  char choice;
  int editColour;
  std::string_view ansiCode;
};

inline constexpr std::array<ColourEntry, 6> ColourTable{{
    {'0', Console::LightGreen, "32"},
    {'1', Console::LightCyan, "36"},
    {'2', Console::LightRed, "31"},
    {'3', Console::LightMagenta, "35"},
    {'4', Console::Yellow, "33"},
    {'5', Console::White, "37"},
}};

// The answer that gives a screen's ANSI colour code; the first for a code
// no answer gives.
constexpr const ColourEntry& ColourOfCode(std::string_view ansiCode) {
  for (const ColourEntry& entry : ColourTable)
    if (entry.ansiCode == ansiCode) return entry;
  return ColourTable[0];
}

// Fills LineBuffer with one line typed at the cursor; Escape also sets
// LineCount to the Escape mark.
void EditLine();

}  // namespace LineEditor
