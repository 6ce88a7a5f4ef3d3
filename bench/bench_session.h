// The bench's measuring ground: its clock, and one program in one
// pseudo-terminal (the tests' pty session with every chunk of output
// stamped as it is read and every key as it is written), with the
// launcher's report of its CPU time and memory.
#pragma once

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

namespace Bench {

using Picture = e2e::Picture;

// ---------------------------------------------------------------------------
// The picture on the terminal: the tests' own picture of cells, read from
// libvterm. Either program draws glyphs, colours, bold and blink only.

using PictureCell = e2e::Cell;
constexpr int DefaultColour = e2e::DefaultColour;
constexpr unsigned Bold = 1, Blink = 2;

inline unsigned Attrs(const PictureCell& c) { return (c.look.bold ? Bold : 0) | (c.look.blink ? Blink : 0); }
inline bool Blank(const PictureCell& c) { return c.glyph == U' ' || c.glyph == U'\u00A0'; }
inline int GlyphBytes(const PictureCell& c) { return static_cast<int>(e2e::Utf8Of(c.glyph).size()); }


constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr std::int64_t Ms = 1'000'000;  // nanoseconds

inline std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// strace stamps its lines with the wall clock, so the keys of a traced run
// are stamped with it too.
inline double NowRealtime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}


// ---------------------------------------------------------------------------
// One program in one pseudo-terminal.

struct Chunk {
  std::int64_t at;
  std::size_t bytes;
};

struct LaunchReport {
  double userMs = 0, systemMs = 0, maxRssKiB = 0, wallMs = 0;
  int status = -1;
};

// The tests' pty session, with the bench's clock: every chunk of output
// stamped as it is read, every key as it is written.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() {
    session_.reset();
    if (reportFd_ >= 0) close(reportFd_);
    if (!root_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
    }
  }

  // Starts argv in a fresh pty; with `launcher` set it is run through it and
  // its report read at Reap. Returns false if nothing could be started.
  // `prepare` puts files into the working directory before the start.
  bool Spawn(std::vector<std::string> argv, const std::string& launcher, bool keyboardProtocol = false,
             std::chrono::milliseconds linkDelay = std::chrono::milliseconds(0),
             const std::function<void(const std::string& cwd)>& prepare = {}) {
    char root[] = "/tmp/vantrel-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) return false;
    root_ = root;
    const std::string cwd = root_ + "/cwd";
    if (mkdir(cwd.c_str(), 0755) != 0) return false;
    if (prepare) prepare(cwd);

    int report[2] = {-1, -1};
    if (!launcher.empty()) {
      if (pipe2(report, O_CLOEXEC) != 0) return false;
      argv.insert(argv.begin(), {launcher, std::to_string(report[1])});
    }
    e2e::PtySession::Options options;
    options.argv = std::move(argv);
    options.workingDirectory = cwd;
    options.columns = Columns;
    options.rows = Rows;
    if (report[1] >= 0) options.keepOpen = {report[1]};
    // The terminal answers the keyboard protocol query as kitty does.
    options.keyboardProtocol = keyboardProtocol;
    // What the terminal sends reaches the program this much later.
    options.linkDelay = linkDelay;
    spawnedAt_ = NowNs();
    try {
      session_ = std::make_unique<e2e::PtySession>(std::move(options));
    } catch (const std::exception&) {
      return false;
    }
    if (report[1] >= 0) close(report[1]);
    reportFd_ = report[0];
    return true;
  }

  std::string Root() const { return root_; }

  // Reads what arrives within timeout; returns the bytes read, 0 when
  // nothing came, -1 once the program's side of the pty has closed.
  long Pump(std::int64_t timeoutNs) {
    const std::int64_t ns = std::max<std::int64_t>(timeoutNs, 0);
    return session_->Pump(std::chrono::milliseconds((ns + Ms - 1) / Ms));
  }

  bool WaitUntil(const std::function<bool()>& done, std::int64_t timeoutNs) {
    const std::int64_t deadline = NowNs() + timeoutNs;
    while (!done()) {
      const std::int64_t left = deadline - NowNs();
      if (left <= 0) return false;
      if (Pump(left) < 0) return done();
    }
    return true;
  }

  // Reads until nothing has come for `quiet`, or `limit` has passed.
  bool WaitQuiet(std::int64_t quietNs, std::int64_t limitNs) {
    const std::int64_t deadline = NowNs() + limitNs;
    for (;;) {
      const std::int64_t left = deadline - NowNs();
      if (left <= 0) return false;
      const long got = Pump(std::min(quietNs, left));
      if (got == 0 && std::min(quietNs, left) == quietNs) return true;
      if (got < 0) return true;
    }
  }

  // Reads for exactly `ns`, whatever comes.
  void PumpFor(std::int64_t ns) {
    const std::int64_t deadline = NowNs() + ns;
    for (std::int64_t left = ns; left > 0; left = deadline - NowNs()) {
      if (Pump(left) < 0) return;
    }
  }

  // Writes a key; returns the monotonic time just before the write.
  std::int64_t Send(std::string_view bytes) {
    keysAtRealtime_.push_back(NowRealtime());
    const std::int64_t at = NowNs();
    session_->Send(bytes);
    return at;
  }

  // Time from `sent` to the first byte read after it, or -1.
  std::int64_t ReplyAfter(std::int64_t sent, std::int64_t timeoutNs) {
    const std::size_t before = session_->Chunks().size();
    auto replied = [&] { return session_->Chunks().size() > before; };
    if (!WaitUntil(replied, timeoutNs)) return -1;
    return At(session_->Chunks()[before]) - sent;
  }

  std::size_t BytesSince(std::int64_t at) const {
    std::size_t n = 0;
    for (const auto& c : session_->Chunks()) n += At(c) >= at ? c.bytes : 0;
    return n;
  }

  std::size_t Total() const { return session_->RawOutput().size(); }
  std::int64_t SpawnedAt() const { return spawnedAt_; }
  std::int64_t LastOutputAt() const {
    return session_->Chunks().empty() ? spawnedAt_ : At(session_->Chunks().back());
  }
  bool Ended() const { return session_->TerminalClosed(); }
  bool KeyboardProtocolOn() const { return session_->Terminal().KeyboardFlags() == std::vector<int>{1}; }
  const std::vector<double>& KeysAtRealtime() const { return keysAtRealtime_; }

  // Waits for the program to end by itself, then reaps it; a program still
  // running after `timeout` is killed. Returns true if it ended by itself.
  bool Reap(std::int64_t timeoutNs) {
    const std::int64_t deadline = NowNs() + timeoutNs;
    while (!Ended() && NowNs() < deadline) Pump(deadline - NowNs());
    const std::int64_t left = std::max<std::int64_t>(deadline - NowNs(), 0);
    const bool byItself = session_->WaitForExit(std::chrono::milliseconds(left / Ms)).has_value();
    if (!byItself) session_->Kill();
    if (reportFd_ >= 0) {
      pollfd p{reportFd_, POLLIN, 0};
      if (poll(&p, 1, 200) > 0) {
        char line[256] = {};
        const ssize_t n = read(reportFd_, line, sizeof line - 1);
        long long user = 0, system = 0, wall = 0;
        long rss = 0;
        int status = 0;
        if (n > 0 && std::sscanf(line, "%lld %lld %ld %lld %d", &user, &system, &rss, &wall, &status) == 5) {
          report_ = LaunchReport{user / 1000.0, system / 1000.0, static_cast<double>(rss), wall / 1e6, status};
        }
      }
    }
    return byItself;
  }

  std::optional<LaunchReport> Report() const { return report_; }

  // --- the picture -------------------------------------------------------

  PictureCell Cell(int row, int column) const { return {session_->GlyphAt(column, row), session_->LookAt(column, row)}; }
  std::string RowText(int row) const { return session_->RowText(row); }
  std::string TextAt(int column, int row, int length) const { return session_->TextAt(column, row, length); }
  int CursorColumn() const { return session_->CursorColumn(); }
  int CursorRow() const { return session_->CursorRow(); }
  std::pair<int, int> Cursor() const { return {session_->CursorRow(), session_->CursorColumn()}; }  // row, column
  Picture Capture() const { return session_->Snapshot(); }

 private:
  static std::int64_t At(const e2e::PtySession::Chunk& chunk) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(chunk.at.time_since_epoch()).count();
  }

  std::unique_ptr<e2e::PtySession> session_;
  std::string root_;
  int reportFd_ = -1;
  std::int64_t spawnedAt_ = 0;
  std::vector<double> keysAtRealtime_;
  std::optional<LaunchReport> report_;
};

// Draws bytes on a fresh terminal and returns the picture they leave.
inline Picture Redraw(const std::string& bytes) {
  e2e::Emulator blank({.columns = Columns, .rows = Rows, .alternateScreen = true});
  blank.Feed(bytes);
  return blank.Snapshot();
}


}  // namespace Bench
