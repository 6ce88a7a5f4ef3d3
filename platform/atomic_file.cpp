#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace AtomicFile {
namespace {

constexpr std::string_view Suffix = ".vantrel-new";
constexpr int RandomLength = 6;

std::string Folder(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileName(std::string_view path) {
  const std::string_view::size_type slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Why(const std::string& name, const char* step, int error) {
  return FileName(name) + ": " + step + ": " + std::strerror(error);
}

std::string RandomPart() {
  static std::mt19937 generator{std::random_device{}()};
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof Letters) - 2);
  std::string part;
  for (int i = 0; i < RandomLength; ++i) part += Letters[pick(generator)];
  return part;
}

// The folder's entry of the rename is on the disk only once the folder is.
int FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // A folder that cannot be flushed (some file systems refuse) has still
  // taken the rename.
  return error == EINVAL ? 0 : error;
}

int WriteAll(int fd, std::string_view bytes) {
  off_t offset = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return 0;
}

// The file a name leads to: a screen shared by a link between two boards
// is replaced where it lives, and the link stays. A link to nowhere, or a
// name that is no link, is the name itself.
std::string Target(const std::string& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// A file the user may not write is not replaced behind its back because
// its folder happens to be writable: it is refused as a write would be.
int WriteAccess(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

bool IsTemporaryOf(std::string_view path, std::string_view candidateName) {
  const std::string stem = "." + FileName(path) + std::string(Suffix) + "-";
  return candidateName.size() == stem.size() + RandomLength && candidateName.substr(0, stem.size()) == stem;
}

std::string Prepare(const std::string& name, std::string_view bytes, Pending& pending) {
  pending = Pending{};
  // A file-size limit below the new version would end the process at the
  // write, with no word and the hidden file left; ignored, the write fails
  // and the old file stays.
  static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignored;
  const std::string path = Target(name);
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return FileName(name) + ": not a plain file";
  if (const int error = existed ? WriteAccess(path) : 0) return Why(name, "cannot be written", error);
  const std::string folder = Folder(path);
  const std::string stem = folder + "/." + FileName(path) + std::string(Suffix) + "-";
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = stem + RandomPart();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Why(name, "cannot make its new version", errno);
  }
  if (fd < 0) return Why(name, "cannot make its new version", EEXIST);

  int error = 0;
  const char* step = "";
  if (existed) {
    // The owner may not be ours to give (a SysOp editing the board's file
    // as another user); the mode always is.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) error = errno, step = "cannot keep its mode";
  }
  if (error == 0 && (error = WriteAll(fd, bytes)) != 0) step = "cannot write";
  if (error == 0 && ::fsync(fd) != 0) error = errno, step = "cannot flush to the disk";
  if (error != 0) {
    ::unlink(temporary.c_str());
    ::close(fd);
    return Why(name, step, error);
  }
  pending = Pending{path, temporary, fd};
  return {};
}

std::string Commit(Pending& pending, bool mustBeNew) {
  int result = mustBeNew ? ::renameat2(AT_FDCWD, pending.temporary.c_str(), AT_FDCWD, pending.path.c_str(),
                                       RENAME_NOREPLACE)
                         : ::rename(pending.temporary.c_str(), pending.path.c_str());
  // A file system without the no-replace rename still refuses a link to a
  // name that exists.
  if (result != 0 && mustBeNew && errno == EINVAL) {
    result = ::link(pending.temporary.c_str(), pending.path.c_str());
    if (result == 0) ::unlink(pending.temporary.c_str());
  }
  if (result != 0) {
    if (mustBeNew && errno == EEXIST) return FileName(pending.path) + ": made by someone else meanwhile";
    return Why(pending.path, "cannot put the new version in place", errno);
  }
  pending.temporary.clear();
  const int error = FlushFolder(Folder(pending.path));
  ::close(pending.fd);
  pending.fd = -1;
  if (error != 0) return Why(pending.path, "its folder cannot be flushed to the disk", error);
  return {};
}

void Discard(Pending& pending) {
  if (!pending.temporary.empty()) ::unlink(pending.temporary.c_str());
  if (pending.fd >= 0) ::close(pending.fd);
  pending = Pending{};
}

}  // namespace AtomicFile
