// The one way a whole file is read: a regular file, opened without waiting
// (a named pipe with no writer opens at once, to be refused), looked at
// before a byte is read (a device such as /dev/zero never ends) and read
// up to a limit its caller gives, one byte past it telling a file that grew
// since it was looked at. Each caller words the refusal for its messages.
#pragma once

#include <cstddef>
#include <string>

namespace WholeFile {

// A screen file, in every mode (--edit, --text, --list, --show, --render):
// a board that appends a screen a day for ten years has about 11 MB of
// .CLR, which this leaves room for three times over.
inline constexpr std::size_t ScreenFileLimit = std::size_t{32} << 20;
inline constexpr const char* ScreenFileLimitText = "32 MiB";
// The config file, a few lines.
inline constexpr std::size_t ConfigFileLimit = std::size_t{64} << 10;
inline constexpr const char* ConfigFileLimitText = "64 KiB";

enum class Refusal {
  None,        // read whole
  System,      // the open, the look or a read failed: error says why
  Folder,      // a folder of that name
  NotRegular,  // a named pipe, a device, a socket
  TooLarge,    // more bytes than the limit
};

struct Reading {
  std::string bytes;  // all of them, when read
  Refusal refusal = Refusal::None;
  int error = 0;  // the system's errno, for Refusal::System
};

Reading ReadWhole(const std::string& path, std::size_t limit);

// The whole of a file already open (the descriptor a check or a lock
// holds, which must be the file read), from its start: 0, or the errno
// that stopped the reading. A read short of what was asked is taken for
// the end, so that a file of the size expected costs one read.
int ReadFrom(int fd, std::string& bytes, std::size_t expected = 0);

}  // namespace WholeFile
