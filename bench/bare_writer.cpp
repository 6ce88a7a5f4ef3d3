// The least a program can do to leave a batch run's three screen files:
// each file's bytes, taken from a folder that holds them, written whole
// with one open, one write and one close. The batch bench times vantrel
// against it. Plain system calls, nothing else.
//
//   vantrel_bare_writer FROM-FOLDER NAME...
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  static char bytes[1 << 16];
  for (int i = 2; i < argc; ++i) {
    char from[4096];
    snprintf(from, sizeof from, "%s/%s", argv[1], argv[i]);
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return 66;
    const ssize_t size = ::read(in, bytes, sizeof bytes);
    ::close(in);
    if (size < 0) return 66;
    const int out = ::open(argv[i], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0 || ::write(out, bytes, static_cast<size_t>(size)) != size || ::close(out) != 0) return 73;
  }
  return 0;
}
