#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/exit_codes.h"

namespace StandardOutput {

int Finish() {
  // A write that failed while the buffer was emptied earlier leaves only
  // the error mark: the last flush alone can succeed after it.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return ExitCode::Done;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "vantrel: standard output: %s\n", std::strerror(error));
  return ExitCode::Failed;
}

}  // namespace StandardOutput
