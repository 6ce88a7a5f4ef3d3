#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/exit_codes.h"

namespace StandardOutput {
namespace {

int firstError = 0;

void Keep(bool failed) {
  if (failed && firstError == 0) firstError = errno != 0 ? errno : EIO;
}

}  // namespace

void Put(std::string_view bytes) {
  errno = 0;
  Keep(std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size());
}

void Flush() {
  errno = 0;
  Keep(std::fflush(stdout) != 0);
}

int Finish() {
  Flush();
  // A write that failed through another call leaves only the error mark.
  if (firstError == 0 && !std::ferror(stdout)) return ExitCode::Done;
  std::fprintf(stderr, "vantrel: standard output: %s\n", std::strerror(firstError != 0 ? firstError : EIO));
  return ExitCode::Failed;
}

}  // namespace StandardOutput
