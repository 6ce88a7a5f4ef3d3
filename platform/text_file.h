// Sequential text files with a 128-byte buffer, and the run-time error stop.
//
// Every operation but the existence test checks itself: a failing open,
// write or close stops the program at once with "Runtime error N at
// SSSS:OOOO" and exit code N, N being the DOS error number the system error
// maps to. The eight digits name the failing call: the operation and the
// source line that called it.
#pragma once

#include <array>
#include <cstddef>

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

struct Handle {
  std::string name;
  int fd = -1;
  std::array<char, BufferSize> buffer{};
  std::size_t used = 0;
};

// The DOS error number for a system errno.
int ErrorNumberFor(int systemError);

void Assign(Handle& file, std::string_view name);
// The existence test: opens read-only with checking off; the outcome is
// left for TakeErrorCode. A folder cannot be read as a file: it is refused
// with 5, as DOS refuses it.
void OpenForReading(Handle& file);
// Returns the pending error code (0 = none) and clears it.
int TakeErrorCode();
// Makes the file, or empties an existing one, and opens it for writing.
void Create(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Opens an existing file and goes to its end; an end-of-file mark (a run of
// 0x1A bytes that reaches the end) is cut first. A missing file stops with 2.
void OpenForAppend(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Stops with the error that OpenForAppend would meet, but changes nothing.
void CheckAppendable(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Stops with the error that Create would meet, but changes nothing: an
// existing file must open for writing (it is not emptied), and for a
// missing one its folder must take a new file.
void CheckCreatable(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// One run per screen: an advisory lock (flock) on the file assigned, taken
// without waiting and held until the process ends, when the system lets it
// go with the descriptor, however the process ends. A missing file is made
// (empty) to carry it. Programs that only read the file, as the board does,
// never meet the lock. Held elsewhere, it stops the program with 5 and the
// message that another vantrel is writing `screen`. A process holds one such
// lock: a new one lets the previous go.
void HoldWriteLock(Handle& file, std::string_view screen, TextFile::CallSite where = TextFile::CallSite::Here());
// Lets the lock go before the process ends (for a process that plays
// several runs, as the tests do).
void ReleaseWriteLock();
void Write(Handle& file, std::string_view bytes, TextFile::CallSite where = TextFile::CallSite::Here());
void Write(Handle& file, char byte, TextFile::CallSite where = TextFile::CallSite::Here());
void EndLine(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());
// Writes out the buffer, then closes.
void Close(Handle& file, TextFile::CallSite where = TextFile::CallSite::Here());

// The folder the names stand in, as the user named it ("/srv/bbs/display"
// for -C /srv/bbs/display), for the messages only: the files are opened by
// their names in the current folder, which is that folder. Empty: none.
void SetShownFolder(std::string folder);
// A name as the messages show it: in the folder shown, quoted where a
// shell would need it, never with a raw control byte.
std::string ShownName(std::string_view name);

// The run-time error stop; reason is the line for standard error that
// names the file and says why.
[[noreturn]] void RuntimeErrorStop(int code, int operation, TextFile::CallSite where, std::string_view reason);

}  // namespace TextFile
