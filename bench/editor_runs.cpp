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

// A 15-line screen of full lines, as the form writes it, in `folder`.
void WriteFifteenLines(const std::string& folder) {
  Screen::Content content;
  content.baseName = "WELCOME3";
  content.dateStamp = "03-14-!!";
  for (int i = 0; i < Screen::MaxLines; ++i) {
    std::string cells = "line " + std::to_string(i + 1) + " ";
    cells.resize(Screen::LineWidth, 'x');
    content.lines.push_back({cells, false});
  }
  for (Screen::Form form : Screen::Forms) {
    std::ofstream out(folder + "/WELCOME3" + std::string(Screen::Extension(form)), std::ios::binary);
    out << WholeScreen(form, content);
  }
}

const std::string EditCaption = "Editing WELCOME3";

bool AwaitEditor(Session& s, Figures& f, std::int64_t patience) {
  if (!s.WaitUntil([&] { return s.RowText(4).find(EditCaption) != std::string::npos; }, patience)) {
    f.Problem("the editor's picture not shown");
    return false;
  }
  s.WaitQuiet(30 * Ms, 2000 * Ms);
  return true;
}

// A character typed into the middle of a full line's text in the screen
// editor (insert mode shifts the rest of the line), on a 15-line screen.
void RunScreenEditorKey(const Options& o, const std::string& program, Figures& f) {
  Session s;
  if (!s.Spawn({program, "--edit=3"}, o.launcher, false, std::chrono::milliseconds(0), WriteFifteenLines)) return f.Problem("could not start");
  if (!AwaitEditor(s, f)) return;
  // Each key's status bar is let through before the next key.
  s.Send("\x1b[F");  // End: the text ends at column 64 of the full line
  s.WaitQuiet(StatusQuietNs, 2000 * Ms);
  s.Send(e2e::Backspace);  // room for one more character
  s.WaitQuiet(StatusQuietNs, 2000 * Ms);
  const KeyReply r = TimedKey(s, "y");
  if (r.latency < 0) return f.Problem("no echo of a character typed in the screen editor");
  f.editCharMs.push_back(static_cast<double>(r.latency) / Ms);
  f.editCharBytes.push_back(static_cast<double>(r.bytes));
  s.WaitQuiet(StatusQuietNs, 2000 * Ms);
  f.editStatusBytes.push_back(static_cast<double>(s.BytesSince(r.sent) - r.bytes));
}

// Opening and saving a 15-line screen in-process, as the editor does it,
// and the plain copy of the same three files beside it.
void RunOpenAndSave(Figures& f) {
  char root[] = "/tmp/vantrel-bench-save-XXXXXX";
  if (mkdtemp(root) == nullptr) return f.Problem("no directory for the save");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(root);
  WriteFifteenLines(".");
  std::int64_t start = NowNs();
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME3");
  f.openMs.push_back(static_cast<double>(NowNs() - start) / Ms);
  if (!opened.problem.empty()) f.Problem("the bench's screen did not open: " + opened.problem);
  start = NowNs();
  const std::string problem = ScreenSave::Save(opened, opened.content).problem;
  f.saveMs.push_back(static_cast<double>(NowNs() - start) / Ms);
  ScreenLock::Release();
  if (!problem.empty()) f.Problem("the bench's screen did not save: " + problem);
  start = NowNs();
  for (Screen::Form form : Screen::Forms) {
    const std::string name = "WELCOME3" + std::string(Screen::Extension(form));
    std::filesystem::copy_file(name, "COPY" + std::string(Screen::Extension(form)),
                               std::filesystem::copy_options::overwrite_existing);
  }
  f.copyMs.push_back(static_cast<double>(NowNs() - start) / Ms);
  std::filesystem::current_path(previous);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

}  // namespace Bench
