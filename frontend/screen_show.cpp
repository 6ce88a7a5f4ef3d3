#include "frontend/screen_show.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/exit_codes.h"
#include "platform/shown_text.h"
#include "platform/standard_output.h"
#include "view/terminal_picture.h"
#include "view/terminal_question.h"
#include "view/rip_image.h"
#include "view/screen_file_reader.h"
#include "view/screen_text.h"

namespace ScreenShow {
namespace {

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
  StandardOutput::Flush();
  const TerminalPicture::Terminal asked = TerminalQuestion::Ask(fd, term ? term : "");
  ::close(fd);
  return asked;
}

}  // namespace


int ShowFiles(const std::vector<std::string>& files, const std::vector<std::string>& missing) {
  std::optional<TerminalPicture::Terminal> terminal;
  int exitCode = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    const std::string shown = ShownText::Name(name);
    ScreenFileReader::Result file = ScreenFileReader::ReadOperand(name, i < missing.size() ? missing[i] : std::string());
    if (!file.problem.empty()) {
      StandardOutput::Flush();
      std::fprintf(stderr, "vantrel: %s: %s\n", shown.c_str(), file.problem.c_str());
      exitCode = ExitCode::Unreadable;
      continue;
    }
    std::string out;
    if (ScreenFileReader::SortOf(name, file.bytes).kind == ScreenFileReader::Kind::Rip) {
      StandardOutput::Flush();
      const TerminalPicture::Image image = RipImage::Draw(file.bytes, shown);
      if (!terminal) terminal = PictureTerminal();
      out = TerminalPicture::Draw(image, *terminal);
    } else {
      const ScreenModel::Reading reading = ScreenModel::Read(file.bytes);
      out = ScreenText::Of(reading);
      if (reading.cut) {
        StandardOutput::Flush();
        std::fprintf(stderr, "vantrel: %s: only its first %d rows are shown\n", shown.c_str(), ScreenModel::MaxRows);
      }
    }
    StandardOutput::Put(out);
  }
  const int written = StandardOutput::Finish();
  return written != ExitCode::Done ? written : exitCode;
}

}  // namespace ScreenShow
