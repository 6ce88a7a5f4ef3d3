// Hostile keys: every byte value, UTF-8 good and bad, escape sequences cut
// short, a megabyte pasted at once. The program neither crashes nor hangs
// (an Escape still ends it on the exit screen), every line it writes holds
// only what the editor keeps, and the terminal gets nothing but what the
// screen writer means to send.
#include <random>

#include "platform/dos_keys.h"
#include "tests/support/editor_rules.h"
#include "tests/support/form_driver.h"
#include "tests/support/process_probes.h"
#include "tests/support/screen_files.h"
#include "tests/support/terminal_output.h"
#include "tests/support/wrapped_run.h"

namespace e2e::reliability {
namespace {

// Bytes typed, and the key codes they stand for by the key decoder's rules;
// an Enter ends the line.
struct Step {
  std::string bytes;
  std::vector<int> codes;
  bool settle = false;  // wait after it until the program has taken it all
};

std::vector<Step> WithEnterEvery(std::vector<Step> steps, std::size_t every) {
  std::vector<Step> out;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    out.push_back(steps[i]);
    if ((i + 1) % every == 0) out.push_back(Step{"\r", {DosKeys::Enter}, steps[i].settle});
  }
  return out;
}

// The lines the editor keeps from the steps' codes; the last one is ended
// by the Escape that closes every run.
std::vector<Expected::Line> LinesOf(const std::vector<Step>& steps) {
  std::vector<Expected::Line> lines;
  std::vector<int> codes;
  auto finish = [&](bool byEscape) {
    const EditedLine edited = EditByRules(codes);
    lines.push_back(Expected::Line{Expected::Cells(edited.kept), byEscape, "32"});
    codes.clear();
  };
  for (const Step& step : steps) {
    for (int code : step.codes) {
      if (code == DosKeys::Enter) {
        finish(false);
      } else {
        codes.push_back(code);
      }
    }
  }
  finish(true);
  return lines;
}

class HostileKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<PtySession>(ProgramOptions(work_.Path()));
    pid_ = S().Pid();
  }

  PtySession& S() { return *session_; }

  ::testing::AssertionResult ToTheEditor() {
    if (auto r = AnswerSetup(S(), '2', std::nullopt, '0', 'N'); !r) return r;
    return AwaitEditor(S());
  }

  ::testing::AssertionResult Type(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      S().Send(step.bytes);
      if (step.settle) {
        if (auto r = AwaitIdle(S(), pid_, "after typing " + HexDump(step.bytes)); !r) return r;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Two Escapes: a full line refuses the first. The program ends on the
  // exit screen with code 0. Sent as the keyboard protocol's Escape, which
  // is read at once and never joins what comes after it (ESC ESC is
  // Alt+Escape).
  void EndWithEscape() {
    S().Send("\x1b[27u\x1b[27u");
    auto end = S().WaitForExit(60s);
    ASSERT_TRUE(end.has_value()) << "the program does not end after Escape\n" << S().Dump();
    EXPECT_EQ(end->Describe(), "exit code 0");
    EXPECT_TRUE(ExitScreenShown(S())) << S().Dump();
    EXPECT_TRUE(OnlyMeantBytes(S().RawOutput()));
  }

  Expected::Screen ScreenWith(std::vector<Expected::Line> lines) {
    Expected::Screen screen;
    screen.baseName = "WELCOME2";
    screen.date = std::string(FakeDateStamp);
    screen.credit = CreditFromRip(ReadOr(work_ / "WELCOME2.RIP")).value_or("(no credit found)");
    screen.lines = std::move(lines);
    return screen;
  }

  ScratchDirectory work_;
  std::unique_ptr<PtySession> session_;
  pid_t pid_ = -1;
};

// ---------------------------------------------------------------------------
// Every byte value alone. Ctrl-C, Enter and Escape end things and have
// tests of their own; the rest go into lines of 50.

std::vector<Step> EveryByte(bool settle) {
  std::vector<Step> steps;
  for (int b = 0; b < 256; ++b) {
    if (b == 3 || b == DosKeys::Enter || b == DosKeys::Escape) continue;
    Step step{std::string(1, static_cast<char>(b)), {}, settle};
    if (b == 0) {
      step.codes = {0, DosKeys::Scan::CtrlAt};  // Ctrl-@: the extended key 3
    } else if (b == 0x7F) {
      step.codes = {8};  // DEL is the Backspace key
    } else if (b < 0x80) {
      step.codes = {b};
    }  // a byte above 0x7F alone is no UTF-8 character: refused
    steps.push_back(step);
  }
  return WithEnterEvery(steps, 50);
}

TEST_F(HostileKeys, EveryByteValueTypedOneAtATime) {
  ASSERT_TRUE(ToTheEditor());
  const auto steps = EveryByte(true);
  ASSERT_TRUE(Type(steps));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith(LinesOf(steps)), true));
}

TEST_F(HostileKeys, EveryByteValuePastedAtOnce) {
  ASSERT_TRUE(ToTheEditor());
  const auto steps = EveryByte(false);
  ASSERT_TRUE(Type(steps));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith(LinesOf(steps)), true));
}

// ---------------------------------------------------------------------------
// UTF-8 of every length, at random with a fixed seed: half of the
// characters code page 437 has, half from blocks where it has none.

struct Utf8Case {
  const char* name;
  std::size_t length;  // bytes per character
  std::vector<std::pair<char32_t, char32_t>> foreign;  // ranges without a code page 437 character
};
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Keys : public HostileKeys, public ::testing::WithParamInterface<Utf8Case> {};

TEST_P(Utf8Keys, TakeTheCharactersTheCodePageHasAndRefuseTheRest) {
  const Utf8Case& c = GetParam();
  // The code page's characters of this length with the byte each stands
  // for; the glyphs of the control range (☺ … ▼) are refused, so that a
  // pasted ♪ or ← cannot act as Enter or Escape.
  std::vector<std::pair<char32_t, std::vector<int>>> own;
  for (int b = 1; b < 256; ++b) {
    const char32_t g = Cp437Glyph(static_cast<unsigned char>(b));
    if (Utf8Of(g).size() != c.length) continue;
    own.emplace_back(g, b < 0x20 ? std::vector<int>{} : std::vector<int>{b});
  }
  std::mt19937 random(437 + static_cast<unsigned>(c.length));
  std::vector<Step> steps;
  for (int i = 0; i < 280; ++i) {
    if (!own.empty() && random() % 2 == 0) {
      const auto& [glyph, codes] = own[random() % own.size()];
      steps.push_back(Step{Utf8Of(glyph), codes});
    } else {
      const auto& [low, high] = c.foreign[random() % c.foreign.size()];
      const char32_t ch = low + static_cast<char32_t>(random() % (high - low + 1));
      ASSERT_EQ(Utf8Of(ch).size(), c.length);
      steps.push_back(Step{Utf8Of(ch), {}});
    }
  }
  ASSERT_TRUE(ToTheEditor());
  const auto lines = WithEnterEvery(steps, 28);
  ASSERT_TRUE(Type(lines));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith(LinesOf(lines)), true));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Utf8Keys,
    ::testing::Values(Utf8Case{"TwoBytes", 2, {{0x100, 0x18F}, {0x400, 0x7FF}}},
                      Utf8Case{"ThreeBytes", 3, {{0x3000, 0xD7FF}, {0xE000, 0xFFFD}}},
                      Utf8Case{"FourBytes", 4, {{0x10000, 0x10FFFF}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Broken UTF-8, each piece followed by a letter: every piece is refused and
// no letter is lost with it.

const std::vector<std::string_view> BrokenUtf8 = {
    // cut short
    "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xE0\xA0", "\xF4\x8F\xBF",
    // over-long
    "\xC0\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF",
    // surrogates, and beyond U+10FFFF
    "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF7\xBF\xBF\xBF",
    "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80",
    // continuation bytes with no lead, and bytes UTF-8 never uses
    "\x80", "\xBF", "\x80\x80\x80\x80\x80\x80", "\xFE", "\xFF", "\xFE\xFE\xFF\xFF"};

std::vector<Step> BrokenThenLetters(bool settle) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i < BrokenUtf8.size(); ++i) {
    steps.push_back(Step{std::string(BrokenUtf8[i]), {}, settle});
    const char letter = static_cast<char>('a' + i % 26);
    steps.push_back(Step{std::string(1, letter), {letter}, false});
  }
  return steps;
}

TEST_F(HostileKeys, BrokenUtf8IsRefusedAndTheNextLetterKeptWhenPasted) {
  ASSERT_TRUE(ToTheEditor());
  const auto steps = BrokenThenLetters(false);
  ASSERT_TRUE(Type(steps));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith(LinesOf(steps)), true));
}

TEST_F(HostileKeys, BrokenUtf8IsRefusedAndTheNextLetterKeptAfterAPause) {
  ASSERT_TRUE(ToTheEditor());
  const auto steps = BrokenThenLetters(true);
  ASSERT_TRUE(Type(steps));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith(LinesOf(steps)), true));
}

// ---------------------------------------------------------------------------
// Escape sequences cut at every length and left there until the Escape
// timeout has passed, then a letter. A cut sequence is dropped (ESC O
// alone is Alt+Shift+O, ESC [ alone Alt+[); the whole one is its key, or
// nothing for the reports and events that are no key.

namespace Scan = DosKeys::Scan;

struct KeySequence {
  std::string_view bytes;
  std::vector<int> codes;  // of the whole sequence
};

const std::vector<KeySequence> Sequences = {
    {"\x1b[A", {0, Scan::Up}},        {"\x1bOA", {0, Scan::Up}},           {"\x1b[1;5C", {0, Scan::CtrlRight}},
    {"\x1b[H", {0, Scan::Home}},      {"\x1b[15~", {0, Scan::F5}},         {"\x1b[24;2~", {0, Scan::ShiftF12}},
    {"\x1b[[A", {0, Scan::F1}},       {"\x1bOP", {0, Scan::F1}},           {"\x1b[3~", {0, Scan::Delete}},
    {"\x1b[Z", {0, Scan::BackTab}},   {"\x1b[5^", {0, Scan::CtrlPageUp}},  {"\x1b[<0;10;20M", {}},
    {"\x1b[12;40R", {}},              {"\x1b[200~", {}},                   {"\x1b[?1;2c", {}},
    {"\x1b[I", {}},
};

TEST_F(HostileKeys, EscapeSequencesCutAtEveryLength) {
  std::vector<Step> steps;
  int marker = 0;
  for (const KeySequence& seq : Sequences) {
    for (std::size_t length = 2; length <= seq.bytes.size(); ++length) {
      Step cut{std::string(seq.bytes.substr(0, length)), {}, true};
      if (length == seq.bytes.size()) {
        cut.codes = seq.codes;
      } else if (length == 2 && seq.bytes[1] == 'O') {
        cut.codes = {0, Scan::AltO};
      } else if (length == 2 && seq.bytes[1] == '[') {
        cut.codes = {0, Scan::AltLeftBracket};
      }
      steps.push_back(cut);
      const char letter = static_cast<char>('a' + marker++ % 26);
      steps.push_back(Step{std::string(1, letter), {letter}, false});
    }
  }
  ASSERT_TRUE(ToTheEditor());
  const auto lines = WithEnterEvery(steps, 30);
  ASSERT_TRUE(Type(lines));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith(LinesOf(lines)), true));
}

// ---------------------------------------------------------------------------
// Floods of random bytes (fixed seeds). Bytes that would end the run or
// answer the question are taken out: Ctrl-C, and each Escape is made the
// start of a CSI sequence (a lone one would end the text).

std::string RandomBytes(std::size_t size, unsigned seed, const std::function<bool(unsigned char)>& allowed) {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    const auto b = static_cast<unsigned char>(random() & 0xFF);
    if (!allowed(b)) continue;
    bytes += static_cast<char>(b);
    if (b == 0x1B) bytes += '[';
  }
  return bytes;
}

// At the first question every key but its answers is ignored without a
// sound or an echo: a megabyte goes through the whole reader and decoder
// and leaves the question as it was.
TEST_F(HostileKeys, AMegabytePastedAtTheFirstQuestionLeavesItWaiting) {
  const std::string flood = RandomBytes(1 << 20, 1995, [](unsigned char b) {
    return b != 3 && !(b >= '2' && b <= '9') && b != 'N' && b != 'n';
  });
  ASSERT_TRUE(AwaitQuestion(S(), TargetQuestion()));
  ASSERT_TRUE(Paste(S(), pid_, flood));
  ASSERT_TRUE(AwaitIdle(S(), pid_, "after the flood"));
  S().Pump(50ms);
  EXPECT_TRUE(TextShown(S(), QuestionColumn, 5, AskTarget) && CursorAt(S(), TargetEcho, 5) &&
              S().GlyphAt(TargetEcho, 5) == U' ')
      << S().Dump();

  ASSERT_TRUE(AnswerSetup(S(), '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(S()));
  ASSERT_TRUE(TypeLine(S(), "after the flood", 1));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_TRUE(FilesHold(work_, ScreenWith({Expected::Line{Expected::Cells("after the flood"), true, "32"}}), true));
}

// The lines a .BBS file holds between its header and its footer, checked
// against the row's frame; nothing if the file is not of that shape.
std::optional<std::vector<std::string>> BbsCells(std::string_view bbs, const Expected::Screen& screen) {
  const std::string header = "\x02\x03" + Expected::Joined(Expected::BbsHeader(screen));
  const std::string footer = Expected::Joined(Expected::BbsFooter(screen));
  const std::string before = Expected::Bytes("│    │ "), after = Expected::Bytes("  │█   │") + "\r\n";
  const std::size_t row = before.size() + 64 + after.size();
  if (!bbs.starts_with(header) || !bbs.ends_with(footer)) return std::nullopt;
  std::string_view rows = bbs.substr(header.size(), bbs.size() - header.size() - footer.size());
  if (rows.size() % row != 0) return std::nullopt;
  std::vector<std::string> cells;
  for (; !rows.empty(); rows.remove_prefix(row)) {
    if (!rows.starts_with(before) || rows.substr(before.size() + 64, after.size()) != after) return std::nullopt;
    cells.emplace_back(rows.substr(before.size(), 64));
  }
  return cells;
}

// In the editor a full line refuses every key with a tone of 1 ms, so the
// flood is smaller; eight Enters in it make nine lines with the last.
TEST_F(HostileKeys, RandomBytesInTheEditorWriteOnlyWhatALineMayHold) {
  std::string flood = RandomBytes(12 << 10, 1996, [](unsigned char b) { return b != 3; });
  int enters = 0;
  for (char& b : flood) {
    if (b == '\r' && ++enters > 8) b = 'x';
  }
  ASSERT_TRUE(ToTheEditor());
  ASSERT_TRUE(Paste(S(), pid_, flood));
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());

  Expected::Screen screen = ScreenWith({});
  const auto cells = BbsCells(ReadOr(work_ / "WELCOME2.BBS"), screen);
  ASSERT_TRUE(cells.has_value()) << "WELCOME2.BBS is not header, whole rows and footer";
  ASSERT_EQ(cells->size(), 9u);
  for (std::size_t i = 0; i < cells->size(); ++i) {
    const std::string& line = (*cells)[i];
    for (char forbidden : {'\x08', '\x0D', '\x1B'}) {
      EXPECT_EQ(line.find(forbidden), std::string::npos)
          << "line " << i + 1 << " holds " << HexByte(static_cast<unsigned char>(forbidden)) << ": " << HexDump(line);
    }
    screen.lines.push_back(Expected::Line{line, i + 1 == cells->size(), "32"});
  }
  // The other two files hold the same lines.
  EXPECT_TRUE(FilesHold(work_, screen, true));
}

// ---------------------------------------------------------------------------
// The same keys on terminals of other kinds: whatever terminfo gives for
// them, the terminal gets only well-formed sequences and is given back.

class OnEveryTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(OnEveryTerminal, EveryByteValueAndTheTerminalGivenBack) {
  ScratchDirectory work;
  WrappedRun::Options options = WrappedRun::In(work.Path(), FakeTime);
  options.term = GetParam();
  WrappedRun run(options);
  PtySession& s = run.S();
  ASSERT_TRUE(AnswerSetup(s, '2', std::nullopt, '0', 'N'));
  ASSERT_TRUE(AwaitEditor(s));
  const auto steps = EveryByte(false);
  for (const Step& step : steps) s.Send(step.bytes);
  s.Send("\x1b[27u\x1b[27u");
  auto end = run.End(60s);
  ASSERT_TRUE(end.has_value()) << s.Dump();
  EXPECT_EQ(end->Describe(), "exit code 0");
  EXPECT_TRUE(ExitScreenShown(s)) << s.Dump();
  EXPECT_TRUE(run.ModesRestored());
  EXPECT_TRUE(TerminalGivenBack(s.RawOutput()));
  EXPECT_TRUE(OnlyMeantBytes(s.RawOutput()));
  Expected::Screen screen;
  screen.baseName = "WELCOME2";
  screen.date = std::string(FakeDateStamp);
  screen.credit = CreditFromRip(ReadOr(work / "WELCOME2.RIP")).value_or("");
  screen.lines = LinesOf(steps);
  EXPECT_TRUE(FilesHold(work, screen, true));
}

INSTANTIATE_TEST_SUITE_P(Terminals, OnEveryTerminal,
                         ::testing::Values("xterm", "xterm-16color", "screen", "screen-256color", "tmux-256color",
                                           "linux", "vt220", "rxvt-unicode-256color", "putty-256color",
                                           "konsole-256color", "st-256color", "alacritty", "kitty",
                                           "no-such-terminal"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace e2e::reliability
