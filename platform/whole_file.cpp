#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace WholeFile {
namespace {

Reading Refused(Refusal refusal, int error = 0) { return Reading{{}, refusal, error}; }

}  // namespace

Reading ReadWhole(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refused(Refusal::System, errno);
  Reading reading;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reading = Refused(Refusal::System, errno);
  } else if (S_ISDIR(info.st_mode)) {
    reading = Refused(Refusal::Folder);
  } else if (!S_ISREG(info.st_mode)) {
    reading = Refused(Refusal::NotRegular);
  } else if (static_cast<std::size_t>(info.st_size) > limit) {
    reading = Refused(Refusal::TooLarge);
  } else {
    // Room for one byte more than the file had: a file that grew shows.
    std::string& bytes = reading.bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
      if (got == bytes.size()) {
        if (got > limit) break;
        bytes.resize(std::min(limit + 1, bytes.size() * 2));
      }
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        reading = Refused(Refusal::System, errno);
        break;
      }
    }
    if (reading.refusal == Refusal::None && got > limit) reading = Refused(Refusal::TooLarge);
    if (reading.refusal == Refusal::None) bytes.resize(got);
  }
  ::close(fd);
  return reading;
}

int ReadFrom(int fd, std::string& bytes, std::size_t expected) {
  bytes.clear();
  std::string chunk(std::max<std::size_t>(expected + 1, 4096), '\0');
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < chunk.size()) return 0;
    at += got;
  }
}

}  // namespace WholeFile
