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

// Waits for the setup screen to stand: the first question is asked and
// the output has gone quiet. Takes the paint figures.
bool AwaitFirstPaint(Session& s, Figures& f, bool record, std::int64_t patience) {
  const bool shown = s.WaitUntil([&] { return e2e::QuestionShown(s, e2e::TargetQuestion()); }, patience);
  if (!shown) {
    // What stands on the screen instead, to say where it stopped.
    std::string seen;
    for (int row = 1; row <= Rows; ++row) {
      std::string text = s.RowText(row);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (!text.empty()) seen += (seen.empty() ? "" : " / ") + text.substr(text.find_first_not_of(' '));
    }
    if (seen.size() > 70) seen = seen.substr(0, 70) + "...";
    f.Problem(std::string(s.Ended() ? "ended before the first question was shown"
                                    : "first question not shown within 5 s") +
              ", screen: \"" + seen + "\"");
    return false;
  }
  s.WaitQuiet(30 * Ms, 2000 * Ms);
  if (record) {
    f.paintBytes.push_back(static_cast<double>(s.Total()));
    f.paintMs.push_back(static_cast<double>(s.LastOutputAt() - s.SpawnedAt()) / Ms);
    if (!f.paintPicture) f.paintPicture = s.Capture();
  }
  return true;
}

// A key whose reply is waited for and then let settle.
bool Answer(Session& s, Figures& f, std::string_view key, std::int64_t quiet, std::int64_t patience = 2000 * Ms) {
  const std::int64_t sent = s.Send(key);
  if (s.ReplyAfter(sent, patience) < 0) {
    f.Problem("no reply to setup key '" + std::string(key) + "'");
    return false;
  }
  s.WaitQuiet(quiet, 2000 * Ms);
  return true;
}

// The three setup answers: screen 3, colour 1, no clear-screen code; each
// once its question is asked, the last let settle longer.
bool AnswerSetup(Session& s, Figures& f, std::int64_t quiet) {
  const std::vector<e2e::SetupStep> steps = e2e::SetupSteps('3', std::nullopt, '1', 'N');
  for (const auto& [question, key] : steps) {
    if (!s.WaitUntil([&] { return e2e::QuestionShown(s, question); }, 2000 * Ms)) {
      f.Problem("the question on row " + std::to_string(question.row) + " not asked");
      return false;
    }
    const bool last = &question == &steps.back().question;
    if (!Answer(s, f, std::string(1, key), last ? quiet + 10 * Ms : quiet)) return false;
  }
  if (!e2e::CursorAt(s, e2e::TextColumn, e2e::TextRow(1))) f.Problem("after setup the cursor is not on line 1's first cell");
  return true;
}

bool IsBlankGlyph(const PictureCell& c) { return Blank(c); }

// Did an extended key's echo land as one key: a blank and 'K' where the
// cursor stood, and the cursor two columns on?
bool EchoedAsOneKey(const Session& s, std::pair<int, int> before) {
  const auto [row, column] = before;
  const PictureCell first = s.Cell(row, column);
  const PictureCell second = s.Cell(row, column + 1);
  return IsBlankGlyph(first) && second.glyph == U'K' &&
         s.Cursor() == std::make_pair(row, column + 2);
}

KeyReply TimedKey(Session& s, std::string_view key) {
  KeyReply r;
  r.sent = s.Send(key);
  r.latency = s.ReplyAfter(r.sent, 2000 * Ms);
  s.WaitQuiet(15 * Ms, 2000 * Ms);
  r.bytes = s.BytesSince(r.sent);
  return r;
}

std::vector<std::string> ProgramArgv(const std::string& path) { return {path}; }

// Escape at the first question.
void RunQuestionEscape(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, true)) return;
  const std::int64_t sent = s.Send(Escape);
  const std::int64_t latency = s.ReplyAfter(sent, 2000 * Ms);
  if (latency < 0) return f.Problem("no reply to Escape at the first question");
  f.escapeQuestionMs.push_back(static_cast<double>(latency) / Ms);
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after Escape at the first question");
}

// In the line editor: a typed character, the two arrow forms, Escape.
void RunEditorKeys(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 10 * Ms)) return;

  auto before = s.Cursor();
  KeyReply r = TimedKey(s, "x");
  if (r.latency < 0) return f.Problem("no echo of a typed character");
  f.charMs.push_back(static_cast<double>(r.latency) / Ms);
  f.charBytes.push_back(static_cast<double>(r.bytes));
  const PictureCell typed = s.Cell(before.first, before.second);
  if (typed.glyph != U'x') f.Problem("typed 'x' not shown where the cursor stood");

  for (const auto& [key, out] : {std::pair{ArrowCsi, &f.csiMs}, std::pair{ArrowSs3, &f.ss3Ms}}) {
    before = s.Cursor();
    r = TimedKey(s, key);
    if (r.latency < 0) return f.Problem("no echo of an arrow key sent whole");
    out->push_back(static_cast<double>(r.latency) / Ms);
    if (!EchoedAsOneKey(s, before)) {
      f.Problem(std::string(key == ArrowCsi ? "CSI" : "SS3") + " arrow sent whole not echoed as a blank and 'K'");
      if (std::getenv("BENCH_DEBUG")) {
        const auto [row, column] = s.Cursor();
        std::fprintf(stderr, "\nbefore %d,%d now %d,%d row: [%s]\n", before.first, before.second, row, column,
                     s.RowText(before.first).c_str());
      }
      return;
    }
  }

  const std::int64_t sent = s.Send(Escape);
  const std::int64_t latency = s.ReplyAfter(sent, 2000 * Ms);
  if (latency < 0) return f.Problem("no reply to Escape in the line editor");
  f.escapeEditorMs.push_back(static_cast<double>(latency) / Ms);
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after Escape in the line editor");
}

// In the line editor: each arrow form split in two writes 5 ms apart. A
// misread ends the run, so the two forms take turns at going first.
void RunSplitKeys(const Options& o, const std::string& program, Figures& f, bool ss3First) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 10 * Ms)) return;
  for (const std::string& key : ss3First ? std::vector{ArrowSs3, ArrowCsi} : std::vector{ArrowCsi, ArrowSs3}) {
    const bool csi = key == ArrowCsi;
    const auto before = s.Cursor();
    s.Send(key.substr(0, 1));
    s.PumpFor(5 * Ms);
    s.Send(key.substr(1));
    s.WaitQuiet(60 * Ms, 2000 * Ms);
    const bool one = EchoedAsOneKey(s, before);
    (csi ? f.splitCsiRuns : f.splitSs3Runs) += 1;
    (csi ? f.splitCsiOne : f.splitSs3One) += one ? 1 : 0;
    if (!one) return;  // what the program made of it is unknown: start afresh
  }
  s.Send(Escape);
  s.Reap(3000 * Ms);
}

// Escape at the first question on a terminal that speaks the keyboard
// protocol: once the program has pushed its flag, Escape arrives as
// ESC [ 27 u and is acted on with no timeout. The reply is the exit screen;
// its bytes (those before its pause, not the end's mode switches) against
// the lower bound of the picture it shows.
void RunProtocolEscape(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher, true)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false)) return;
  if (!s.WaitUntil([&] { return s.KeyboardProtocolOn(); }, 1000 * Ms)) {
    return f.Problem("the keyboard protocol was not turned on where the terminal answers the query");
  }
  s.WaitQuiet(10 * Ms, 1000 * Ms);
  const std::int64_t sent = s.Send("\x1b[27u");
  const std::int64_t latency = s.ReplyAfter(sent, 2000 * Ms);
  if (latency < 0) return f.Problem("no reply to the protocol's Escape at the first question");
  f.protocolEscapeMs.push_back(static_cast<double>(latency) / Ms);
  // The exit screen as it stands in its pause of 50 ms.
  s.WaitQuiet(15 * Ms, 40 * Ms);
  const Picture exit = s.Capture();
  f.exitBytes.push_back(static_cast<double>(s.BytesSince(sent)));
  f.exitBoundBytes.push_back(static_cast<double>(ClearedLowerBoundBytes(exit)));
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after the protocol's Escape");
}

// Over a slow link (what the terminal sends arrives 100 ms late): in the
// line editor, an arrow split 50 ms after its Escape must still be one
// key, and a lone Escape then acts once the grown timeout has run out.
// The Escape figure is from the key's write, the link's delay included.
constexpr std::int64_t SlowLinkMs = 100;

void RunSlowLink(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher, false, std::chrono::milliseconds(SlowLinkMs))) {
    return f.Problem("could not start");
  }
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 3 * SlowLinkMs * Ms)) return;
  s.WaitQuiet(3 * SlowLinkMs * Ms, 3000 * Ms);
  const auto before = s.Cursor();
  s.Send(ArrowCsi.substr(0, 1));
  s.PumpFor(50 * Ms);
  s.Send(ArrowCsi.substr(1));
  s.WaitQuiet(3 * SlowLinkMs * Ms, 3000 * Ms);
  ++f.slowSplitRuns;
  if (!EchoedAsOneKey(s, before)) return;
  ++f.slowSplitOne;
  const std::int64_t sent = s.Send(Escape);
  const std::int64_t latency = s.ReplyAfter(sent, 3000 * Ms);
  if (latency < 0) return f.Problem("no reply to Escape over the slow link");
  f.slowEscapeMs.push_back(static_cast<double>(latency) / Ms);
  if (!s.Reap(3000 * Ms)) f.Problem("still running 3 s after Escape over the slow link");
}


void RunModifiedKeys(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 10 * Ms)) return;
  for (int split = 0; split < 2; ++split) {
    for (std::size_t k = 0; k < std::size(ModifiedKeys); ++k) {
      const std::string& key = ModifiedKeys[k].second;
      const auto before = s.Cursor();
      if (split == 1) {
        s.Send(key.substr(0, 1));
        s.PumpFor(5 * Ms);
        s.Send(key.substr(1));
      } else {
        s.Send(key);
      }
      s.WaitQuiet(60 * Ms, 2000 * Ms);
      // One key: two glyphs (the 0 shows as a blank), the cursor two on.
      const bool one = IsBlankGlyph(s.Cell(before.first, before.second)) &&
                       s.Cursor() == std::make_pair(before.first, before.second + 2);
      ++f.modifiedRuns[k][split];
      f.modifiedOne[k][split] += one ? 1 : 0;
      if (!one || s.Ended()) return;  // what the program made of it is unknown: start afresh
    }
  }
  s.Send(Escape);
  s.Reap(3000 * Ms);
}

// A whole scripted run: setup "3", "1", "N" in a directory without
// WELCOME3.BBS, then 15 lines of 64 characters, each ended by Enter. Every
// key waits for its echo before the next goes. The 65th key of a full line
// is refused with a tone; when that Enter has left the cursor on the line, a
// second Enter ends it. After line 15 the program ends by itself.
void RunWholeScript(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn(ProgramArgv(program), o.launcher)) return f.Problem("could not start");
  ++f.wholeRuns;
  if (!AwaitFirstPaint(s, f, false) || !AnswerSetup(s, f, 2 * Ms)) return;
  const std::string text = "The quick brown fox jumps over the lazy dog; SPHINX OF QUARTZ 64";
  static_assert(sizeof("The quick brown fox jumps over the lazy dog; SPHINX OF QUARTZ 64") - 1 == 64);
  int lines = 0;
  for (int line = 1; line <= 15 && !s.Ended(); ++line) {
    const int row = s.Cursor().first;
    for (char c : text) {
      const std::int64_t sent = s.Send(std::string_view(&c, 1));
      if (s.ReplyAfter(sent, 2000 * Ms) < 0) return f.Problem("no echo within 2 s during the scripted run");
    }
    for (int enter = 0; enter < 2 && !s.Ended() && s.Cursor().first == row; ++enter) {
      const std::int64_t sent = s.Send(e2e::Enter);
      s.ReplyAfter(sent, 200 * Ms);
      s.WaitQuiet(3 * Ms, 500 * Ms);
    }
    if (!s.Ended() && s.Cursor().first == row) return f.Problem("a line of 64 characters did not end on Enter");
    ++lines;
  }
  if (!s.Reap(5000 * Ms)) return f.Problem("scripted run did not end by itself after line 15");
  if (lines != 15) f.Problem("scripted run ended after " + std::to_string(lines) + " lines");
  ++f.wholeRunsEndedByThemselves;
  if (const auto report = s.Report()) {
    f.cpuMs.push_back(report->userMs + report->systemMs);
    f.wallMs.push_back(report->wallMs);
    f.rssKiB.push_back(report->maxRssKiB);
  } else {
    f.Problem("no report from the launcher");
  }
  f.runBytes.push_back(static_cast<double>(s.Total()));
}

}  // namespace Bench
