// The answer sets of the golden files in tests/golden: each the screen (or
// the screens appended one after the other) that a run with those answers
// and lines writes, in the expected-screen builder's terms, and the same
// answers as a batch run's command line and input. tests/golden/make_golden
// writes the files from these once; the tests read the files back.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"

namespace Golden {

// The clock every run of a golden set is started on, and its stamp.
inline constexpr const char* FakeTime = "2026-03-14 21:30:00";
inline constexpr const char* DateStamp = "03-14-!!";  // a year after 2002 shows as "!!"

// One run of the program: its answers and the screen it writes.
struct Run {
  char colour = '0';                // the colour answer, '0' … '5'
  std::vector<std::string> typed;   // each line as typed, UTF-8
  Expected::Screen screen;          // what the run's files hold from it
};

struct Set {
  std::string name;                 // its folder under tests/golden
  std::string bbsName, sysopName;   // as given on the command line; empty for the defaults
  std::vector<Run> runs;            // the second and later ones append
  bool batch = true;                // a batch run takes its lines (none holds a control byte)
  std::string BaseName() const { return runs.front().screen.baseName; }
  // What each file holds after the last run.
  std::string File(const Expected::Form& form) const {
    std::string bytes;
    for (const Run& run : runs) bytes += Expected::File(form, run.screen);
    return bytes;
  }
};

inline void PrintTo(const Set& set, std::ostream* out) { *out << set.name; }

inline Expected::Screen ScreenOf(std::string baseName, char colour, bool clearScreen,
                                 const std::vector<std::string>& cells, bool lastByEscape) {
  Expected::Screen screen;
  screen.baseName = std::move(baseName);
  screen.date = DateStamp;
  screen.credit = std::string(CreditText);
  screen.clearScreen = clearScreen;
  for (const std::string& line : cells) screen.lines.push_back({Expected::Cells(line), false, Expected::ColourCode(colour)});
  screen.lines.back().endedByEscape = lastByEscape;
  return screen;
}

// Typed lines in code page 437 notation: their cells.
inline std::vector<std::string> CellsOf(const std::vector<std::string>& typed) {
  std::vector<std::string> cells;
  for (const std::string& line : typed) cells.push_back(Expected::Bytes(line));
  return cells;
}

inline Run TypedRun(std::string baseName, char colour, bool clearScreen, std::vector<std::string> typed) {
  const bool fifteen = typed.size() == 15;  // the fifteenth line ends the text; else Escape does
  Run run{colour, typed, ScreenOf(std::move(baseName), colour, clearScreen, CellsOf(typed), !fifteen)};
  return run;
}

// Sixty-four glyphs of the code page's upper half and box drawing, a
// different stretch on every line.
inline std::string FullLine(int line) {
  static const std::u32string Glyphs =
      U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"
      U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»";
  std::string text;
  for (int i = 0; i < 64; ++i)
    text += Codepage::EncodeUtf8(Glyphs[static_cast<std::size_t>((line * 7 + i) % static_cast<int>(Glyphs.size()))]);
  return text;
}

inline std::vector<Set> Sets() {
  std::vector<Set> sets;

  // The defaults, the first colour, no clear-screen code, one line.
  sets.push_back({"default-one-line", "", "", {TypedRun("WELCOME2", '0', false, {"Welcome to the board!"})}});

  // The SysOp's own names, the last colour, the clear-screen code, fifteen
  // full lines of the code page's upper half.
  {
    std::vector<std::string> lines;
    for (int line = 1; line <= 15; ++line) lines.push_back(FullLine(line));
    Set set{"custom-fifteen-full-lines", "Café Ünderground", "Zoë Ω", {TypedRun("SFNWSLTR", '5', true, lines)}};
    Expected::Screen& screen = set.runs.front().screen;
    screen.bbsName = Expected::Blanks(7) + Expected::Bytes("Café Ünderground") + Expected::Blanks(7);
    screen.sysopName = Expected::Blanks(7) + Expected::Bytes("Zoë Ω") + Expected::Blanks(8);
    sets.push_back(std::move(set));
  }

  // A screen appended to an earlier one of the same name: two screens in
  // one file, each with its own colour, the second with the clear code.
  sets.push_back({"appended-two-screens", "", "",
                  {TypedRun("WELCOME5", '1', false, {"The first screen", "and its second line"}),
                   TypedRun("WELCOME5", '4', true, {"The screen appended to it"})}});

  // Every control byte a key can leave in a cell (all but Backspace, Enter,
  // Escape and Ctrl-C, which is the break), the bytes of extended keys, the
  // house (0x7F) and 0xFF. No batch line may hold them; only the keyboard
  // puts them there.
  {
    std::string controls;
    for (int byte = 0; byte < 0x20; ++byte)
      if (byte != 3 && byte != 8 && byte != 13 && byte != 27) controls += static_cast<char>(byte);
    controls += "\x7F\xFF";
    const std::string extendedKeys = std::string("\0H\0P\0K\0M\0;\0\x85", 12) + " cursor keys, F1, F11";
    Set set{"control-bytes", "", "", {}, false};
    set.runs.push_back({'3', {}, ScreenOf("WELCOME9", '3', false, {controls, extendedKeys}, true)});
    sets.push_back(std::move(set));
  }
  return sets;
}

// The sets a batch run can write.
inline std::vector<Set> BatchSets() {
  std::vector<Set> sets = Sets();
  std::erase_if(sets, [](const Set& set) { return !set.batch; });
  return sets;
}

}  // namespace Golden
