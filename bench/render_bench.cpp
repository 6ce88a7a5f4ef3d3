// The picture benchmark (`make bench`, after the terminal one): vantrel
// --render of a 15-line .RIP and of a 15-line .CLR, and ansilove on the
// same .CLR, each run as a child process many times: wall time and peak
// resident memory (the child's ru_maxrss from wait4). It measures and
// prints; it asserts nothing.
//
//   vantrel_render_bench [--runs N] [--program PATH] [--ansilove PATH]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/timed_child.h"
#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"
#include "tests/support/pty_session.h"

namespace {

using Sample = Bench::ChildRun;

struct Row {
  std::string what;
  std::vector<Sample> samples;
};

void Print(const Row& row) {
  std::vector<double> times, memory;
  int failed = 0;
  for (const Sample& s : row.samples) {
    if (!s.ok) {
      ++failed;
      continue;
    }
    times.push_back(s.milliseconds);
    memory.push_back(s.peakMiB);
  }
  if (times.empty()) {
    std::printf("%-38s  %8s  %8s  %8s  %10s  (every run failed)\n", row.what.c_str(), "n/a", "n/a", "n/a", "n/a");
    return;
  }
  std::printf("%-38s  %8.2f  %8.2f  %8.2f  %10.2f", row.what.c_str(), Bench::Median(times),
              *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
              *std::max_element(memory.begin(), memory.end()));
  if (failed > 0) std::printf("  (%d runs failed)", failed);
  std::printf("\n");
}

Expected::Screen FifteenLines() {
  Expected::Screen s;
  s.credit = std::string(CreditText);
  for (int i = 1; i <= 15; ++i)
    s.lines.push_back({Expected::Cells("Line " + std::to_string(i) + " of the welcome screen \xDB\xB1\xB0"), i == 15, "36"});
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 30;
  std::string program = VANTREL_BINARY;
  std::string ansilove = "/usr/bin/ansilove";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--program") program = std::filesystem::absolute(argv[i + 1]).string();
    else if (a == "--ansilove") ansilove = argv[i + 1];
  }
  e2e::ScratchDirectory work;
  const Expected::Screen screen = FifteenLines();
  e2e::WriteFileBytes(work / "WELCOME2.CLR", Expected::File(Expected::Forms[1], screen));
  e2e::WriteFileBytes(work / "WELCOME2.RIP", Expected::File(Expected::Forms[2], screen));

  std::vector<Row> rows = {
      {"vantrel --render, 15-line .RIP", {}},
      {"vantrel --render, 15-line .CLR", {}},
      {"ansilove, the same .CLR", {}},
  };
  const std::vector<std::vector<std::string>> commands = {
      {program, "--render", "WELCOME2.RIP", "-o", "rip.png"},
      {program, "--render", "WELCOME2.CLR", "-o", "clr.png"},
      {ansilove, "-q", "-t", "ans", "-f", "80x25", "-o", "ansilove.png", "WELCOME2.CLR"},
  };
  const bool haveAnsilove = ::access(ansilove.c_str(), X_OK) == 0;
  for (int run = 0; run < runs; ++run)
    for (std::size_t i = 0; i < commands.size(); ++i)
      if (i < 2 || haveAnsilove) rows[i].samples.push_back(Bench::RunChild(commands[i], work.Path()));

  std::printf("\nPictures, %d runs each (%s)\n", runs, program.c_str());
  std::printf("%-38s  %8s  %8s  %8s  %10s\n", "", "ms med", "ms min", "ms max", "peak MiB");
  for (const Row& row : rows) {
    if (row.samples.empty()) std::printf("%-38s  not installed (%s)\n", row.what.c_str(), ansilove.c_str());
    else Print(row);
  }
  return 0;
}
