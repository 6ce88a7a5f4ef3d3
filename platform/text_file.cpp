#include "platform/text_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen_lock.h"
#include "platform/shown_text.h"
#include "platform/whole_file.h"

namespace TextFile {
namespace {

// The first half of the place in a stop message: which operation failed.
enum Operation { OpOpen = 1, OpAppend = 2, OpWrite = 3, OpClose = 4, OpLock = LockOperation, OpName = 6 };

int pendingError = 0;
std::string shownFolder;

// The ends this run's closes left, by file (ForgetEnds): the size each
// file had when the run closed it, ending in no mark. A file is known by
// its inode and its birth: a file removed and made again may be given the
// same inode number, never the same birth time (where the file system
// keeps none, nothing is remembered).
struct KnownEnd {
  FileId file;
  Born born;
  long long size;
};
std::vector<KnownEnd> knownEnds;

void ForgetEnd(const FileId& file) {
  std::erase_if(knownEnds, [&](const KnownEnd& end) { return end.file == file; });
}

// "vantrel: NAME: why", for standard error after the stop message.
std::string Reason(std::string_view name, std::string_view why) {
  return "vantrel: " + ShownName(name) + ": " + std::string(why) + "\n";
}

// The failing file is let go without writing out its buffer, so a stop
// leaves on disk exactly what reached it before. The reason is the
// system's own message for the error, which the DOS number cannot tell.
[[noreturn]] void Stop(Handle& file, int systemError, Operation operation, TextFile::CallSite where) {
  knownEnds.clear();
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.used = 0;
  RuntimeErrorStop(ErrorNumberFor(systemError), operation, where, Reason(file.name, std::strerror(systemError)));
}

// A file-size limit would otherwise end the process at the write that
// meets it, with no message and the screen half written; ignored, the
// write fails like one on a full disk and the stop puts the files back.
void IgnoreFileSizeSignal() {
  static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignored;
}

// Writes the whole range at an offset or reports why not; a short write
// is a full disk.
int WriteAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
    if (offset >= 0) offset += written;
  }
  return 0;
}

void Flush(Handle& file, TextFile::CallSite where) {
  if (file.used == 0) return;
  if (const int error = WriteAllAt(file.fd, file.buffer.data(), file.used, -1)) {
    Stop(file, error, OpWrite, where);
  }
  if (file.size >= 0) {
    file.size += static_cast<long long>(file.used);
    file.endClean = file.buffer[file.used - 1] != '\x1A';
  }
  file.used = 0;
}

// Opens without waiting: a named pipe with nobody at its other end would
// hold the program inside open(), out of reach of every key and signal.
// The flag stays: only a regular file is read or written through the
// descriptor, and a regular file reads and writes alike with it.
int OpenWithoutWaiting(const std::string& name, int flags, mode_t mode = 0) {
  return ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
}

// A screen is written only into a regular file. A named pipe would block
// the writes once its reader stops reading, or swallow them at close; a
// device (a link to /dev/full, a terminal) is no file the board can show.
// Both are refused as a device not ready, a folder as DOS refuses it. The
// open itself never waits, and what it found is looked at on the open
// descriptor, so nothing put in the name's place after a check slips by.
// The open descriptor kept for a regular file; otherwise closed, with
// errno saying why (`lookError`: the look at it failed).
int KeepIfRegular(int fd, int lookError, mode_t mode) {
  const int error = lookError != 0 ? lookError : S_ISREG(mode) ? 0 : S_ISDIR(mode) ? EISDIR : ENXIO;
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

int OpenRegular(const std::string& name, int access, struct stat* opened = nullptr) {
  const int fd = OpenWithoutWaiting(name, access);
  if (fd < 0) return -1;
  struct stat own {};
  struct stat& info = opened != nullptr ? *opened : own;
  const int lookError = ::fstat(fd, &info) != 0 ? errno : 0;
  return KeepIfRegular(fd, lookError, info.st_mode);
}

// A file this run makes must open again for the lines that follow, which
// read it (for the end-of-file mark) as well as write it: a umask that
// takes read or write from its owner would stop the run at its first line.
void KeepOwnersRights(int fd, struct stat& info) {
  if (::fstat(fd, &info) == 0 && (info.st_mode & 0600) != 0600) ::fchmod(fd, (info.st_mode & 07777) | 0600);
}

// An existing regular file, or a new one. The new one is made exclusively,
// so that a link to a missing file is never followed to make a file
// elsewhere: it is refused as a missing file.
int OpenOrMake(const std::string& name, int access, struct stat& opened) {
  const int fd = OpenRegular(name, access, &opened);
  if (fd >= 0 || errno != ENOENT) return fd;
  const int made = OpenWithoutWaiting(name, access | O_CREAT | O_EXCL, 0666);
  if (made >= 0) {
    KeepOwnersRights(made, opened);
    return made;
  }
  if (errno != EEXIST) return -1;
  // Something stands in the name's place: a link to nowhere, or a file
  // made since the first look.
  return OpenRegular(name, access, &opened);
}

// An end-of-file mark is a run of 0x1A bytes that reaches the end of the
// file; only the last 128 bytes are searched for it. A 0x1A with text
// after it is part of a line and stays.
// The handle learns the file's end: its size once cut, and whether the
// byte it now ends in is known to be no mark (not so where all 128 bytes
// read were marks, and the byte before them was not read).
int CutEndOfFileMark(Handle& file, off_t size) {
  file.size = static_cast<long long>(size);
  file.endClean = true;
  if (size == 0) return 0;
  const off_t tailSize = std::min<off_t>(size, static_cast<off_t>(BufferSize));
  std::array<char, BufferSize> tail{};
  const ssize_t got = ::pread(file.fd, tail.data(), static_cast<std::size_t>(tailSize), size - tailSize);
  if (got < 0) return errno;
  off_t keep = size;
  for (ssize_t i = got - 1; i >= 0 && tail[static_cast<std::size_t>(i)] == '\x1A'; --i) --keep;
  if (keep != size && ::ftruncate(file.fd, keep) != 0) return errno;
  file.size = static_cast<long long>(keep);
  file.endClean = keep == 0 || keep > size - got;
  return 0;
}

FileId IdOf(const struct stat& info) {
  return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

// As OpenRegular, with the file's birth time besides (statx, in place of
// fstat: no call more).
int OpenRegularToAppend(const std::string& name, struct statx& info) {
  const int fd = OpenWithoutWaiting(name, O_RDWR | O_APPEND);
  if (fd < 0) return -1;
  const int lookError =
      ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME, &info) != 0 ? errno : 0;
  return KeepIfRegular(fd, lookError, info.stx_mode);
}

// The end this run's last close of the same file left, at the size it
// has now: nothing to cut and nothing to read.
bool KnownClean(const FileId& file, const Born& born, long long size) {
  return born.known && std::any_of(knownEnds.begin(), knownEnds.end(), [&](const KnownEnd& end) {
           return end.file == file && end.born == born && end.size == size;
         });
}

// A file's bytes as the check reads them, through the descriptor it opened.
std::string ContentsOf(Handle& file, int fd, const struct stat& info, Operation operation,
                       TextFile::CallSite where) {
  std::string bytes;
  const int error = WholeFile::ReadFrom(fd, bytes, static_cast<std::size_t>(info.st_size));
  ::close(fd);
  file.checked = IdOf(info);
  if (error != 0) Stop(file, error, operation, where);
  return bytes;
}

// A file-size limit met half way would leave a screen without its footer,
// and the put-back, which may raise the limit only as far as its hard
// one, could not write back a file larger than that: both are known
// before the run starts, and refused then.
void CheckSizeLimit(Handle& file, std::size_t earlier, std::size_t most, Operation operation,
                    TextFile::CallSite where) {
  rlimit size{};
  if (::getrlimit(RLIMIT_FSIZE, &size) != 0) return;
  const auto fits = [](std::size_t bytes, rlim_t limit) { return limit == RLIM_INFINITY || bytes <= limit; };
  std::string why;
  if (!fits(most, size.rlim_cur)) {
    why = "the file-size limit of " + std::to_string(size.rlim_cur) + " bytes is below the " + std::to_string(most) +
          " this run may make it";
  } else if (!fits(earlier, size.rlim_max)) {
    why = "the file-size limit of " + std::to_string(size.rlim_max) + " bytes would keep its " +
          std::to_string(earlier) + " from being put back";
  }
  if (why.empty()) return;
  file.fd = -1;
  file.used = 0;
  RuntimeErrorStop(ErrorNumberFor(EFBIG), operation, where,
                   Reason(file.name, std::string(std::strerror(EFBIG)) + ": " + why));
}

// The earlier bytes written over what the file holds now: the tail past
// them cut first, so that a full disk has the room back, then only the
// bytes from the first to the last that differ written. A write cut short
// by a file-size limit changed the head and left the tail: the tail is
// right already, and writing it again would meet the same limit.
int WriteBack(int fd, const std::string& earlier) {
  std::string now;
  if (WholeFile::ReadFrom(fd, now) != 0) now.clear();
  if (now == earlier) return 0;
  const auto size = static_cast<off_t>(earlier.size());
  if (now.size() > earlier.size() && ::ftruncate(fd, size) != 0) return errno;
  const std::size_t first =
      static_cast<std::size_t>(std::mismatch(earlier.begin(), earlier.end(), now.begin(), now.end()).first - earlier.begin());
  std::size_t end = earlier.size();
  if (now.size() >= earlier.size())
    while (end > first && earlier[end - 1] == now[end - 1]) --end;
  if (const int error = WriteAllAt(fd, earlier.data() + first, end - first, static_cast<off_t>(first))) {
    return error;
  }
  return ::ftruncate(fd, size) != 0 ? errno : 0;
}

// What OpenToPutBack gives for a name that leads to another file than
// the one checked.
constexpr int AnotherFile = -2;

bool IsTheCheckedFile(int fd, FileId checked) {
  struct stat info {};
  return checked == FileId{} || (::fstat(fd, &info) == 0 && checked == IdOf(info));
}

// The file to put back, made again if it has gone since. With no
// descriptor to spare, the lock's is the one to give up: the run ends in a
// moment anyway.
int OpenToPutBack(const std::string& name, bool makeIfGone, FileId checked) {
  for (int attempt = 0;; ++attempt) {
    int fd = OpenRegular(name, O_RDWR);
    if (fd >= 0 && !IsTheCheckedFile(fd, checked)) {
      ::close(fd);
      return AnotherFile;
    }
    if (fd < 0 && errno == ENOENT && makeIfGone) fd = OpenWithoutWaiting(name, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || attempt > 0 || (errno != EMFILE && errno != ENFILE) || !ScreenLock::Holding()) return fd;
    ScreenLock::Release();
  }
}

}  // namespace

int ErrorNumberFor(int systemError) {
  switch (systemError) {
    case ENOENT: return FileNotFound;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskWriteError;
    case EROFS: return WriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return DriveNotReady;
    case EIO: return 162;  // general failure of the device
    default: return systemError;
  }
}

void SetShownFolder(std::string folder) {
  if (!folder.empty() && !folder.ends_with('/')) folder += '/';
  shownFolder = std::move(folder);
}

std::string ShownName(std::string_view name) { return ShownText::Name(shownFolder + std::string(name)); }

void Assign(Handle& file, std::string_view name) {
  file.name = std::string(name);
  file.fd = -1;
  file.used = 0;
  file.checked = {};
  file.opened = {};
  file.born = {};
  file.size = -1;
  file.endClean = false;
}

void StopForNames(std::string_view clash, TextFile::CallSite where) {
  RuntimeErrorStop(AccessDenied, OpName, where, "vantrel: " + std::string(clash) + "\n");
}

void OpenForReading(Handle& file) {
  file.used = 0;
  file.fd = OpenWithoutWaiting(file.name, O_RDONLY);
  pendingError = file.fd < 0 ? ErrorNumberFor(errno) : 0;
  struct stat info {};
  if (file.fd >= 0 && ::fstat(file.fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(file.fd);
    file.fd = -1;
    pendingError = AccessDenied;
  }
}

int TakeErrorCode() {
  const int code = pendingError;
  pendingError = 0;
  return code;
}

void Create(Handle& file, TextFile::CallSite where) {
  IgnoreFileSizeSignal();
  file.used = 0;
  struct stat info {};
  file.fd = OpenOrMake(file.name, O_RDWR, info);
  if (file.fd < 0) Stop(file, errno, OpOpen, where);
  ForgetEnd(IdOf(info));
  if (::ftruncate(file.fd, 0) != 0) Stop(file, errno, OpOpen, where);
}

std::string CheckAppendable(Handle& file, std::size_t mostAppended, TextFile::CallSite where) {
  struct stat info {};
  const int fd = OpenRegular(file.name, O_RDWR, &info);
  if (fd < 0) Stop(file, errno, OpAppend, where);
  std::string bytes = ContentsOf(file, fd, info, OpAppend, where);
  CheckSizeLimit(file, bytes.size(), bytes.size() + mostAppended, OpAppend, where);
  return bytes;
}

std::optional<std::string> CheckCreatable(Handle& file, std::size_t mostWritten, TextFile::CallSite where) {
  struct stat info {};
  const int fd = OpenRegular(file.name, O_RDWR, &info);
  if (fd >= 0) {
    std::string bytes = ContentsOf(file, fd, info, OpOpen, where);
    CheckSizeLimit(file, bytes.size(), mostWritten, OpOpen, where);
    return bytes;
  }
  if (errno != ENOENT) Stop(file, errno, OpOpen, where);
  // A name that is there but leads nowhere is a link to a missing file:
  // the create would make a file wherever it points.
  struct stat link {};
  if (::lstat(file.name.c_str(), &link) == 0) Stop(file, ENOENT, OpOpen, where);
  // The check a create makes of the folder, on the rights of the running
  // user; a read-only mount answers as it would to the create.
  const std::string::size_type slash = file.name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.name.substr(0, slash);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) Stop(file, errno, OpOpen, where);
  CheckSizeLimit(file, 0, mostWritten, OpOpen, where);
  return std::nullopt;
}

void OpenForAppend(Handle& file, TextFile::CallSite where) {
  IgnoreFileSizeSignal();
  file.used = 0;
  // Every write goes to the end, past the mark cut below: no seek.
  struct statx info {};
  file.fd = OpenRegularToAppend(file.name, info);
  if (file.fd < 0) Stop(file, errno, OpAppend, where);
  file.opened = {static_cast<unsigned long long>(makedev(info.stx_dev_major, info.stx_dev_minor)), info.stx_ino};
  file.born = {(info.stx_mask & STATX_BTIME) != 0, info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
  const auto size = static_cast<long long>(info.stx_size);
  if (KnownClean(file.opened, file.born, size)) {
    file.size = size;
    file.endClean = true;
    return;
  }
  ForgetEnd(file.opened);
  if (const int error = CutEndOfFileMark(file, static_cast<off_t>(size))) Stop(file, error, OpAppend, where);
}

void MakeRoom(const std::string& name, const std::optional<std::string>& earlier, FileId checked) {
  knownEnds.clear();
  if (!earlier) {
    PutBack(name, earlier);
    return;
  }
  const int fd = OpenToPutBack(name, false, checked);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(earlier->size())) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(earlier->size()));
  }
  if (fd >= 0) ::close(fd);
}

std::string PutBack(const std::string& name, const std::optional<std::string>& earlier, FileId checked) {
  knownEnds.clear();
  if (!earlier) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not the file this run made";
    return ::unlink(name.c_str()) == 0 || errno == ENOENT ? "" : std::strerror(errno);
  }
  // The earlier bytes were there before the run: a file-size limit that
  // the process may raise does not keep them out.
  rlimit size{};
  if (::getrlimit(RLIMIT_FSIZE, &size) == 0 && size.rlim_cur != size.rlim_max) {
    size.rlim_cur = size.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &size);
  }
  const int fd = OpenToPutBack(name, true, checked);
  if (fd == AnotherFile) return "not the file this run found there";
  if (fd < 0) return std::strerror(errno);
  const int error = WriteBack(fd, *earlier);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) return std::strerror(errno);
  return error == 0 ? "" : std::strerror(error);
}

void StopOn(std::string_view name, int systemError, int operation, TextFile::CallSite where) {
  RuntimeErrorStop(ErrorNumberFor(systemError), operation, where, Reason(name, std::strerror(systemError)));
}

void Write(Handle& file, std::string_view bytes, TextFile::CallSite where) {
  while (!bytes.empty()) {
    const std::size_t room = BufferSize - file.used;
    const std::size_t take = std::min(room, bytes.size());
    std::copy_n(bytes.data(), take, file.buffer.data() + file.used);
    file.used += take;
    bytes.remove_prefix(take);
    if (file.used == BufferSize) Flush(file, where);
  }
}

void Write(Handle& file, char byte, TextFile::CallSite where) { Write(file, std::string_view(&byte, 1), where); }

void EndLine(Handle& file, TextFile::CallSite where) { Write(file, "\r\n", where); }

void Close(Handle& file, TextFile::CallSite where) {
  Flush(file, where);
  const int fd = file.fd;
  file.fd = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) Stop(file, errno, OpClose, where);
  if (fd < 0 || file.size < 0) return;
  ForgetEnd(file.opened);
  if (file.endClean && file.born.known) knownEnds.push_back({file.opened, file.born, file.size});
  file.size = -1;
}

void ForgetEnds() { knownEnds.clear(); }

void RuntimeErrorStop(int code, int operation, TextFile::CallSite where, std::string_view reason) {
  char message[64];
  std::snprintf(message, sizeof message, "Runtime error %d at %04X:%04X\r\n", code, static_cast<unsigned>(operation),
                static_cast<unsigned>(where.line & 0xFFFF));
  throw Stopped{code, message, std::string(reason)};
}

}  // namespace TextFile
