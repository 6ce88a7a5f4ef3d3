#include "view/screen_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ScreenFileReader {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char upper, char c) { return upper == (c >= 'a' && c <= 'z' ? c - 32 : c); });
}

}  // namespace

Result Read(const std::string& name) {
  Result result;
  // O_NONBLOCK: a FIFO without a writer opens at once, to be refused below.
  const Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    result.problem = std::strerror(errno);
    return result;
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) {
    result.problem = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    result.problem = std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    result.problem = "not a regular file";
  } else if (static_cast<std::size_t>(status.st_size) > MaxBytes) {
    result.problem = "larger than 1 MiB, which no screen is";
  }
  if (!result.problem.empty()) return result;

  // The file may grow while it is read: one byte past the limit tells.
  result.bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == result.bytes.size()) {
      if (result.bytes.size() > MaxBytes) {
        result.bytes.clear();
        result.problem = "larger than 1 MiB, which no screen is";
        return result;
      }
      result.bytes.resize(std::min(MaxBytes + 1, result.bytes.size() * 2));
    }
    const ssize_t n = ::read(fd.Get(), result.bytes.data() + filled, result.bytes.size() - filled);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      result.bytes.clear();
      result.problem = std::strerror(errno);
      return result;
    }
  }
  result.bytes.resize(filled);
  return result;
}

Sort SortOf(std::string_view name, std::string_view bytes) {
  if (EndsWith(name, ".RIP")) return {Kind::Rip};
  if (EndsWith(name, ".BBS") || EndsWith(name, ".CLR")) return {Kind::Text};
  std::size_t start = 0;
  while (start < bytes.size() && (bytes[start] == 0x0C || bytes[start] == 0x02 || bytes[start] == 0x03)) ++start;
  return {bytes.substr(start, 2) == "!|" ? Kind::Rip : Kind::Text, false};
}

}  // namespace ScreenFileReader
