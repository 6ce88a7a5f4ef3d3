// What every test that starts a child process does first.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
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

// What a child process said and how it ended: for a test that must run
// something where it cannot be undone in the test's own process (a user
// given up, a hard file-size limit taken).
struct ChildAnswer {
  int status = -1;  // the child's exit code; -1 where it did not exit
  std::string said;
};

// `body` runs in a child, writes what it has to say into `said` and
// returns the child's exit code.
inline ChildAnswer AskChild(const std::function<int(std::string& said)>& body) {
  ChildAnswer answer;
  int ends[2];
  if (::pipe(ends) != 0) return answer;
  FlushBeforeFork();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    std::string said;
    const int code = body(said);
    for (std::size_t at = 0; at < said.size();) {
      const ssize_t put = ::write(ends[1], said.data() + at, said.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    _exit(code);
  }
  ::close(ends[1]);
  char chunk[256];
  for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) answer.said.append(chunk, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) answer.status = WEXITSTATUS(status);
  return answer;
}

}  // namespace e2e
