// What every test that starts a child process does first.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace e2e {

// Bytes a test printed but the C library still holds would be written a
// second time by the child (when it exits, or into the pty it now owns), and
// read back as the child's own output. Every fork in the tests comes after
// this.
inline void FlushBeforeFork() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

// Whether a process other than this one could take the lock on `path`
// now (a flock, as every writing run takes it): a child tries, without
// waiting. A missing file cannot be locked.
inline bool LockableByAnother(const std::string& path) {
  FlushBeforeFork();
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace e2e
