// The launcher the benchmark starts a measured program through.
//
//   vantrel_bench_launch REPORT_FD PROGRAM [ARGS...]
//
// It runs PROGRAM as its own child and, once that child has ended, writes
// one line to REPORT_FD: user and system CPU in microseconds, peak resident
// memory in KiB (all three from wait4), wall time in nanoseconds from fork to
// reap, and the exit status. It exists so that the peak memory is the
// program's own: a process forked straight from the benchmark would carry
// the benchmark's pages into its count, while this launcher holds next to
// nothing when it forks. It uses the C library only, for the same reason.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long NowNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: vantrel_bench_launch REPORT_FD PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const int report = atoi(argv[1]);
  fcntl(report, F_SETFD, FD_CLOEXEC);  // the program must not inherit it

  const long long start = NowNs();
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  const long long wall = NowNs() - start;

  char line[160];
  const int n = snprintf(line, sizeof line, "%lld %lld %ld %lld %d\n",
                         (long long)usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec,
                         (long long)usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec,
                         usage.ru_maxrss, wall, status);
  if (n > 0) {
    ssize_t ignored = write(report, line, (size_t)n);
    (void)ignored;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
