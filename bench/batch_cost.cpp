// The batch bench (`make bench`, after the picture one): what a batch run
// of fifteen lines costs beside the least a program can do to leave the
// same three files (vantrel_bare_writer), in an empty folder and in one of
// 10,000 other files, as a board's display folder holds its menus (and in
// one that changes before every run, so that each run reads it); its
// system calls and folder reads (strace -c); and the flushes an edit's
// save makes. Each run is a child from fork to reaped, the runs of the
// five commands interleaved. It measures and prints; it asserts nothing.
//
//   vantrel_batch_bench [--runs N] [--program PATH]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/timed_child.h"
#include "tests/support/pty_session.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Names = {"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"};

// A run's time, or a negative time where it failed.
double RunOnce(const std::vector<std::string>& argv, const std::string& folder, const std::string& input) {
  const Bench::ChildRun run = Bench::RunChild(argv, folder, input);
  return run.ok ? run.milliseconds : -1;
}

struct Row {
  std::string what;
  std::vector<std::string> argv;
  std::string folder;
  std::vector<double> ms;
  int failed = 0;
  bool changeFirst = false;  // an entry made and removed before each run
};

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : Names) files[name] = e2e::ReadFileBytes(folder + "/" + name).value_or("<none>");
  return files;
}

// The calls a command makes under strace -c, all of them and the folder
// reads among them (getdents64 that reach the folder's end).
struct Calls {
  long total = -1;
  long folderReads = -1;
};
Calls Traced(const std::vector<std::string>& argv, const std::string& folder, const std::string& input,
             const std::string& logs) {
  const std::string summary = logs + "/summary", reads = logs + "/reads";
  std::vector<std::string> counted = {"/usr/bin/strace", "-f", "-qq", "-c", "-o", summary};
  counted.insert(counted.end(), argv.begin(), argv.end());
  std::vector<std::string> listed = {"/usr/bin/strace", "-f", "-qq", "-o", reads, "-e", "trace=getdents64"};
  listed.insert(listed.end(), argv.begin(), argv.end());
  Calls calls;
  if (RunOnce(counted, folder, input) < 0 || RunOnce(listed, folder, input) < 0) return calls;
  // The last line: "100.00  seconds  usecs/call  calls  [errors]  total".
  const std::string text = e2e::ReadFileBytes(summary).value_or("");
  const std::size_t at = text.rfind("total");
  if (at != std::string::npos) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text.substr(text.rfind('\n', at) + 1, at - text.rfind('\n', at) - 1) + " ") {
      if (c != ' ' && c != '\t') field += c;
      else if (!field.empty()) fields.push_back(std::exchange(field, {}));
    }
    if (fields.size() >= 4) calls.total = std::atol(fields[3].c_str());
  }
  calls.folderReads = 0;
  const std::string listing = e2e::ReadFileBytes(reads).value_or("");
  for (std::size_t at = 0; (at = listing.find("= 0\n", at)) != std::string::npos; ++at) ++calls.folderReads;
  return calls;
}

// The flushes of one edit's save (fsync and fdatasync), from a trace of
// the editor in a pty: one key typed, F2, and away without a question.
long SaveFlushes(const std::string& program, const std::string& folder, const std::string& logs) {
  const std::string log = logs + "/save";
  e2e::PtySession::Options options;
  options.argv = {"/usr/bin/strace", "-f", "-qq", "-o", log, "-e", "trace=fsync,fdatasync", program, "--edit=2"};
  options.workingDirectory = folder;
  e2e::PtySession s(options);
  if (!s.WaitFor([&] { return s.ScreenContains("Editing WELCOME2"); })) return -1;
  s.Send("!");
  s.Send("\x1bOQ");  // F2
  if (!s.WaitFor([&] { return s.ScreenContains("Saved as "); })) return -1;
  s.Send("\x1b");
  s.WaitForExit();
  const std::string trace = e2e::ReadFileBytes(log).value_or("");
  long flushes = 0;
  for (std::size_t at = 0; (at = trace.find("sync(", at)) != std::string::npos; ++at) ++flushes;
  return flushes;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 100;
  std::string program = VANTREL_BINARY;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--program") program = fs::absolute(argv[i + 1]).string();
  }
  e2e::ScratchDirectory reference, empty, crowded, changing, logs;
  std::string input;
  for (int n = 1; n <= 15; ++n) input += "Line " + std::to_string(n) + " of the news, with a few more words\n";
  const std::string inputFile = logs / "input";
  e2e::WriteFileBytes(inputFile, input);
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "MENU%04d.ANS", i);
    e2e::WriteFileBytes(crowded / name, "");
    e2e::WriteFileBytes(changing / name, "");
  }
  const std::vector<std::string> batch = {program, "--batch", "--screen=2", "--colour=3", "--mode=overwrite"};
  std::vector<std::string> bare = {BARE_WRITER_BINARY, reference.Path()};
  bare.insert(bare.end(), Names.begin(), Names.end());
  // The first run makes the screen; every timed one overwrites it. A
  // board's folder stands still between runs: two seconds on, a second run
  // reads it and keeps a record of the read, which the timed runs take,
  // but where the folder changes before each run.
  const std::vector<std::string> folders = {reference.Path(), empty.Path(), crowded.Path(), changing.Path()};
  for (const std::string& folder : folders) RunOnce(batch, folder, inputFile);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (const std::string& folder : folders) RunOnce(batch, folder, inputFile);
  const auto want = FilesIn(reference.Path());

  std::vector<Row> rows = {
      {"vantrel --batch, empty folder", batch, empty.Path(), {}},
      {"bare writer, empty folder", bare, empty.Path(), {}},
      {"vantrel --batch, 10,000 other files", batch, crowded.Path(), {}},
      {"bare writer, 10,000 other files", bare, crowded.Path(), {}},
      {"vantrel --batch, 10,000 files, changed", batch, changing.Path(), {}, 0, true},
  };
  const std::string change = changing / "NEW.ANS";
  for (int run = 0; run < runs; ++run) {
    for (Row& row : rows) {
      if (row.changeFirst) {
        e2e::WriteFileBytes(change, "");
        ::unlink(change.c_str());
      }
      const double ms = RunOnce(row.argv, row.folder, inputFile);
      if (ms < 0) ++row.failed;
      else row.ms.push_back(ms);
    }
  }
  std::printf("\nBatch runs of 15 lines, %d runs each (%s)\n", runs, program.c_str());
  std::printf("%-38s  %8s  %8s  %10s  %12s\n", "", "ms med", "ms min", "calls", "folder reads");
  for (Row& row : rows) {
    const Calls calls = Traced(row.argv, row.folder, inputFile, logs.Path());
    std::printf("%-38s  %8.2f  %8.2f  %10ld  %12ld", row.what.c_str(), Bench::Median(row.ms),
                row.ms.empty() ? 0.0 : *std::min_element(row.ms.begin(), row.ms.end()), calls.total, calls.folderReads);
    if (row.failed > 0) std::printf("  (%d runs failed)", row.failed);
    std::printf("\n");
  }
  const double emptyRatio = Bench::Median(rows[0].ms) / Bench::Median(rows[1].ms);
  const double crowdedRatio = Bench::Median(rows[2].ms) / Bench::Median(rows[3].ms);
  const double growth = Bench::Median(rows[2].ms) / Bench::Median(rows[0].ms);
  std::printf("vantrel / bare writer: %.2f in the empty folder, %.2f among 10,000 files\n", emptyRatio, crowdedRatio);
  std::printf("vantrel among 10,000 files / in the empty folder: %.2f\n", growth);
  std::printf("the same, the folder changed before each run (its one read): %.2f\n",
              Bench::Median(rows[4].ms) / Bench::Median(rows[0].ms));
  std::printf("the files the same in both folders as the first run's: %s\n",
              FilesIn(empty.Path()) == want && FilesIn(crowded.Path()) == want && FilesIn(changing.Path()) == want
                  ? "yes"
                  : "NO");
  std::printf("flushes of one edit's save: %ld\n", SaveFlushes(program, empty.Path(), logs.Path()));
  return 0;
}
