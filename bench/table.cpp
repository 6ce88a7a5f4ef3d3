#include "bench/table.h"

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
#include "bench/runs.h"

namespace Bench {

// ---------------------------------------------------------------------------
// The table.

struct Stat {
  bool valid = false;
  double median = 0, min = 0, max = 0;
  std::size_t count = 0;
};

Stat Summarise(std::vector<double> v) {
  Stat s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.valid = true;
  s.count = v.size();
  s.min = v.front();
  s.max = v.back();
  const std::size_t m = v.size() / 2;
  s.median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return s;
}

std::string Format(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string Show(const Stat& s, int decimals) {
  if (!s.valid) return "n/a";
  if (s.min == s.max) return Format(s.median, decimals) + (s.count > 1 ? " (all)" : "");
  return Format(s.median, decimals) + " [" + Format(s.min, decimals) + ".." + Format(s.max, decimals) + "]";
}

std::string Ratio(const Stat& ours, const Stat& peer) {
  if (!ours.valid || !peer.valid || peer.median == 0) return "";
  return Format(ours.median / peer.median, 2);
}

struct Row {
  std::string figure, ours, peer, ratio, target, verdict;
};

std::string Verdict(bool known, bool met) { return !known ? "n/a" : met ? "met" : "MISSED"; }

void PrintTable(const Options& o, const Figures& ours, const Figures& peer) {
  std::vector<Row> rows;
  auto timed = [&](const std::string& name, const std::vector<double>& a, const std::vector<double>& b,
                   const std::string& target, std::optional<double> limit) {
    const Stat x = Summarise(a), y = Summarise(b);
    Row r{name, Show(x, 3), Show(y, 3), Ratio(x, y), target, ""};
    if (limit) r.verdict = Verdict(x.valid, x.median <= *limit);
    rows.push_back(r);
  };
  auto counted = [&](const std::string& name, const std::vector<double>& a, const std::vector<double>& b,
                     const std::string& target, std::optional<double> exactly) {
    const Stat x = Summarise(a), y = Summarise(b);
    Row r{name, Show(x, 0), Show(y, 0), Ratio(x, y), target, ""};
    if (exactly) r.verdict = Verdict(x.valid, x.min == *exactly && x.max == *exactly);
    rows.push_back(r);
  };
  auto yesNo = [](int yes, int runs) {
    if (runs == 0) return std::string("n/a");
    return std::string(yes == runs ? "yes" : "no") + " " + std::to_string(yes) + "/" + std::to_string(runs);
  };

  timed("Lone Escape at question 1 -> reply, ms", ours.escapeQuestionMs, peer.escapeQuestionMs, "median <= 10 ms", 10);
  timed("Lone Escape in line editor -> reply, ms", ours.escapeEditorMs, peer.escapeEditorMs, "median <= 10 ms", 10);
  timed("Arrow ESC [ D whole -> echo, ms", ours.csiMs, peer.csiMs, "median <= 1 ms", 1);
  timed("Arrow ESC O D whole -> echo, ms", ours.ss3Ms, peer.ss3Ms, "median <= 1 ms", 1);
  rows.push_back({"Arrow ESC|[D split 5 ms: one key", yesNo(ours.splitCsiOne, ours.splitCsiRuns),
                  yesNo(peer.splitCsiOne, peer.splitCsiRuns), "", "one key every run",
                  Verdict(ours.splitCsiRuns > 0, ours.splitCsiRuns > 0 && ours.splitCsiOne == ours.splitCsiRuns)});
  rows.push_back({"Arrow ESC|OD split 5 ms: one key", yesNo(ours.splitSs3One, ours.splitSs3Runs),
                  yesNo(peer.splitSs3One, peer.splitSs3Runs), "", "one key every run",
                  Verdict(ours.splitSs3Runs > 0, ours.splitSs3Runs > 0 && ours.splitSs3One == ours.splitSs3Runs)});
  rows.push_back({"100 ms link: arrow ESC|[D split 50 ms: one key", yesNo(ours.slowSplitOne, ours.slowSplitRuns),
                  yesNo(peer.slowSplitOne, peer.slowSplitRuns), "", "one key every run",
                  Verdict(ours.slowSplitRuns > 0, ours.slowSplitRuns > 0 && ours.slowSplitOne == ours.slowSplitRuns)});
  timed("100 ms link: lone Escape in line editor -> reply, ms", ours.slowEscapeMs, peer.slowEscapeMs,
        "median <= 100 + 250 ms", 100 + 250);
  timed("Escape, keyboard protocol on -> reply, ms", ours.protocolEscapeMs, peer.protocolEscapeMs, "median <= 1 ms",
        1);
  for (std::size_t k = 0; k < std::size(ModifiedKeys); ++k) {
    for (int split = 0; split < 2; ++split) {
      const int yes = ours.modifiedOne[k][split], runs = ours.modifiedRuns[k][split];
      rows.push_back({std::string(ModifiedKeys[k].first) + (split ? " split 5 ms" : " whole") + ": one key",
                      yesNo(yes, runs), yesNo(peer.modifiedOne[k][split], peer.modifiedRuns[k][split]), "",
                      "one key every run", Verdict(runs > 0, runs > 0 && yes == runs)});
    }
  }
  {
    const Stat x = Summarise(ours.exitBytes), y = Summarise(peer.exitBytes);
    const Stat xb = Summarise(ours.exitBoundBytes), yb = Summarise(peer.exitBoundBytes);
    rows.push_back({"Exit screen, bytes", Show(x, 0), Show(y, 0), Ratio(x, y), "", ""});
    rows.push_back({"Exit screen lower bound (cleared), bytes", Show(xb, 0), Show(yb, 0), "", "", ""});
    rows.push_back({"Exit screen / its lower bound", x.valid && xb.valid ? Format(x.median / xb.median, 3) : "n/a",
                    y.valid && yb.valid ? Format(y.median / yb.median, 3) : "n/a", "", "<= 1.10",
                    Verdict(x.valid && xb.valid, x.valid && xb.valid && x.median <= 1.1 * xb.median)});
  }
  timed("Typed character -> echo, ms", ours.charMs, peer.charMs, "", std::nullopt);
  counted("Typed character echo, bytes", ours.charBytes, peer.charBytes, "", std::nullopt);
  counted("Typed character echo, write() calls", ours.charWrites, peer.charWrites, "1", 1);
  // The screen editor has no peer; the form's typed character is its bound.
  const Stat formChar = Summarise(ours.charBytes), editChar = Summarise(ours.editCharBytes);
  timed("Screen editor: typed character -> reply, ms", ours.editCharMs, {}, "", std::nullopt);
  rows.push_back({"Screen editor: typed character, bytes", Show(editChar, 0), "", "",
                  "<= the form's " + (formChar.valid ? Format(formChar.median, 0) : std::string("n/a")),
                  Verdict(editChar.valid && formChar.valid, editChar.median <= formChar.median)});
  counted("Screen editor: typed character, write() calls", ours.editCharWrites, {}, "1", 1);
  counted("Screen editor: status bar once the keys stop, bytes", ours.editStatusBytes, {}, "", std::nullopt);
  counted("Screen editor: status bar once the keys stop, write() calls", ours.editStatusWrites, {}, "1", 1);
  timed("Open a 15-line screen (read, check), ms", ours.openMs, {}, "", std::nullopt);
  timed("Save it (3 new files, fsync, rename), ms", ours.saveMs, {}, "", std::nullopt);
  timed("Plain copy of its three files, ms", ours.copyMs, {}, "", std::nullopt);
  counted("Arrow ESC [ D echo, write() calls", ours.csiWrites, peer.csiWrites, "1", 1);
  counted("Arrow ESC O D echo, write() calls", ours.ss3Writes, peer.ss3Writes, "1", 1);

  const Stat paintOurs = Summarise(ours.paintBytes), paintPeer = Summarise(peer.paintBytes);
  std::optional<long> bound;
  if (ours.paintPicture) bound = LowerBoundBytes(*ours.paintPicture);
  {
    Row r{"First paint, bytes", Show(paintOurs, 0), Show(paintPeer, 0), Ratio(paintOurs, paintPeer),
          "<= peer", Verdict(paintOurs.valid && paintPeer.valid, paintOurs.median <= paintPeer.median)};
    rows.push_back(r);
  }
  {
    std::optional<long> peerBound;
    if (peer.paintPicture) peerBound = LowerBoundBytes(*peer.paintPicture);
    Row r{"First paint lower bound, bytes", bound ? std::to_string(*bound) : "n/a",
          peerBound ? std::to_string(*peerBound) : "n/a", "", "", ""};
    rows.push_back(r);
    Row q{"First paint / its lower bound", paintOurs.valid && bound ? Format(paintOurs.median / *bound, 3) : "n/a",
          paintPeer.valid && peerBound ? Format(paintPeer.median / *peerBound, 3) : "n/a", "", "<= 1.10",
          Verdict(paintOurs.valid && bound.has_value(), bound && paintOurs.median <= 1.1 * *bound)};
    rows.push_back(q);
  }
  counted("First paint, write() calls", ours.paintWrites, peer.paintWrites, "1", 1);
  counted("Start-up after the terminal's answers, write() calls", ours.answerWrites, peer.answerWrites, "",
          std::nullopt);
  timed("First paint, start -> screen stands, ms", ours.paintMs, peer.paintMs, "", std::nullopt);
  timed("Whole scripted run, CPU user+sys, ms", ours.cpuMs, peer.cpuMs, "< 50 ms", 49.999);
  timed("Whole scripted run, wall, ms", ours.wallMs, peer.wallMs, "", std::nullopt);
  {
    std::vector<double> a, b;
    for (double k : ours.rssKiB) a.push_back(k / 1024);
    for (double k : peer.rssKiB) b.push_back(k / 1024);
    const Stat x = Summarise(a), y = Summarise(b);
    rows.push_back({"Whole scripted run, peak RSS, MiB", Show(x, 2), Show(y, 2), Ratio(x, y), "< 8 MiB",
                    Verdict(x.valid, x.median < 8)});
  }
  counted("Whole scripted run, terminal bytes", ours.runBytes, peer.runBytes, "", std::nullopt);

  std::array<std::size_t, 6> width{};
  const Row header{"Figure (median [min..max])", "VANTREL", "curses peer", "ours/peer", "target", ""};
  auto widen = [&](const Row& r) {
    const std::array<const std::string*, 6> cells{&r.figure, &r.ours, &r.peer, &r.ratio, &r.target, &r.verdict};
    for (std::size_t i = 0; i < 6; ++i) width[i] = std::max(width[i], cells[i]->size());
  };
  widen(header);
  for (const Row& r : rows) widen(r);
  auto print = [&](const Row& r) {
    const std::array<const std::string*, 6> cells{&r.figure, &r.ours, &r.peer, &r.ratio, &r.target, &r.verdict};
    std::string line;
    for (std::size_t i = 0; i < 6; ++i) {
      std::string cell = *cells[i];
      cell.resize(width[i], ' ');
      line += (i ? " | " : "") + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  };
  std::printf("VANTREL terminal benchmark: 80x25 pty, TERM=xterm-256color, %d runs per figure", o.runs);
  std::printf(", write() counts from %d strace runs\n\n", o.straceRuns);
  print(header);
  std::string rule;
  for (std::size_t i = 0; i < 6; ++i) rule += std::string(width[i], '-') + (i < 5 ? "-+-" : "");
  std::printf("%s\n", rule.c_str());
  for (const Row& r : rows) print(r);

  // What the table rests on, and what went wrong while taking it.
  std::printf("\n");
  if (ours.paintPicture && peer.paintPicture) {
    std::printf("Setup screens compared cell by cell: %d of %d cells differ between VANTREL and the peer.\n",
                DifferentCells(*ours.paintPicture, *peer.paintPicture), Rows * Columns);
  }
  if (ours.paintPicture && bound) {
    const std::string drawn = DrawByTheRules(*ours.paintPicture);
    const Picture back = Redraw(drawn);
    const bool same = DifferentCells(back, *ours.paintPicture) == 0 &&
                      back.cursorRow == ours.paintPicture->cursorRow &&
                      back.cursorColumn == ours.paintPicture->cursorColumn;
    std::printf("Lower bound check: %zu bytes drawn by its rules (greedily) %s VANTREL's setup screen.\n",
                drawn.size(), same ? "redraw exactly" : "do NOT redraw");
  }
  std::printf("Whole run: %d/%d VANTREL runs and %d/%d peer runs ended by themselves after line 15.\n",
              ours.wholeRunsEndedByThemselves, ours.wholeRuns, peer.wholeRunsEndedByThemselves, peer.wholeRuns);
  if (!ours.tracedWrites || !peer.tracedWrites) std::printf("write() counts: strace runs did not complete.\n");
  for (const Figures* f : {&ours, &peer}) {
    for (const auto& [what, times] : f->problems) std::printf("%s: %s (%dx)\n", f->name.c_str(), what.c_str(), times);
  }
}

}  // namespace Bench
