// The bytes a screen file must hold, built row by row from the layouts'
// piece lists, on their own: nothing here comes from the program's code.
// Pieces are written in the layouts' own notation — ␛ for ESC, box and
// shade glyphs as themselves — and turned into code page 437 bytes here.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantrel_version.h"

namespace Expected {

// The notation's characters other than ASCII, with their bytes.
inline constexpr std::array<std::pair<std::string_view, char>, 11> NotationBytes = {{
    {"␛", '\x1B'}, {"│", '\xB3'}, {"┤", '\xB4'}, {"┐", '\xBF'}, {"└", '\xC0'}, {"├", '\xC3'},
    {"─", '\xC4'}, {"┘", '\xD9'}, {"┌", '\xDA'}, {"█", '\xDB'}, {"▀", '\xDF'},
}};

inline std::string Bytes(std::string_view notation) {
  std::string bytes;
  while (!notation.empty()) {
    if (static_cast<unsigned char>(notation.front()) < 0x80) {
      bytes += notation.front();
      notation.remove_prefix(1);
      continue;
    }
    bool known = false;
    for (const auto& [text, byte] : NotationBytes) {
      if (notation.starts_with(text)) {
        bytes += byte;
        notation.remove_prefix(text.size());
        known = true;
        break;
      }
    }
    if (!known) {
      ADD_FAILURE() << "no byte for the notation at: " << notation;
      return bytes;
    }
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
  bool clearScreen = false;
  std::vector<Line> lines;
};

using Rows = std::vector<std::string>;  // each without its CR LF

// ---- .BBS ----

inline Rows BbsHeader(const Screen& s) {
  return {
      Blanks(2) + Bytes("┌") + Run(30, "─") + Bytes("┐") + Blanks(5) + Bytes("┌") + Run(20, "─") + Bytes("┐") +
          Blanks(5) + Bytes("┌") + Run(8, "─") + Bytes("┐"),
      Bytes("┌─│") + BbsName + Bytes("│") + Run(5, "─") + Bytes("│") + SysopName + Bytes("│") + Run(5, "─") +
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
      Bytes("␛[1;35;45m┌─␛[34;44m│␛[33m") + BbsName + betweenFields + SysopName + betweenFields + s.date +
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
      "!|@0U0K" + BbsName + "|c0E|@0W0M" + BbsName,
      "!|Y02000500|c00|@9Q1A" + SysopName + "|c0F|@9S1B" + SysopName,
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

}  // namespace Expected
