#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/shown_text.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace AtomicFile {
namespace {

constexpr std::string_view NewSuffix = ".vantrel-new-";
constexpr std::string_view OldSuffix = ".vantrel-old-";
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

// Names from the folder (a link's target among them) are shown as every
// message shows outside text: quoted where needed, no control byte raw.
std::string Shown(std::string_view path) { return ShownText::Name(FileName(path)); }

std::string Why(const std::string& name, const char* step, int error) {
  return Shown(name) + ": " + step + ": " + std::strerror(error);
}

std::string RandomPart() {
  static std::mt19937 generator{std::random_device{}()};
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof Letters) - 2);
  std::string part;
  for (int i = 0; i < RandomLength; ++i) part += Letters[pick(generator)];
  return part;
}

std::string HiddenStem(const std::string& path, std::string_view suffix) {
  return Folder(path) + "/." + FileName(path) + std::string(suffix);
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

int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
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

// A file the user may not write is not replaced behind its back because
// its folder happens to be writable: it is refused as a write would be.
int WriteAccess(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

bool TakesNoNewFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The file is written where it stands: its earlier bytes read first, to
// put back; the descriptor kept for the write.
std::string ReadyInPlace(const std::string& name, Pending& pending, std::string why) {
  const int fd = ::open(pending.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Why(name, "cannot be written", errno);
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
  if (error == 0) error = WholeFile::ReadFrom(fd, pending.earlier);
  if (error != 0) {
    ::close(fd);
    return Why(name, "cannot be read", error);
  }
  pending.way = Way::InPlace;
  pending.why = std::move(why);
  pending.device = info.st_dev;
  pending.inode = info.st_ino;
  pending.fd = fd;
  return {};
}

// Why the new file cannot stand in for the old: its owner, group or mode
// not the old one's. Empty: the same.
std::string KeepOwnerGroupMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    return old.st_uid != ::geteuid() ? "another user's file" : "its group is not one of yours";
  // After the owner: a change of owner may take the set-id bits.
  if (::fchmod(fd, old.st_mode & 07777) != 0) return "its mode cannot be kept";
  return {};
}

void Unlink(std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
  path.clear();
}

}  // namespace

Stamp StampOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return {true,
          static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino),
          static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_ctim.tv_sec),
          static_cast<long long>(info.st_ctim.tv_nsec)};
}

Stamp StampOf(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  const Stamp stamp = StampOf(fd);
  ::close(fd);
  return stamp;
}

bool StillHolds(const std::string& name, const Stamp& read, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return !read.present && errno == ENOENT;
  const Stamp now = StampOf(fd);
  std::string held;
  const bool same = read.present && (now == read || (now.size == read.size && WholeFile::ReadFrom(fd, held) == 0 && held == bytes));
  ::close(fd);
  return same;
}

std::string Target(const std::string& name) {
  struct stat named {};
  if (::lstat(name.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) return name;
  char resolved[PATH_MAX];
  return ::realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : name;
}

bool IsLeftoverOf(std::string_view path, std::string_view candidateName) {
  for (std::string_view suffix : {NewSuffix, OldSuffix}) {
    const std::string stem = "." + FileName(path) + std::string(suffix);
    if (candidateName.size() == stem.size() + RandomLength && candidateName.starts_with(stem)) return true;
  }
  return false;
}

void RemoveLeftovers(std::span<const std::string> names) {
  std::vector<std::pair<std::string, std::vector<std::string>>> folders;  // a folder, its files' names
  for (const std::string& name : names) {
    const std::string path = Target(name);
    const std::string folder = Folder(path);
    auto at = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; });
    if (at == folders.end()) at = folders.insert(folders.end(), {folder, {}});
    at->second.push_back(FileName(path));
  }
  for (const auto& [folder, files] : folders) {
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) continue;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries))
      for (const std::string& file : files)
        if (IsLeftoverOf(file, entry->d_name)) leftovers.push_back(folder + "/" + entry->d_name);
    ::closedir(entries);
    for (const std::string& leftover : leftovers) ::unlink(leftover.c_str());
  }
}

std::string Prepare(const std::string& name, std::string_view bytes, Pending& pending) {
  pending = Pending{};
  // A file-size limit below the new version would end the process at the
  // write, with no word and the hidden file left; ignored, the write fails
  // and the old file stays.
  static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignored;
  // A link to a missing file would be replaced by a plain file of its own.
  struct stat named {};
  if (::lstat(name.c_str(), &named) == 0 && S_ISLNK(named.st_mode) && ::access(name.c_str(), F_OK) != 0 &&
      errno == ENOENT)
    return Shown(name) + ": a link to a missing file";
  pending.name = name;
  pending.path = Target(name);
  struct stat old {};
  pending.existed = ::stat(pending.path.c_str(), &old) == 0;
  if (pending.existed && !S_ISREG(old.st_mode)) return Shown(name) + ": not a plain file";
  if (const int error = pending.existed ? WriteAccess(pending.path) : 0) return Why(name, "cannot be written", error);
  if (pending.existed && old.st_nlink > 1) {
    pending.bytes = std::string(bytes);
    return ReadyInPlace(name, pending, "it has more than one name");
  }

  const std::string stem = HiddenStem(pending.path, NewSuffix);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    pending.temporary = stem + RandomPart();
    fd = ::open(pending.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    pending.temporary.clear();
    if (pending.existed && TakesNoNewFile(error)) {
      pending.bytes = std::string(bytes);
      return ReadyInPlace(name, pending, "its folder takes no new file");
    }
    const std::string why = Why(name, "cannot make its new version", error);
    pending = Pending{};
    return why;
  }
  pending.fd = fd;
  std::string inPlace;
  if (pending.existed) inPlace = KeepOwnerGroupMode(fd, old);
  // The old file's second name, so that putting it back is a rename.
  if (pending.existed && inPlace.empty()) {
    const std::string oldStem = HiddenStem(pending.path, OldSuffix);
    int result = -1;
    for (int attempt = 0; attempt < 100 && result != 0; ++attempt) {
      pending.kept = oldStem + RandomPart();
      result = ::link(pending.path.c_str(), pending.kept.c_str());
      if (result != 0 && errno != EEXIST) break;
    }
    if (result != 0) {
      pending.kept.clear();
      inPlace = "its folder keeps no second name";
    }
  }
  if (!inPlace.empty()) {
    Unlink(pending.temporary);
    ::close(fd);
    pending.fd = -1;
    pending.bytes = std::string(bytes);
    return ReadyInPlace(name, pending, inPlace);
  }
  if (const int error = WriteAllAt(fd, bytes, 0)) {
    Discard(pending);
    return Why(name, "cannot write", error);
  }
  return {};
}

std::string Flush(Pending& pending) {
  if (pending.way == Way::InPlace || pending.fd < 0) return {};
  if (::fsync(pending.fd) != 0) return Why(pending.name, "cannot flush to the disk", errno);
  return {};
}

std::string Commit(Pending& pending, bool mustBeNew) {
  if (pending.way == Way::InPlace) {
    pending.committed = true;
    // Only from the first byte that differs: the earlier screens stay
    // as they are for a reader meanwhile.
    const std::size_t first = static_cast<std::size_t>(
        std::mismatch(pending.bytes.begin(), pending.bytes.end(), pending.earlier.begin(), pending.earlier.end()).first -
        pending.bytes.begin());
    int error = WriteAllAt(pending.fd, std::string_view(pending.bytes).substr(first), static_cast<off_t>(first));
    if (error == 0 && ::ftruncate(pending.fd, static_cast<off_t>(pending.bytes.size())) != 0) error = errno;
    if (error == 0 && ::fsync(pending.fd) != 0) error = errno;
    return error == 0 ? "" : Why(pending.name, "cannot be written in place", error);
  }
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
    if (mustBeNew && errno == EEXIST) return Shown(pending.path) + ": made by someone else meanwhile";
    return Why(pending.path, "cannot put the new version in place", errno);
  }
  pending.temporary.clear();
  pending.committed = true;
  return {};
}

std::string FlushFolders(std::span<Pending> files) {
  std::vector<std::string> flushed;
  std::string problem;
  for (const Pending& file : files) {
    if (!file.committed || file.way == Way::InPlace) continue;
    const std::string folder = Folder(file.path);
    if (std::find(flushed.begin(), flushed.end(), folder) != flushed.end()) continue;
    flushed.push_back(folder);
    if (const int error = FlushFolder(folder); error != 0 && problem.empty())
      problem = Why(file.path, "its folder cannot be flushed to the disk", error);
  }
  return problem;
}

std::string PutBack(Pending& pending) {
  if (!pending.committed) return {};
  std::string why;
  if (pending.way == Way::InPlace) {
    why = TextFile::PutBack(pending.path, pending.earlier, {pending.device, pending.inode});
  } else if (pending.existed) {
    if (::rename(pending.kept.c_str(), pending.path.c_str()) == 0) {
      pending.kept.clear();
    } else {
      why = std::strerror(errno);
    }
  } else {
    const Stamp now = StampOf(pending.path), made = StampOf(pending.fd);
    if (now.present && now.device == made.device && now.inode == made.inode && ::unlink(pending.path.c_str()) != 0)
      why = std::strerror(errno);
  }
  if (why.empty()) pending.committed = false;
  return why.empty() ? "" : Shown(pending.name) + " could not be put back: " + why;
}

void Finish(Pending& pending) {
  Unlink(pending.kept);
  Discard(pending);
}

void Discard(Pending& pending) {
  Unlink(pending.temporary);
  // The old file's second name is let go of only where the old file is
  // still under its first: one that could not be put back keeps it.
  if (!pending.committed) Unlink(pending.kept);
  if (pending.fd >= 0) ::close(pending.fd);
  pending = Pending{};
}

std::string Replace(const std::string& name, std::string_view bytes) {
  Pending pending;
  std::string problem = Prepare(name, bytes, pending);
  if (problem.empty()) problem = Flush(pending);
  if (problem.empty()) problem = Commit(pending);
  if (!problem.empty()) {
    if (const std::string back = PutBack(pending); !back.empty()) problem += "; " + back;
    Discard(pending);
    return problem;
  }
  // The new file is in place even where its folder could not be flushed.
  problem = FlushFolders(std::span(&pending, 1));
  Finish(pending);
  return problem;
}

}  // namespace AtomicFile
