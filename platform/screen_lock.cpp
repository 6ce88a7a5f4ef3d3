#include "platform/screen_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace ScreenLock {
namespace {

// Every descriptor whose lock is held, kept open to the end.
std::vector<int> held;

int LockWithoutWaiting(int fd) {
  int result;
  while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return result == 0 ? 0 : errno;
}

bool SameFile(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

Outcome Hold(const std::string& path) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Read-only is enough for flock, and opens without waiting on a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Outcome::Missing : Outcome::Failed;
    const int error = LockWithoutWaiting(fd);
    if (error == EWOULDBLOCK) {
      ::close(fd);
      return Outcome::Busy;
    }
    // A file system that keeps no locks cannot keep two writers apart, but
    // it is no reason to refuse the screen, as the form's lock says too.
    if (SameFile(fd, path) || error != 0) {
      held.push_back(fd);
      return Outcome::Held;
    }
    ::close(fd);
  }
  return Outcome::Busy;
}

void Adopt(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  LockWithoutWaiting(copy);
  held.push_back(copy);
}

void LetGoOfReplaced(const std::string& path) {
  std::vector<int> kept;
  for (int fd : held) {
    if (SameFile(fd, path)) {
      kept.push_back(fd);
    } else {
      ::close(fd);
    }
  }
  held = std::move(kept);
}

bool HeldElsewhere(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A lock of our own on another descriptor of the file counts as
  // elsewhere for flock, so a file this process holds is asked about apart.
  struct stat named {};
  bool ours = false;
  if (::fstat(fd, &named) == 0) {
    for (int mine : held) {
      struct stat open {};
      if (::fstat(mine, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino) ours = true;
    }
  }
  const bool busy = !ours && LockWithoutWaiting(fd) == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

void Release() {
  for (int fd : held) ::close(fd);
  held.clear();
}

}  // namespace ScreenLock
