// The terminal benchmark: the built program and a curses peer, each run in a
// fresh 80 × 25 pseudo-terminal, fed timed keys, every byte they write read
// back with a monotonic timestamp and fed through libvterm, so that every
// figure comes with the picture it produced. It prints one table of medians
// with their minimum and maximum, our figure beside the peer's, and whether
// each of the team's targets is met. Nothing here fails on a figure: the
// exit status is 1 only when the program never showed its setup screen, so
// that nothing could be measured.
//
//   vantrel_bench [--runs N] [--strace-runs N] [--program PATH] [--peer PATH]
//
// BENCH_DEBUG=1 in the environment prints the echo row when an arrow key
// sent whole does not come back as one key.
//
// How a figure is taken:
//   - Every process starts through vantrel_bench_launch in its own scratch
//     directory, TERM=xterm-256color, LANG=C.UTF-8; the launcher's wait4
//     gives the CPU time and the peak resident memory of the program alone.
//   - "Key to reply" is from just before the write() of the key on the pty
//     master to the return of the poll() that finds the first byte of the
//     reply. Before every timed key the output has been quiet for a while.
//   - write() calls are counted in separate runs under strace, by the
//     wall-clock time of each traced write against the time each key was
//     sent: a write before the program's first read of the terminal belongs
//     to the first paint (the picture and the queries sent with it), one
//     after that read and before the first key to what the terminal's
//     answers call for, one after key k and before key k + 1 to the reply
//     to key k. Only writes to the terminal (a /dev/pts or /dev/tty path)
//     count.
//
// The parts, by what they measure: bench_session (the clock and one
// program in a pty), lower_bound (the fewest bytes a picture takes),
// key_runs (keys at the questions and in the line editor), editor_runs
// (the screen editor), traced_writes (write() calls under strace), table
// (the figures printed).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/figures.h"
#include "bench/runs.h"
#include "bench/table.h"

using namespace Bench;

namespace {

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

void Measure(const Options& o, const std::string& program, Figures& f, int run) {
  RunQuestionEscape(o, program, f);
  // The peer speaks neither the keyboard protocol nor the PC's codes.
  if (program == o.program) {
    RunProtocolEscape(o, program, f);
    RunModifiedKeys(o, program, f);
  }
  RunEditorKeys(o, program, f);
  if (program == o.program) {
    RunScreenEditorKey(o, program, f);
    RunOpenAndSave(f);
  }
  RunSplitKeys(o, program, f, run % 2 == 0);
  RunSlowLink(o, program, f);
  RunWholeScript(o, program, f);
}

}  // namespace


int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", argv[i]);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--runs") {
      o.runs = std::max(1, std::atoi(value().c_str()));
    } else if (a == "--strace-runs") {
      o.straceRuns = std::max(0, std::atoi(value().c_str()));
    } else if (a == "--program") {
      o.program = value();
    } else if (a == "--peer") {
      o.peer = value();
    } else if (a == "--launcher") {
      o.launcher = value();
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--strace-runs N] [--program PATH] [--peer PATH]\n", argv[0]);
      return 2;
    }
  }
  for (std::string* path : {&o.program, &o.peer, &o.launcher}) {
    if (!path->empty()) *path = std::filesystem::absolute(*path).string();  // the programs start elsewhere
    if (path->empty() || access(path->c_str(), X_OK) != 0) {
      std::fprintf(stderr, "vantrel_bench: cannot run '%s'\n", path->c_str());
      return 2;
    }
  }
  o.strace = FindOnPath("strace");
  signal(SIGPIPE, SIG_IGN);

  const bool progress = isatty(STDERR_FILENO);
  Figures ours, peer;
  ours.name = "VANTREL";
  peer.name = "peer";
  for (int run = 1; run <= o.runs; ++run) {
    if (progress) std::fprintf(stderr, "\rrun %d/%d", run, o.runs);
    Measure(o, o.program, ours, run);
    Measure(o, o.peer, peer, run);
  }
  if (!o.strace.empty()) {
    for (int run = 1; run <= o.straceRuns; ++run) {
      if (progress) std::fprintf(stderr, "\rstrace run %d/%d", run, o.straceRuns);
      RunTracedWrites(o, o.program, ours);
      RunTracedEditWrites(o, o.program, ours);
      RunTracedWrites(o, o.peer, peer);
    }
  } else {
    ours.Problem("strace not found: write() calls not counted");
  }
  if (progress) std::fprintf(stderr, "\r%40s\r", "");
  PrintTable(o, ours, peer);
  return ours.paintBytes.empty() ? 1 : 0;
}
