#include "frontend/screen_render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/exit_codes.h"
#include "platform/atomic_file.h"
#include "view/png_file.h"
#include "view/screen_drawing.h"
#include "platform/shown_text.h"
#include "view/rip_image.h"
#include "view/screen_file_reader.h"
#include "view/screen_model.h"
#include "frontend/screen_show.h"

namespace ScreenRender {
namespace {

std::string Written(std::FILE* out, const ScreenDrawing::Drawing& d) {
  std::string problem = PngFile::Write(out, d.width, d.height, d.palette, d.paint);
  if (std::fclose(out) != 0 && problem.empty()) problem = std::strerror(errno);
  return problem;
}

constexpr const char* NotToATerminal = "a picture is not written to a terminal; name a file with -o";

// The picture's bytes, compressed: a screen's PNG is a few KiB.
std::string PngBytes(const ScreenDrawing::Drawing& d, std::string& problem) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&data, &size);
  if (out == nullptr) {
    problem = std::strerror(errno);
    return {};
  }
  problem = Written(out, d);
  std::string bytes(data, size);
  std::free(data);
  return bytes;
}

// An empty result, or the problem with the picture's file. A file (or a
// name not yet taken) is replaced whole as the editor replaces a screen:
// it gets the whole picture or keeps what it held, a link leads to the file
// that is replaced, and a file the user may not write is refused. Anything
// else that can be written to, a FIFO or /dev/null, gets the bytes as they
// come and is never removed; a terminal gets none, as with -o -.
std::string WritePicture(const std::string& output, const ScreenDrawing::Drawing& d) {
  if (output == "-") {
    if (::isatty(STDOUT_FILENO) == 1) return NotToATerminal;
    return PngFile::Write(stdout, d.width, d.height, d.palette, d.paint);
  }
  struct stat status {};
  if (::stat(output.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    const int fd = ::open(output.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    if (::isatty(fd) == 1) {
      ::close(fd);
      return NotToATerminal;
    }
    std::FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
      ::close(fd);
      return std::strerror(errno);
    }
    return Written(out, d);
  }
  std::string problem;
  const std::string bytes = PngBytes(d, problem);
  if (!problem.empty()) return problem;
  problem = AtomicFile::Replace(output, bytes);
  // The message names the file already, as the user gave it.
  const std::string::size_type slash = output.rfind('/');
  const std::string named = output.substr(slash == std::string::npos ? 0 : slash + 1) + ": ";
  return problem.starts_with(named) ? problem.substr(named.size()) : problem;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat one {}, two {};
  return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

}  // namespace

std::string DefaultOutput(const std::string& file) { return file + ".png"; }

int RenderFiles(const std::vector<std::string>& files, const std::optional<std::string>& output,
                const std::vector<std::string>& pictures, const std::vector<std::string>& missing) {
  int exitCode = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    const std::string shown = ShownText::Name(name);
    ScreenFileReader::Result file = ScreenFileReader::ReadOperand(name, i < missing.size() ? missing[i] : std::string());
    if (!file.problem.empty()) {
      std::fprintf(stderr, "vantrel: %s: %s\n", shown.c_str(), file.problem.c_str());
      exitCode = ExitCode::Unreadable;
      continue;
    }
    const ScreenFileReader::Sort sort = ScreenFileReader::SortOf(name, file.bytes);
    const bool rip = sort.kind == ScreenFileReader::Kind::Rip;
    if (!sort.named)
      std::fprintf(stderr, "vantrel: %s: not named .BBS, .CLR or .RIP; drawn as %s\n", shown.c_str(),
                   rip ? "RIPscrip" : "a text screen");
    ScreenModel::Reading reading;
    std::vector<const ScreenModel::Row*> rows;
    TerminalPicture::Image image;
    ScreenDrawing::Drawing drawing;
    if (rip) {
      image = RipImage::Draw(file.bytes, shown);
      drawing = ScreenDrawing::OfRip(image);
    } else {
      reading = ScreenModel::Read(file.bytes);
      if (reading.cut)
        std::fprintf(stderr, "vantrel: %s: only its first %d rows are drawn\n", shown.c_str(), ScreenModel::MaxRows);
      drawing = ScreenDrawing::OfText(reading, rows);
    }
    const std::string target = output.value_or(i < pictures.size() ? pictures[i] : DefaultOutput(name));
    std::string problem = SameFile(name, target) ? "is the screen file itself" : WritePicture(target, drawing);
    if (!problem.empty()) {
      std::fprintf(stderr, "vantrel: %s: %s\n", ShownText::Name(target).c_str(), problem.c_str());
      exitCode = ExitCode::Unwritten;
    }
  }
  return exitCode;
}

}  // namespace ScreenRender
