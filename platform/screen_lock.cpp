#include "platform/screen_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_names.h"

namespace ScreenLock {
namespace {

constexpr std::string_view Suffix = ".vantrel-lock";

// The descriptor that holds the lock, kept open to the end.
int held = -1;
bool heldIsLockFile = false;

bool SameFile(int fd, const std::string& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Read-only is enough for flock on a local disk; over NFS, where it is a
// byte-range lock, an exclusive one needs the file open for writing, so
// that is tried first. A new one is readable by all and writable by its
// group, so the board's user and its group's SysOps lock the same file
// whoever made it. Never a link, never anything but a plain file, and
// never waiting on a pipe put there.
int OpenExisting(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  return ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int OpenLockFile(const std::string& name) {
  int fd = OpenExisting(name);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0664);
    if (fd >= 0) ::fchmod(fd, 0664);
    if (fd < 0 && errno == EEXIST) fd = OpenExisting(name);
  }
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = ELOOP;
    return -1;
  }
  return fd;
}

// A folder that takes no new file: no save can rename there either, so
// the .BBS under the name stays the one file, and carries the lock.
bool TakesNoNewFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

std::string FileName(std::string_view baseName) { return "." + std::string(baseName) + std::string(Suffix); }

bool IsLockFile(std::string_view name) { return name.starts_with('.') && name.ends_with(Suffix); }

int TryLock(int fd) {
  int result;
  while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return result == 0 ? 0 : errno;
}

Taken Hold(std::string_view baseName) {
  Release();
  Taken taken;
  taken.name = FileName(baseName);
  for (int attempt = 0; attempt < 10; ++attempt) {
    int fd = OpenLockFile(taken.name);
    if (fd < 0 && TakesNoNewFile(errno)) {
      const int error = errno;
      const std::string bbs = DosNames::Find(std::string(baseName) + ".BBS").name;
      fd = ::open(bbs.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        taken.name = bbs;
      } else {
        errno = error;
      }
    }
    if (fd < 0) {
      taken.error = errno;
      return taken;
    }
    const int error = TryLock(fd);
    if (error == EWOULDBLOCK) {
      ::close(fd);
      taken.outcome = Outcome::Busy;
      return taken;
    }
    // Removed or replaced between the open and the lock (by a tool that
    // does not keep to it), the file is no longer the one others open.
    if (error != 0 || SameFile(fd, taken.name)) {
      held = fd;
      heldIsLockFile = taken.name == FileName(baseName);
      taken.outcome = Outcome::Held;
      return taken;
    }
    ::close(fd);
    taken.name = FileName(baseName);
  }
  taken.outcome = Outcome::Busy;
  return taken;
}

void Release() {
  if (held >= 0) ::close(held);
  held = -1;
  heldIsLockFile = false;
}

bool Holding() { return held >= 0; }

int LockFileDescriptor() { return heldIsLockFile ? held : -1; }

}  // namespace ScreenLock
