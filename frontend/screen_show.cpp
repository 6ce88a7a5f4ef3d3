#include "frontend/screen_show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/codepage.h"
#include "platform/dos_palette.h"
#include "platform/exit_codes.h"
#include "platform/shown_text.h"
#include "view/terminal_picture.h"
#include "view/terminal_question.h"
#include "view/rip_image.h"
#include "view/screen_file_reader.h"

namespace ScreenShow {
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

// Where a picture goes: the terminal on standard output, opened for the
// questions and their answers, or, to a pipe or a file, 80 columns of
// cells.
TerminalPicture::Terminal PictureTerminal() {
  const char* term = std::getenv("TERM");
  TerminalPicture::Terminal cells;
  cells.symbols = TerminalQuestion::SymbolsOf(term ? term : "");
  const char* name = ::isatty(STDOUT_FILENO) == 1 ? ::ttyname(STDOUT_FILENO) : nullptr;
  if (name == nullptr) return cells;
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cells;
  std::fflush(stdout);
  const TerminalPicture::Terminal asked = TerminalQuestion::Ask(fd, term ? term : "");
  ::close(fd);
  return asked;
}

}  // namespace

std::string Text(const ScreenModel::Reading& reading) {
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

int ShowFiles(const std::vector<std::string>& files) {
  std::optional<TerminalPicture::Terminal> terminal;
  int exitCode = 0;
  for (const std::string& name : files) {
    const std::string shown = ShownText::Name(name);
    const ScreenFileReader::Result file = ScreenFileReader::Read(name);
    if (!file.problem.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "vantrel: %s: %s\n", shown.c_str(), file.problem.c_str());
      exitCode = ExitCode::Unreadable;
      continue;
    }
    std::string out;
    if (ScreenFileReader::SortOf(name, file.bytes).kind == ScreenFileReader::Kind::Rip) {
      std::fflush(stdout);
      const TerminalPicture::Image image = RipImage::Draw(file.bytes, shown);
      if (!terminal) terminal = PictureTerminal();
      out = TerminalPicture::Draw(image, *terminal);
    } else {
      const ScreenModel::Reading reading = ScreenModel::Read(file.bytes);
      out = Text(reading);
      if (reading.cut) {
        std::fflush(stdout);
        std::fprintf(stderr, "vantrel: %s: only its first %d rows are shown\n", shown.c_str(), ScreenModel::MaxRows);
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vantrel: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return exitCode;
}

}  // namespace ScreenShow
