#include "platform/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/shown_text.h"

namespace TextFile {
namespace {

// The first half of the place in a stop message: which operation failed.
enum Operation { OpOpen = 1, OpAppend = 2, OpWrite = 3, OpClose = 4, OpLock = 5 };

int pendingError = 0;
std::string shownFolder;
// The descriptor that holds the write lock, kept open to the end.
int lockDescriptor = -1;

// "vantrel: NAME: why", for standard error after the stop message.
std::string Reason(std::string_view name, std::string_view why) {
  return "vantrel: " + ShownName(name) + ": " + std::string(why) + "\n";
}

// The failing file is let go without writing out its buffer, so a stop
// leaves on disk exactly what reached it before. The reason is the
// system's own message for the error, which the DOS number cannot tell.
[[noreturn]] void Stop(Handle& file, int systemError, Operation operation, TextFile::CallSite where) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.used = 0;
  RuntimeErrorStop(ErrorNumberFor(systemError), operation, where, Reason(file.name, std::strerror(systemError)));
}

// Writes the whole range or reports why not; a short write is a full disk.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

void Flush(Handle& file, TextFile::CallSite where) {
  if (file.used == 0) return;
  if (const int error = WriteAll(file.fd, file.buffer.data(), file.used)) {
    Stop(file, error, OpWrite, where);
  }
  file.used = 0;
}

// Opens without waiting: a named pipe with nobody at its other end would
// hold the program inside open(), out of reach of every key and signal.
// The descriptor is made blocking again for the writes.
int OpenWithoutWaiting(const std::string& name, int flags, mode_t mode = 0) {
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Read-write, which a named pipe grants even with nobody at its other end;
// what went into it would then be lost at close. A pipe is opened for
// writing alone instead, which fails (device not ready) without a reader.
int OpenExisting(const Handle& file) {
  const int fd = OpenWithoutWaiting(file.name, O_RDWR);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return fd;
  ::close(fd);
  return OpenWithoutWaiting(file.name, O_WRONLY);
}

// An end-of-file mark is a run of 0x1A bytes that reaches the end of the
// file; only the last 128 bytes are searched for it. A 0x1A with text
// after it is part of a line and stays.
int CutEndOfFileMark(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return 0;
  const off_t tailSize = std::min<off_t>(info.st_size, static_cast<off_t>(BufferSize));
  std::array<char, BufferSize> tail{};
  const ssize_t got = ::pread(fd, tail.data(), static_cast<std::size_t>(tailSize), info.st_size - tailSize);
  if (got < 0) return errno;
  off_t keep = info.st_size;
  for (ssize_t i = got - 1; i >= 0 && tail[static_cast<std::size_t>(i)] == '\x1A'; --i) --keep;
  if (keep != info.st_size && ::ftruncate(fd, keep) != 0) return errno;
  return 0;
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
  file.used = 0;
  file.fd = OpenWithoutWaiting(file.name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file.fd < 0) Stop(file, errno, OpOpen, where);
}

void CheckAppendable(Handle& file, TextFile::CallSite where) {
  const int fd = OpenExisting(file);
  if (fd < 0) Stop(file, errno, OpAppend, where);
  ::close(fd);
}

void CheckCreatable(Handle& file, TextFile::CallSite where) {
  const int fd = OpenWithoutWaiting(file.name, O_WRONLY);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno != ENOENT) Stop(file, errno, OpOpen, where);
  // The check a create makes of the folder, on the rights of the running
  // user; a read-only mount answers as it would to the create.
  const std::string::size_type slash = file.name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.name.substr(0, slash);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) Stop(file, errno, OpOpen, where);
}

void OpenForAppend(Handle& file, TextFile::CallSite where) {
  file.used = 0;
  file.fd = OpenExisting(file);
  if (file.fd < 0) Stop(file, errno, OpAppend, where);
  if (const int error = CutEndOfFileMark(file.fd)) Stop(file, error, OpAppend, where);
  if (::lseek(file.fd, 0, SEEK_END) < 0 && errno != ESPIPE) Stop(file, errno, OpAppend, where);
}

void HoldWriteLock(Handle& file, std::string_view screen, TextFile::CallSite where) {
  ReleaseWriteLock();
  // Opened as a create opens it, which the check before has found possible.
  const int fd = OpenWithoutWaiting(file.name, O_WRONLY | O_CREAT, 0666);
  if (fd < 0) Stop(file, errno, OpLock, where);
  int result;
  while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    RuntimeErrorStop(AccessDenied, OpLock, where, Reason(screen, "another vantrel is writing this screen"));
  }
  // A file system that keeps no locks cannot keep two runs apart, but it
  // is no reason to refuse the screen: the run goes on without.
  lockDescriptor = fd;
}

void ReleaseWriteLock() {
  if (lockDescriptor >= 0) ::close(lockDescriptor);
  lockDescriptor = -1;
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
}

void RuntimeErrorStop(int code, int operation, TextFile::CallSite where, std::string_view reason) {
  char message[64];
  std::snprintf(message, sizeof message, "Runtime error %d at %04X:%04X\r\n", code, static_cast<unsigned>(operation),
                static_cast<unsigned>(where.line & 0xFFFF));
  Console::EndProgram(code, message, reason);
}

}  // namespace TextFile
