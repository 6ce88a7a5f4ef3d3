// The runs the bench measures a program by, each filling its figures:
// keys at the questions and in the line editor (whole, split, modified,
// over a slow link, the keyboard protocol's Escape), whole scripted runs,
// the screen editor's key and its open and save, and the write() calls
// counted under strace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "frontend/screen_editor.h"

#include "bench/figures.h"

namespace Bench {

// Keys with modifiers, each in the line editor whole and split in two
// writes 5 ms apart: each must land as one key, its two codes echoed as
// two glyphs.
inline const std::pair<const char*, std::string> ModifiedKeys[] = {
    {"Alt+1", "\x1b" "1"}, {"Ctrl+Right", "\x1b[1;5C"}, {"Shift+F1", "\x1b[1;2P"}};

// Quiet for longer than the editor's pause before its status bar: that
// bar has come by then.
inline constexpr std::int64_t StatusQuietNs = (ScreenEditor::StatusIdleMs + 60) * Ms;

// A key sent and its reply: how long it took, how many bytes came.
struct KeyReply {
  std::int64_t latency = -1;
  std::size_t bytes = 0;
  std::int64_t sent = 0;
};
KeyReply TimedKey(Session& s, std::string_view key);

// Keys at the questions and in the line editor (key_runs.cpp).
void RunQuestionEscape(const Options& o, const std::string& program, Figures& f);
void RunEditorKeys(const Options& o, const std::string& program, Figures& f);
void RunSplitKeys(const Options& o, const std::string& program, Figures& f, bool ss3First);
void RunProtocolEscape(const Options& o, const std::string& program, Figures& f);
void RunSlowLink(const Options& o, const std::string& program, Figures& f);
void RunModifiedKeys(const Options& o, const std::string& program, Figures& f);
void RunWholeScript(const Options& o, const std::string& program, Figures& f);
// Waits for the setup screen to stand and takes the paint figures; answers
// the three setup questions.
bool AwaitFirstPaint(Session& s, Figures& f, bool record, std::int64_t patience = 5000 * Ms);
bool AnswerSetup(Session& s, Figures& f, std::int64_t quiet);

// The screen editor (editor_runs.cpp).
void WriteFifteenLines(const std::string& folder);
bool AwaitEditor(Session& s, Figures& f, std::int64_t patience = 5000 * Ms);
void RunScreenEditorKey(const Options& o, const std::string& program, Figures& f);
void RunOpenAndSave(Figures& f);

// write() calls under strace (traced_writes.cpp).
void RunTracedWrites(const Options& o, const std::string& program, Figures& f);
void RunTracedEditWrites(const Options& o, const std::string& program, Figures& f);

}  // namespace Bench
