#include "platform/screen_show.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/codepage.h"

namespace ScreenShow {
namespace {

constexpr char Escape = 0x1B;
constexpr std::size_t LongestSequence = 32;

// What a CSI sequence may hold to be passed on: the ANSI.SYS set that
// board callers' terminals implement, and autowrap on or off.
bool Known(std::string_view parameters, char final) {
  const bool plain = std::all_of(parameters.begin(), parameters.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
  if (std::string_view("mABCDHfJKsu").find(final) != std::string_view::npos) return plain;
  if (final == 'h' || final == 'l') return parameters == "?7";
  return false;
}

// Length of the CSI sequence at the start of bytes (ESC '[' …final), or 0
// when it is cut off or runs longer than any sequence a screen uses.
std::size_t SequenceLength(std::string_view bytes) {
  for (std::size_t i = 2; i < bytes.size() && i < LongestSequence; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x3F) return 0;
  }
  return 0;
}

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? b - 32 : b); });
}

bool ReadAll(const std::string& name, std::string& bytes) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace

std::string Translate(std::string_view bytes, bool toTerminal) {
  std::string out;
  bool coloured = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const char byte = bytes[i];
    if (byte == Escape && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      const std::size_t length = SequenceLength(bytes.substr(i));
      if (length > 0) {
        const std::string_view sequence = bytes.substr(i, length);
        if (Known(sequence.substr(2, length - 3), sequence.back())) {
          out += sequence;
          coloured = true;
        }
        i += length;
        continue;
      }
    }
    switch (byte) {
      case '\r':
      case '\n':
        out += byte;
        break;
      case 0x02:
      case 0x03:
      case 0x10:
        break;
      case 0x0C:
        if (toTerminal) out += "\x1B[2J\x1B[H";
        break;
      default:
        out += Codepage::ToUtf8(static_cast<unsigned char>(byte));
    }
    ++i;
  }
  if (coloured) out += "\x1B[0m";
  return out;
}

int ShowFiles(const std::vector<std::string>& files) {
  const bool toTerminal = ::isatty(STDOUT_FILENO) == 1;
  int exitCode = 0;
  for (const std::string& name : files) {
    std::string bytes;
    if (!ReadAll(name, bytes)) {
      std::fprintf(stderr, "vantrel: %s: %s\n", name.c_str(), std::strerror(errno));
      exitCode = UnreadableExitCode;
      continue;
    }
    if (EndsWith(name, ".RIP")) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "vantrel: %s: RIPscrip graphics, for a RIPscrip terminal; the .CLR beside it shows the "
                   "same screen\n",
                   name.c_str());
      continue;
    }
    const std::string shown = Translate(bytes, toTerminal);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vantrel: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return exitCode;
}

}  // namespace ScreenShow
