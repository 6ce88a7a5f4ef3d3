// What the program must show and write, built from the layouts' piece
// lists on their own: the bytes of the three screen files row by row, and
// the painted screen cell by cell. Nothing here comes from the program's
// code but the code page table. Pieces are written in the layouts' own
// notation — ␛ for ESC, box and shade glyphs as themselves — and turned
// into code page 437 bytes here.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/console.h"
#include "tests/support/picture.h"

#include "vantrel_version.h"

namespace Expected {

// The notation's glyphs are the code page's own (platform/codepage), and
// ␛ stands for ESC.
inline std::string Bytes(std::string_view notation) {
  const std::optional<std::u32string> characters = Codepage::DecodeUtf8(notation);
  if (!characters) {
    ADD_FAILURE() << "the notation is no UTF-8: " << notation;
    return {};
  }
  std::string bytes;
  for (char32_t c : *characters) {
    if (c == U'\u241B') {
      bytes += '\x1B';
      continue;
    }
    const std::optional<unsigned char> byte = c < 0x80 ? std::optional<unsigned char>(c) : Codepage::FromUnicode(c);
    if (!byte) {
      ADD_FAILURE() << "no code page byte for U+" << std::hex << static_cast<unsigned>(c) << " in: " << notation;
      return bytes;
    }
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

// n × "g".
inline std::string Run(int count, std::string_view glyph) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += Bytes(glyph);
  return bytes;
}

inline std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The title bar's text: the name at the left, the version at the right.
inline std::string TitleLine() {
  const std::string name = "  VANTREL";
  const std::string version = "Version " VANTREL_VERSION "  ";
  return name + Blanks(80 - static_cast<int>(name.size() + version.size())) + version;
}

inline const std::string BbsName = "          This BBS            ";
inline const std::string SysopName = "    Your SysOp      ";

// The ANSI colour code of a colour answer, '0' … '5'.
inline std::string ColourCode(char colour) {
  static constexpr std::string_view Codes[] = {"32", "36", "31", "35", "33", "37"};
  return std::string(Codes[colour - '0']);
}

// One line as the editor hands it over: the 64 cells that are written.
struct Line {
  std::string cells;  // exactly 64 bytes
  bool endedByEscape = false;
  std::string colourCode = "32";
};

// What a whole screen depends on.
struct Screen {
  std::string baseName = "WELCOME2";
  std::string date = "03-07-95";
  std::string credit;  // the program's credit text, 42 bytes
  std::string bbsName = BbsName;  // the two header fields, centred
  std::string sysopName = SysopName;
  bool clearScreen = false;
  std::vector<Line> lines;
};

using Rows = std::vector<std::string>;  // each without its CR LF

// ---- .BBS ----

inline Rows BbsHeader(const Screen& s) {
  return {
      Blanks(2) + Bytes("┌") + Run(30, "─") + Bytes("┐") + Blanks(5) + Bytes("┌") + Run(20, "─") + Bytes("┐") +
          Blanks(5) + Bytes("┌") + Run(8, "─") + Bytes("┐"),
      Bytes("┌─│") + s.bbsName + Bytes("│") + Run(5, "─") + Bytes("│") + s.sysopName + Bytes("│") + Run(5, "─") +
          Bytes("│") + s.date + Bytes("│──┐"),
      Bytes("│ └") + Run(30, "─") + Bytes("┘█") + Blanks(4) + Bytes("└") + Run(20, "─") + Bytes("┘█") + Blanks(4) +
          Bytes("└") + Run(8, "─") + Bytes("┘█ │"),
      Bytes("│") + Blanks(2) + Run(32, "▀") + Blanks(5) + Run(22, "▀") + Blanks(5) + Run(10, "▀") + Bytes(" │"),
      Bytes("│") + Blanks(4) + Bytes("┌") + Run(67, "─") + Bytes("┐") + Blanks(4) + Bytes("│"),
  };
}

inline std::string BbsTextRow(const Line& line) {
  return Bytes("│") + Blanks(4) + Bytes("│ ") + line.cells + Blanks(2) + Bytes("│█") + Blanks(3) + Bytes("│");
}

inline Rows BbsFooter(const Screen& s) {
  return {
      Bytes("│") + Blanks(4) + Bytes("└") + Run(67, "─") + Bytes("┘█") + Blanks(3) + Bytes("│"),
      Bytes("│") + Blanks(5) + Run(69, "▀") + Blanks(3) + Bytes("│"),
      Bytes("└") + Run(17, "─") + Bytes("┤") + s.credit + Bytes("├") + Run(16, "─") + Bytes("┘") + "\x10",
  };
}

// ---- .CLR ----

inline Rows ClrHeader(const Screen& s) {
  const std::string betweenFields = Bytes("␛[0;30;44m│␛[1;40m─␛[35;45m────␛[34;44m│␛[33m");
  return {
      Bytes("␛[?7h␛[255D␛[2C␛[0;1;34;44m┌") + Run(30, "─") + Bytes("␛[0;30;44m┐␛[5C␛[1;34m┌") + Run(20, "─") +
          Bytes("␛[0;30;44m┐␛[5C␛[1;34m┌") + Run(8, "─") + Bytes("␛[0;30;44m┐␛[40m"),
      Bytes("␛[1;35;45m┌─␛[34;44m│␛[33m") + s.bbsName + betweenFields + s.sysopName + betweenFields + s.date +
          Bytes("␛[0;30;44m│␛[1;40m─␛[35;45m─␛[0;30;45m┐␛[40m"),
      Bytes("␛[1;35;45m│ ␛[34;44m└␛[0;30;44m") + Run(30, "─") + Bytes("┘␛[45m█    ␛[1;34;44m└␛[0;30;44m") +
          Run(20, "─") + Bytes("┘␛[45m█    ␛[1;34;44m└␛[0;30;44m") + Run(8, "─") + Bytes("┘␛[45m█ │␛[40m"),
      Bytes("␛[1;35;45m│  ␛[0;30;45m") + Run(32, "▀") + Blanks(5) + Run(22, "▀") + Blanks(5) + Run(10, "▀") +
          Bytes(" │␛[40m"),
      Bytes("␛[1;35;45m│    ␛[34;44m┌") + Run(67, "─") + Bytes("␛[0;30;44m┐") + Bytes("␛[45m    │␛[0m"),
  };
}

inline std::string ClrTextRow(const Line& line) {
  return Bytes("␛[0;1;35;45m│    ␛[34;44m│ ␛[1;") + line.colourCode + "m" + line.cells + Blanks(2) +
         Bytes("␛[0;30;44m│␛[45m█   │␛[0m");
}

inline Rows ClrFooter(const Screen& s) {
  const bool newsletter = s.baseName == "SFNWSLTR";
  const int before = newsletter ? 17 : 16;
  const int after = newsletter ? 16 : 17;
  return {
      Bytes("␛[?7h␛[255D␛[0;1;35;45m│    ␛[34;44m└␛[0;30;44m") + Run(67, "─") + Bytes("┘␛[45m█   │␛[40m"),
      Bytes("␛[1;35;45m│     ␛[0;30;45m") + Run(69, "▀") + Bytes("   │␛[40m"),
      Bytes("␛[1;35;45m└␛[0;30;45m") + Run(before, "─") + Bytes("┤␛[37m") + s.credit + Bytes("␛[30m") +
          Bytes("├") + Run(after, "─") + Bytes("┘␛[0m") + "\x10",
  };
}

// ---- .RIP ----

inline Rows RipHeader(const Screen& s) {
  return {
      "!|*|1K|w0000270O02",
      "!|w0000271610",
      "!|v0000HR9P|*|1K|1B0000020PWE060F080B080300020407000000|=00000001|W00",
      "!|Y00000100|1U0A0AHI961U00<><>|c09|S0100|B141OGO8M|R141OGO8M|Y08000200|c00",
      "!|@0U0K" + s.bbsName + "|c0E|@0W0M" + s.bbsName,
      "!|Y02000500|c00|@9Q1A" + s.sysopName + "|c0F|@9S1B" + s.sysopName,
      "!|Y03000100|c00|@E60O" + s.date + "|c0E|@E90Q" + s.date,
      "!|1B00000201EE030F0809080100020407000000|Y00000100|1U168P3M910C00<><CLICK><>^M",
      "!|w0609211110|c00|@7B8N" + s.credit + "|c0B",
      "!|@7C8O" + s.credit + "|#|#|#",
  };
}

inline std::string RipTextRow(const Line& line) {
  return Bytes("␛[1;") + line.colourCode + "m" + line.cells + (line.endedByEscape ? "" : Blanks(2));
}

inline Rows RipFooter(const Screen&) { return {"\x10"}; }

// ---- whole files ----

inline std::string Joined(const Rows& rows) {
  std::string bytes;
  for (const std::string& row : rows) bytes += row + "\r\n";
  return bytes;
}

struct Form {
  const char* extension;
  Rows (*header)(const Screen&);
  std::string (*textRow)(const Line&);
  Rows (*footer)(const Screen&);
};

inline constexpr std::array<Form, 3> Forms = {{
    {".BBS", BbsHeader, BbsTextRow, BbsFooter},
    {".CLR", ClrHeader, ClrTextRow, ClrFooter},
    {".RIP", RipHeader, RipTextRow, RipFooter},
}};

// Form feed if chosen, LeadIn, header, one row per line, footer.
inline std::string File(const Form& form, const Screen& s) {
  std::string bytes = s.clearScreen ? "\x0C" : "";
  bytes += "\x02\x03" + Joined(form.header(s));
  for (const Line& line : s.lines) bytes += form.textRow(line) + "\r\n";
  return bytes + Joined(form.footer(s));
}

// The 64 cells of a typed text: the text, then blanks.
inline std::string Cells(std::string_view typed) {
  std::string cells(typed);
  cells.resize(64, ' ');
  return cells;
}

// ---- the painted screen ----

// The screen as the painter leaves it: title bar, shade, the frame with its
// caption and shadow, the status bar's ground, and row 25 blank on black
// (its text colour is whatever was current when it was cleared). Where the
// cursor stands is left open.
inline e2e::Picture PaintedScreen() {
  using enum Console::Colour;
  e2e::Picture p;
  p.Put(1, 1, TitleLine(), Black, LightGrey);
  for (int row = 2; row <= 23; ++row) p.Put(1, row, Run(80, "▒"), LightGrey, Black);
  p.Put(3, 3, Bytes("■") + Run(25, "─") + Bytes("┤"), White, Blue);
  p.Put(30, 3, Bytes("≡ WELCOME/SFNWSLTR ≡"), Blue, LightGrey);
  p.Put(50, 3, Bytes("├") + Run(25, "─") + Bytes("■"), White, Blue);
  for (int row = 4; row <= 20; ++row) {
    p.Put(3, row, Bytes("│") + Blanks(72) + Bytes("│"), White, Blue);
    p.Put(77, row, Run(2, "▒"), DarkGrey, Black);
  }
  p.Put(3, 21, Bytes("■") + Run(72, "─") + Bytes("■"), White, Blue);
  p.Put(77, 21, Run(2, "▒"), DarkGrey, Black);
  p.Put(5, 22, Run(74, "▒"), DarkGrey, Black);
  p.Put(1, 24, Blanks(80), Black, LightGrey);
  p.Put(1, 25, Blanks(80), Black, Black);
  p.LeaveOpen(1, 25, 80, e2e::Foreground);
  p.cursorOpen = true;
  return p;
}

// With the setup status bar; the credit at its end left open unless given.
inline e2e::Picture SetupScreen(std::optional<std::string_view> credit = std::nullopt) {
  using enum Console::Colour;
  e2e::Picture p = PaintedScreen();
  p.Put(3, 24, Bytes(" 15 Lines Max │ Press < ENTER > to save a line!  │ "), Black, LightGrey);
  if (credit) {
    p.Put(54, 24, *credit, Black, LightGrey);
  } else {
    p.LeaveOpen(54, 24, 26);  // its wording is free, its place is not
  }
  return p;
}

// With the writing status bar: the date (left open when the test cannot
// know it), the screen's name, the SysOp's name field. The cursor at the
// first text cell.
inline e2e::Picture WritingScreen(std::string_view baseName, std::optional<std::string_view> date,
                                  std::string_view sysopField = SysopName) {
  using enum Console::Colour;
  e2e::Picture p = PaintedScreen();
  p.Put(3, 24,
        Bytes("< ESC=Exit >  │ Date:  ") + std::string(date.value_or("????????")) + Bytes("  │ Saved:  ") +
            std::string(baseName) + Bytes("  │ ") + std::string(sysopField),
        Black, LightGrey);
  if (!date) p.LeaveOpen(26, 24, 8);
  p.cursorColumn = 7;
  p.cursorRow = 6;
  p.cursorOpen = false;
  return p;
}

}  // namespace Expected
