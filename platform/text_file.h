// Sequential text files with a 128-byte buffer, and the run-time error stop.
//
// Every operation but the existence test checks itself: a failing open,
// write or close stops the program with "Runtime error N at SSSS:OOOO" and
// exit code N, N being the DOS error number the system error maps to. The
// eight digits name the failing call: the operation and the source line
// that called it. The stop is a value thrown to the caller (Stopped): the
// screen-file set puts its files back on the way out, and main ends the
// program with it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace TextFile {

inline constexpr std::size_t BufferSize = 128;

// The source line of a file operation's caller, for the stop message.
// (A default argument of __builtin_LINE is taken at the outermost call.)
struct CallSite {
  unsigned line;
  static constexpr CallSite Here(unsigned line = __builtin_LINE()) { return CallSite{line}; }
};

// DOS error numbers the program can meet.
inline constexpr int FileNotFound = 2;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskWriteError = 101;
inline constexpr int WriteProtected = 150;
inline constexpr int DriveNotReady = 152;

// Which file a name led to when a check read it (a link followed to its
// end): a put-back writes only into that one. Zero: no file was read.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId&) const = default;
};

// When a file was made, where the file system keeps it.
struct Born {
  bool known = false;
  long long seconds = 0;
  unsigned nanoseconds = 0;
  bool operator==(const Born&) const = default;
};

struct Handle {
  std::string name;
  int fd = -1;
  std::array<char, BufferSize> buffer{};
  std::size_t used = 0;
  FileId checked;  // set by CheckAppendable and CheckCreatable
  // The open file and its end as this run's writes leave it: its size, and
  // whether its last byte is known to be no end-of-file mark.
  FileId opened;
  Born born;
  long long size = -1;
  bool endClean = false;
};

// The DOS error number for a system errno.
int ErrorNumberFor(int systemError);

void Assign(Handle& file, std::string_view name);
// Stops the program with 5 for two names a DOS board takes for one file
// (DosNames::Found::clash), before anything is touched.
[[noreturn]] void StopForNames(std::string_view clash, TextFile::CallSite where = TextFile::CallSite::Here());
// The existence test: opens read-only with checking off; the outcome is
// left for TakeErrorCode. A folder cannot be read as a file: it is refused
// with 5, as DOS refuses it.
void OpenForReading(Handle& file);
// Returns the pending error code (0 = none) and clears it.
int TakeErrorCode();
// Makes the file, or empties an existing one, and opens it for reading and
// writing. Only a regular file is written: anything else, and a link to a
// missing file, stops the program before it is touched.
void Create(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Opens an existing file and goes to its end; an end-of-file mark (a run of
// 0x1A bytes that reaches the end) is cut first. A missing file stops with 2.
void OpenForAppend(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Stops with the error that OpenForAppend would meet, but changes nothing;
// gives the file's bytes as they are. `mostAppended` is the most the run
// may add to it: a file-size limit (RLIMIT_FSIZE) that the file could not
// grow to stops with 101 (File too large) here, before anything changes.
std::string CheckAppendable(Handle& file, std::size_t mostAppended = 0,
                            TextFile::CallSite where = TextFile::CallSite::Here());
// Stops with the error that Create and a later OpenForAppend would meet,
// but changes nothing: an existing file must open for reading and writing
// (it is not emptied), and for a missing one its folder must take a new
// file. Gives the existing file's bytes, or nothing for a missing name.
// `mostWritten` is the most the run may write to it from empty: a
// file-size limit below that, or one that would keep the file's earlier
// bytes from being put back, stops with 101 here.
std::optional<std::string> CheckCreatable(Handle& file, std::size_t mostWritten = 0,
                                          TextFile::CallSite where = TextFile::CallSite::Here());
// Puts a file back as it was: its earlier bytes, or for a file that was
// not there, no file. Gives the system's words when that fails, else "".
// A name that leads to another file than `checked` (a link put in its
// place since) is left as it is, and said so.
std::string PutBack(const std::string& name, const std::optional<std::string>& earlier, FileId checked = {});
// The first step of putting several files back on a full disk: a file the
// run made is removed, one that grew past its earlier size cut to it, so
// that the room they took is there for the files that must grow back.
void MakeRoom(const std::string& name, const std::optional<std::string>& earlier, FileId checked = {});
// The stop for a system error met on a name outside the handle (the
// screen's lock file): "vantrel: NAME: why" and the DOS number.
inline constexpr int LockOperation = 5;
[[noreturn]] void StopOn(std::string_view name, int systemError, int operation,
                         TextFile::CallSite where = TextFile::CallSite::Here());
void Write(Handle& file, std::string_view bytes, TextFile::CallSite where = TextFile::CallSite::Here());
void Write(Handle& file, char byte, TextFile::CallSite where = TextFile::CallSite::Here());
void EndLine(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Writes out the buffer, then closes.
void Close(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// A run writes its files line by line, each open for appending meeting the
// end the run's own last close left. Such an open (the same file, at the
// size the run left it, ending in no mark) knows its last block without
// reading it: what the run made and closed is remembered until the next
// run (ForgetEnds, at the headers), or until a stop or a put-back.
void ForgetEnds();

// The folder the names stand in, as the user named it ("/srv/bbs/display"
// for -C /srv/bbs/display), for the messages only: the files are opened by
// their names in the current folder, which is that folder. Empty: none.
void SetShownFolder(std::string folder);
// A name as the messages show it: in the folder shown, quoted where a
// shell would need it, never with a raw control byte.
std::string ShownName(std::string_view name);

// A run-time error stop, on its way to main: the exit code (the DOS error
// number), the message for standard output where the program stopped, and
// the reason, the line for standard error that names the file and says why
// (a caller on the way may add what it did about it).
struct Stopped {
  int code;
  std::string message;  // "Runtime error N at SSSS:OOOO\r\n"
  std::string reason;
};

// Throws the stop.
[[noreturn]] void RuntimeErrorStop(int code, int operation, TextFile::CallSite where, std::string_view reason);

}  // namespace TextFile
