#include "bench/runs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/screen_editor.h"
#include "platform/screen_lock.h"
#include "screenfile/screen_content.h"
#include "screenfile/screen_reader.h"
#include "screenfile/screen_save.h"
#include "tests/support/emulator.h"
#include "tests/support/form_driver.h"
#include "tests/support/pty_session.h"

#include "bench/lower_bound.h"

namespace Bench {

// The calls on the terminal in a trace, in order: when each began, whether
// it wrote (else it read), and what it returned.
struct TerminalCall {
  double at = 0;
  bool write = false;
  long result = -1;
};

std::vector<TerminalCall> TerminalCalls(const std::string& file) {
  std::vector<TerminalCall> calls;
  std::ifstream in(file);
  std::string line;
  std::map<std::string, TerminalCall> pending;  // pid → its call on the terminal under way
  auto result = [](const std::string& text) {
    const std::size_t equals = text.rfind(") = ");
    return equals == std::string::npos ? -1L : std::strtol(text.c_str() + equals + 4, nullptr, 10);
  };
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string pid;
    double at = 0;
    fields >> pid >> at;
    if (line.find("resumed>") != std::string::npos) {
      auto it = pending.find(pid);
      if (it == pending.end()) continue;
      TerminalCall call = it->second;
      pending.erase(it);
      call.result = result(line);
      calls.push_back(call);
      continue;
    }
    const bool write = line.find(" write") != std::string::npos || line.find(" pwrite64(") != std::string::npos;
    if (!write && line.find(" read(") == std::string::npos) continue;
    const std::size_t open = line.find('<');
    const std::size_t close = line.find('>', open);
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string path = line.substr(open + 1, close - open - 1);
    if (path.rfind("/dev/pts/", 0) != 0 && path != "/dev/tty") {
      pending.erase(pid);
      continue;
    }
    const TerminalCall call{at, write, -1};
    if (line.find("<unfinished ...>") != std::string::npos) {
      pending[pid] = call;
    } else {
      calls.push_back(call);
      calls.back().result = result(line);
    }
  }
  return calls;
}

// The write() calls to the terminal, by the phase they fall in: entry k
// holds the writes after the k-th moment of `phases` (entry 0: before any).
std::vector<int> TerminalWritesPerPhase(const std::vector<TerminalCall>& calls, const std::vector<double>& phases) {
  std::vector<int> perPhase(phases.size() + 1, 0);
  for (const TerminalCall& call : calls) {
    if (!call.write) continue;
    ++perPhase[static_cast<std::size_t>(std::upper_bound(phases.begin(), phases.end(), call.at) - phases.begin())];
  }
  return perPhase;
}

// When the program first read something from the terminal.
std::optional<double> FirstTerminalRead(const std::vector<TerminalCall>& calls) {
  for (const TerminalCall& call : calls) {
    if (!call.write && call.result > 0) return call.at;
  }
  return std::nullopt;
}

// The editor run again under strace, counting the write() calls of each
// reply. The first paint is what goes out before the program has read
// anything: the picture with the queries that go with it; what the
// terminal's answers to them call for is counted apart.
void RunTracedWrites(const Options& o, const std::string& program, Figures& f) {
  std::vector<std::string> argv{o.strace, "-f", "-y", "-ttt", "-s", "0", "-e", "trace=write,writev,pwrite64,read",
                                "-o", "", "--", program};
  Session traced;
  // The trace file lives beside the scratch directory, not in it.
  char dir[] = "/tmp/vantrel-trace-XXXXXX";
  if (mkdtemp(dir) == nullptr) return f.Problem("no directory for the trace");
  const std::string file = std::string(dir) + "/writes";
  argv[9] = file;
  auto cleanup = [&] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  };
  if (!traced.Spawn(argv, "")) {
    cleanup();
    return f.Problem("could not start under strace");
  }
  if (!AwaitFirstPaint(traced, f, false, 10000 * Ms) || !AnswerSetup(traced, f, 40 * Ms)) return cleanup();
  for (const std::string& key : {std::string("x"), ArrowCsi, ArrowSs3}) {
    traced.Send(key);
    traced.ReplyAfter(NowNs(), 2000 * Ms);
    traced.WaitQuiet(40 * Ms, 3000 * Ms);
  }
  traced.Send(Escape);
  traced.Reap(5000 * Ms);

  // The program's first read, then the keys in order: 3, 1, N, x, CSI
  // arrow, SS3 arrow, Escape. Phase 0 holds the writes before that read,
  // phase 1 those after it and before the first key, phase k + 1 those
  // after key k.
  const std::vector<TerminalCall> calls = TerminalCalls(file);
  const std::vector<double>& keys = traced.KeysAtRealtime();
  cleanup();
  if (keys.size() != 7) return f.Problem("traced run incomplete");
  std::vector<double> phases = keys;
  phases.insert(phases.begin(), std::min(FirstTerminalRead(calls).value_or(keys[0]), keys[0]));
  const std::vector<int> perPhase = TerminalWritesPerPhase(calls, phases);
  if (std::accumulate(perPhase.begin(), perPhase.end(), 0) == 0) return f.Problem("traced run incomplete");
  f.tracedWrites = true;
  f.paintWrites.push_back(perPhase[0]);
  f.answerWrites.push_back(perPhase[1]);
  f.charWrites.push_back(perPhase[5]);
  f.csiWrites.push_back(perPhase[6]);
  f.ss3Writes.push_back(perPhase[7]);
}

// The screen editor under strace: the write() calls of a typed character's
// reply.
void RunTracedEditWrites(const Options& o, const std::string& program, Figures& f) {
  char dir[] = "/tmp/vantrel-trace-XXXXXX";
  if (mkdtemp(dir) == nullptr) return f.Problem("no directory for the trace");
  const std::string file = std::string(dir) + "/writes";
  Session traced;
  const bool started = traced.Spawn({o.strace, "-f", "-y", "-ttt", "-s", "0", "-e", "trace=write,writev", "-o", file,
                                     "--", program, "--edit=3"},
                                    "", false, std::chrono::milliseconds(0), WriteFifteenLines);
  if (started && AwaitEditor(traced, f, 10000 * Ms)) {
    for (const std::string key : {"\x1b[F", "\x7f", "y"}) {
      traced.Send(key);
      traced.ReplyAfter(NowNs(), 2000 * Ms);
      traced.WaitQuiet(StatusQuietNs, 3000 * Ms);
    }
    traced.Send(e2e::CtrlC);
    traced.Reap(5000 * Ms);
    // The status bar cannot go out sooner than the editor's pause after the
    // key was sent: what the key itself costs is written before that.
    std::vector<double> phases = traced.KeysAtRealtime();
    if (phases.size() == 4) phases.insert(phases.begin() + 3, phases[2] + ScreenEditor::StatusIdleMs / 1000.0);
    const std::vector<int> perPhase = TerminalWritesPerPhase(TerminalCalls(file), phases);
    if (perPhase.size() == 6) {
      f.editCharWrites.push_back(perPhase[3]);
      f.editStatusWrites.push_back(perPhase[4]);
    } else {
      f.Problem("traced edit run incomplete");
    }
  } else {
    f.Problem("could not start the editor under strace");
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace Bench
