#include "view/screen_text.h"

#include "platform/codepage.h"
#include "platform/dos_palette.h"

namespace ScreenText {
namespace {

constexpr ScreenModel::Cell Plain{};

bool Default(const ScreenModel::Cell& c) { return c.foreground == 7 && c.background == 0 && !c.blink; }

std::string Rendition(const ScreenModel::Cell& c) {
  if (Default(c)) return "\x1B[0m";
  const int foreground = DosPalette::PaletteIndexOfDosColour(c.foreground);
  std::string sgr = "\x1B[0;" + std::to_string(foreground < 8 ? 30 + foreground : 90 + foreground - 8) + ";" +
                    std::to_string(40 + DosPalette::PaletteIndexOfDosColour(c.background & 7));
  if (c.blink) sgr += ";5";
  return sgr + "m";
}

bool SameLook(const ScreenModel::Cell& a, const ScreenModel::Cell& b) {
  return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink;
}

// A blank on black shows nothing: trailing ones are left off.
bool Empty(const ScreenModel::Cell& c) { return (c.byte == ' ' || c.byte == 0) && c.background == 0 && !c.blink; }

}  // namespace

std::string Of(const ScreenModel::Reading& reading) {
  std::string out;
  for (const ScreenModel::Screen& screen : reading.screens) {
    for (const ScreenModel::Row& row : screen.rows) {
      std::size_t used = row.size();
      while (used > 0 && Empty(row[used - 1])) --used;
      ScreenModel::Cell pen = Plain;
      for (std::size_t i = 0; i < used; ++i) {
        if (!SameLook(row[i], pen)) out += Rendition(row[i]);
        pen = row[i];
        out += Codepage::ToUtf8(row[i].byte);
      }
      if (!Default(pen)) out += "\x1B[0m";
      out += '\n';
    }
  }
  return out;
}

}  // namespace ScreenText
