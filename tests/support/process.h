// What every test that starts a child process does first.
#pragma once

#include <cstdio>
#include <iostream>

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

}  // namespace e2e
