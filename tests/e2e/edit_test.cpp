// The screen editor in a pseudo-terminal: a screen the form or batch mode
// wrote, opened and saved, is the same bytes again; edited, it is what the
// form writes with the edited lines; --text fed to batch mode makes it too.
// A save killed at any write, flush or rename leaves each file whole, old
// or new; a foreign .BBS is refused untouched; an edit and a form run on
// one screen keep each other out, whatever happens to the files meanwhile;
// a save refuses to write over another program's changes unasked, keeps
// every file's owner, group and mode, and puts files back by a rename. Files in lower case are the screen's own
// for every way in; two names of one file side by side are refused.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/pty_session.h"
#include "tests/support/terminal_output.h"

namespace e2e {
namespace {

using namespace std::string_literals;

constexpr const char* FakeTime = "2026-03-14 21:30:00";
constexpr const char* FakeDateStamp = "03-14-!!";
const std::vector<std::string> Extensions = {".BBS", ".CLR", ".RIP"};
const std::string F2 = "\x1bOQ", F3 = "\x1bOR", F4 = "\x1bOS", End = "\x1b[F", Down = "\x1b[B";
const std::string Escape = "\x1b", CtrlY = "\x19";

using Files = std::map<std::string, std::string>;

Files Contents(const ScratchDirectory& dir) {
  Files files;
  for (const std::string& name : dir.Entries()) files[name] = ReadFileBytes(dir / name).value_or("<unreadable>");
  return files;
}

void Put(const ScratchDirectory& dir, const Files& files) {
  for (const auto& [name, bytes] : files) WriteFileBytes(dir / name, bytes);
}

std::string BaseName(char screen) { return screen == 'N' ? "SFNWSLTR" : "WELCOME"s + screen; }

DetachedRun Batch(const ScratchDirectory& dir, char screen, char colour, bool clear, const std::string& input,
                  const char* mode = "--mode=overwrite") {
  std::vector<std::string> argv = {VANTREL_BINARY, "--batch", "--screen="s + screen, "--colour="s + colour, mode};
  if (clear) argv.push_back("--clear");
  DetachedOptions options;
  options.input = input;
  options.fakeTime = FakeTime;
  return RunWithoutTerminal(argv, dir.Path(), options);
}

// An edit session on a screen, waited for until its picture stands.
// before: a command the program runs under; after: its options.
std::unique_ptr<PtySession> StartEdit(const ScratchDirectory& dir, char screen, std::vector<std::string> before = {},
                                      const std::vector<std::string>& after = {}) {
  PtySession::Options options;
  options.argv = std::move(before);
  options.argv.push_back(VANTREL_BINARY);
  options.argv.push_back("--edit="s + screen);
  options.argv.insert(options.argv.end(), after.begin(), after.end());
  options.workingDirectory = dir.Path();
  options.fakeTime = FakeTime;
  auto session = std::make_unique<PtySession>(options);
  // The picture stands once its status bar, drawn last, is there.
  EXPECT_TRUE(session->WaitFor([&] {
    return session->ScreenContains("Editing " + BaseName(screen)) && session->TextAt(3, 24, 2).find_first_not_of(' ') != std::string::npos;
  })) << session->Dump();
  return session;
}

// Sends each key once the picture has taken the one before (the status bar
// or the text changes, or the key needs no change at all).
void Keys(PtySession& s, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    s.Send(key);
    s.WaitFor([] { return false; }, 60ms);
  }
}

::testing::AssertionResult SavedAndLeft(PtySession& s) {
  s.Send(F2);
  if (!s.WaitFor([&] { return s.ScreenContains("Saved as "); }))
    return ::testing::AssertionFailure() << "no save\n" << s.Dump();
  s.Send(Escape);
  const auto status = s.WaitForExit();
  if (!status) return ::testing::AssertionFailure() << "the editor did not end\n" << s.Dump();
  if (status->Describe() != "exit code 0") return ::testing::AssertionFailure() << status->Describe() << "\n" << s.Dump();
  return ::testing::AssertionSuccess();
}

// Escape, "n" at the question: the editor ends with 0, nothing saved.
::testing::AssertionResult LeftWithoutSaving(PtySession& s) {
  s.Send(Escape);
  if (!s.WaitFor([&] { return s.ScreenContains("Save the changes?"); }))
    return ::testing::AssertionFailure() << "no question\n" << s.Dump();
  s.Send("n");
  const auto status = s.WaitForExit();
  if (!status) return ::testing::AssertionFailure() << "the editor did not end\n" << s.Dump();
  if (status->Describe() != "exit code 0") return ::testing::AssertionFailure() << status->Describe() << "\n" << s.Dump();
  return ::testing::AssertionSuccess();
}

std::string Numbered(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += "line " + std::to_string(i) + "\n";
  return out;
}

struct Made {
  const char* name;
  char screen, colour;
  bool clear;
  std::vector<std::string> inputs;  // one batch run each, the later ones appended
  bool throughText = true;          // --text into --batch makes it again
};
void PrintTo(const Made& m, std::ostream* out) { *out << m.name; }

void MakeScreen(const ScratchDirectory& dir, const Made& m) {
  for (std::size_t i = 0; i < m.inputs.size(); ++i) {
    const DetachedRun run = Batch(dir, m.screen, m.colour, m.clear, m.inputs[i], i == 0 ? "--mode=overwrite" : "--mode=append");
    ASSERT_TRUE(run.status && run.status->Describe() == "exit code 0") << run.standardError;
  }
}

class EditRoundTrip : public ::testing::TestWithParam<Made> {};

TEST_P(EditRoundTrip, OpenedAndSavedUnchangedGivesTheSameBytes) {
  const Made& m = GetParam();
  ScratchDirectory dir;
  ASSERT_NO_FATAL_FAILURE(MakeScreen(dir, m));
  const Files before = Contents(dir);
  ASSERT_EQ(before.size(), 3u);
  {
    auto s = StartEdit(dir, m.screen);
    EXPECT_TRUE(SavedAndLeft(*s));
  }
  EXPECT_EQ(Contents(dir), before);

  if (!m.throughText || m.inputs.size() > 1) return;
  const DetachedRun text = RunWithoutTerminal({VANTREL_BINARY, "--text="s + m.screen}, dir.Path());
  ASSERT_TRUE(text.status && text.status->Describe() == "exit code 0") << text.standardError;
  ScratchDirectory again;
  const DetachedRun batch = Batch(again, m.screen, m.colour, m.clear, text.standardOutput);
  ASSERT_TRUE(batch.status && batch.status->Describe() == "exit code 0") << batch.standardError;
  EXPECT_EQ(Contents(again), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfScreen, EditRoundTrip,
    ::testing::Values(Made{"OneLineGreen", '2', '0', false, {"hello\n"}},
                      Made{"NoLinesCyanCleared", '3', '1', true, {""}},
                      Made{"FifteenLinesRed", '4', '2', false, {Numbered(15)}},
                      Made{"FullLinesMagenta", '5', '3', true, {std::string(64, 'x') + "\n" + std::string(64, '#') + "\n"}},
                      Made{"GlyphsYellow", '6', '4', false, {"caf\xc3\xa9 \xe2\x96\x88\xe2\x94\x82 \xc2\xbd\n  indented  \n"}},
                      Made{"AppendedWhite", '7', '5', false, {"first screen\n", "second\nscreen\n"}},
                      Made{"NewsletterCleared", 'N', '0', true, {"news\n\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The form run on the fake clock with `keys` sent one at a time, as typed:
// how it ended, or what the screen showed where it did not.
std::string FormRun(const ScratchDirectory& dir, const std::vector<std::string>& keys) {
  PtySession::Options options;
  options.argv = {VANTREL_BINARY};
  options.workingDirectory = dir.Path();
  options.fakeTime = FakeTime;
  PtySession s(options);
  if (!s.WaitFor([&] { return s.CursorColumn() == 67 && s.CursorRow() == 5; })) return s.Dump();
  for (const std::string& key : keys) {
    s.Send(key);
    s.WaitFor([] { return false; }, 80ms);
  }
  const auto status = s.WaitForExit();
  return status ? status->Describe() : s.Dump();
}

// The form keeps the control range as typed (Ctrl-A is ☺), which batch
// input refuses: the editor keeps it too.
TEST(EditRoundTrip, AFormRunsControlRangeGlyphsSurviveASave) {
  ScratchDirectory dir;
  ASSERT_EQ(FormRun(dir, {"8", "3", "n", "\x01\x02 smile\x0b", "\r", "\x1a\x1b"}), "exit code 0");
  const Files before = Contents(dir);
  ASSERT_EQ(before.size(), 3u);
  auto s = StartEdit(dir, '8');
  EXPECT_EQ(s->TextAt(7, 6, 9), "☺☻ smile♂") << s->Dump();
  EXPECT_TRUE(SavedAndLeft(*s));
  EXPECT_EQ(Contents(dir), before);
}

// A form run broken off with Ctrl-C after two lines leaves each file its
// header and the two lines, no footer, as the form writes in place: --text
// and --list read it, the editor opens it and says so, and a save writes
// it whole, as the form would have with those lines.
TEST(Edit, AScreenAFormRunBrokeOffIsReadOpenedAndSavedWhole) {
  ScratchDirectory dir, expected;
  ASSERT_EQ(FormRun(dir, {"8", "3", "n", "first line", "\r", "second line", "\r", "not kept", "\x03"}), "exit code 255");
  ASSERT_EQ(Contents(dir).size(), 3u);
  const DetachedRun text = RunWithoutTerminal({VANTREL_BINARY, "--text=8"}, dir.Path());
  ASSERT_TRUE(text.status && text.status->Describe() == "exit code 0") << text.standardError;
  EXPECT_EQ(text.standardOutput, "first line\nsecond line\n");
  const DetachedRun list = RunWithoutTerminal({VANTREL_BINARY, "--list"}, dir.Path());
  EXPECT_EQ(list.standardOutput, "WELCOME8  BBS CLR RIP  " + std::string(FakeDateStamp) +
                                    "  1 screen   unfinished, 2 lines  colour 3, clear no   first line second line\n");

  auto s = StartEdit(dir, '8');
  EXPECT_TRUE(s->ScreenContains("unfinished: its footer is missing")) << s->Dump();
  EXPECT_EQ(s->TextAt(7, 7, 11), "second line") << s->Dump();
  EXPECT_TRUE(SavedAndLeft(*s));
  ASSERT_EQ(Batch(expected, '8', '3', false, "first line\nsecond line\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), Contents(expected));
  const DetachedRun after = RunWithoutTerminal({VANTREL_BINARY, "--text=8"}, dir.Path());
  EXPECT_EQ(after.standardOutput, "first line\nsecond line\n");
}

// --mode=replace: the newest screen replaced as an edit's save replaces it,
// the earlier screen byte for byte, the colour and clear choice kept; and
// the README's recipe, run as it stands there, through a shell.
TEST(BatchReplace, ReplacesTheNewestScreenKeepingTheEarlierOneAndTheColour) {
  ScratchDirectory dir, expected;
  ASSERT_EQ(Batch(dir, '2', '4', true, "the first screen\n").status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(dir, '2', '4', true, "Friday is quiz night\nall welcome\n", "--mode=append").status->Describe(),
            "exit code 0");
  ASSERT_EQ(Batch(expected, '2', '4', true, "the first screen\n").status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(expected, '2', '4', true, "Saturday is quiz night\nall welcome\n", "--mode=append").status->Describe(),
            "exit code 0");

  const std::string folder = std::filesystem::path(VANTREL_BINARY).parent_path().string();
  DetachedOptions options;
  options.fakeTime = FakeTime;
  options.env["PATH"] = folder + ":/usr/bin:/bin";
  const DetachedRun recipe = RunWithoutTerminal(
      {"/bin/sh", "-c", "vantrel --text=2 | sed s/Friday/Saturday/ | vantrel --batch --screen=2 --mode=replace"},
      dir.Path(), options);
  ASSERT_TRUE(recipe.status);
  EXPECT_EQ(recipe.status->Describe(), "exit code 0") << recipe.standardError;
  EXPECT_EQ(recipe.standardError, "");
  EXPECT_EQ(Contents(dir), Contents(expected));

  const DetachedRun verbose = RunWithoutTerminal({VANTREL_BINARY, "--text=welcome2", "--verbose"}, dir.Path());
  EXPECT_EQ(verbose.standardOutput, "--colour=4 --clear\nSaturday is quiz night\nall welcome\n");
  const DetachedRun list = RunWithoutTerminal({VANTREL_BINARY, "--list"}, dir.Path());
  EXPECT_NE(list.standardOutput.find("  2 screens  colour 4, clear yes  Saturday"), std::string::npos) << list.standardOutput;
}

// Under the lock: while an edit holds the screen, a replace touches nothing.
TEST(BatchReplace, IsKeptOutWhileAnEditHoldsTheScreen) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '2', false, "held\n").status->Describe(), "exit code 0");
  const Files before = Contents(dir);
  auto s = StartEdit(dir, '5');
  DetachedOptions options;
  options.input = "replaced\n";
  const DetachedRun replace = RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=5", "--mode=replace"}, dir.Path(), options);
  ASSERT_TRUE(replace.status);
  EXPECT_EQ(replace.status->Describe(), "exit code 5");
  EXPECT_EQ(replace.standardError, "vantrel: WELCOME5: another vantrel is writing this screen\n");
  EXPECT_EQ(Contents(dir), before);
  s->Send(Escape);
  ASSERT_TRUE(s->WaitForExit());
}

TEST(BatchReplace, TheColourAndClearChoiceGivenWinAndANewScreenIsMade) {
  ScratchDirectory dir, expected;
  ASSERT_EQ(Batch(dir, 'N', '4', true, "old news\n").status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(expected, 'N', '1', false, "new news\n").status->Describe(), "exit code 0");
  DetachedOptions options;
  options.fakeTime = FakeTime;
  options.input = "new news\n";
  const DetachedRun replaced = RunWithoutTerminal(
      {VANTREL_BINARY, "--batch", "--screen=sfnwsltr", "--mode=replace", "--colour=1", "--no-clear"}, dir.Path(), options);
  ASSERT_TRUE(replaced.status && replaced.status->Describe() == "exit code 0") << replaced.standardError;
  EXPECT_EQ(Contents(dir), Contents(expected));

  // No screen yet: made as an overwrite would make it, in the form's first colour.
  ScratchDirectory empty, made;
  options.input = "fresh\n";
  const DetachedRun fresh = RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=7", "--mode=replace"}, empty.Path(), options);
  ASSERT_TRUE(fresh.status && fresh.status->Describe() == "exit code 0") << fresh.standardError;
  ASSERT_EQ(Batch(made, '7', '0', false, "fresh\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(empty), Contents(made));

  // A .BBS another tool drew is refused as --edit refuses it, untouched.
  WriteFileBytes(empty / "WELCOME7.BBS", "drawn by hand\r\n");
  const Files before = Contents(empty);
  const DetachedRun foreign = RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=7", "--mode=replace"}, empty.Path(), options);
  ASSERT_TRUE(foreign.status);
  EXPECT_EQ(foreign.status->Describe(), "exit code 65");
  EXPECT_EQ(foreign.standardError, "vantrel: WELCOME7.BBS: row 1 is not the header of this program's layout\n");
  EXPECT_EQ(Contents(empty), before);
}

// Edited, the screen is what a batch run (the form's own files, as its
// tests show) writes with the edited lines, colour and clear choice; the
// earlier screen of an appended file stays as it was.
TEST(Edit, AnEditedScreenIsWhatTheFormWritesWithTheEditedLines) {
  ScratchDirectory edited, expected;
  for (const ScratchDirectory* dir : {&edited, &expected})
    ASSERT_EQ(Batch(*dir, '5', '1', false, "earlier\n").status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(edited, '5', '1', false, "Tuesday is quiz night\ndrop me\nall welcome\n", "--mode=append")
                .status->Describe(),
            "exit code 0");
  ASSERT_EQ(Batch(expected, '5', '3', true, "Tuesday is quiz night!\nall welcome\n", "--mode=append")
                .status->Describe(),
            "exit code 0");
  auto s = StartEdit(edited, '5');
  Keys(*s, {End, "!", Down, CtrlY, F3, F3, F4});
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Not saved"); })) << s->Dump();
  EXPECT_TRUE(s->ScreenContains("Clear screen (F4): Yes")) << s->Dump();
  EXPECT_TRUE(SavedAndLeft(*s));
  EXPECT_EQ(Contents(edited), Contents(expected));
}

// A screen of fewer lines, its last ended by Escape as the form ends it,
// edited up to fifteen: those are all ended by Enter, as the form writes
// fifteen lines.
TEST(Edit, AScreenEditedUpToFifteenLinesIsWhatTheFormWritesWithFifteen) {
  ScratchDirectory edited, expected;
  ASSERT_EQ(Batch(edited, '5', '2', false, Numbered(14)).status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(expected, '5', '2', false, Numbered(15)).status->Describe(), "exit code 0");
  auto s = StartEdit(edited, '5');
  Keys(*s, {"\x1b[6~", "\r", "line 15"});
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("15 lines"); })) << s->Dump();
  EXPECT_TRUE(SavedAndLeft(*s));
  EXPECT_EQ(Contents(edited), Contents(expected));
}

TEST(Edit, LeavingWithoutSavingOrByCtrlCChangesNothing) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  const Files before = Contents(dir);
  {
    auto s = StartEdit(dir, '5');
    Keys(*s, {"x", Escape});
    EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Save the changes?"); })) << s->Dump();
    Keys(*s, {Escape, "y", Escape});  // back to the text, a letter, and the question again
    s->Send("n");
    const auto status = s->WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Describe(), "exit code 0");
  }
  EXPECT_EQ(Contents(dir), before);
  {
    auto s = StartEdit(dir, '5');
    Keys(*s, {"x"});
    s->Send("\x03");
    const auto status = s->WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Describe(), "exit code 255");
  }
  EXPECT_EQ(Contents(dir), before);
  // A signal from outside and a hang-up end it as they end the form.
  for (const int signal : {SIGTERM, SIGHUP}) {
    auto s = StartEdit(dir, '5');
    Keys(*s, {"x"});
    if (signal == SIGHUP) s->CloseTerminal();
    else s->Signal(signal);
    const auto status = s->WaitForExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Describe(), "exit code " + std::to_string(128 + signal));
    EXPECT_EQ(Contents(dir), before);
  }
}

TEST(Edit, AMissingScreenOpensEmptyAndIsMadeBySaving) {
  ScratchDirectory dir, expected;
  auto s = StartEdit(dir, '9');
  EXPECT_TRUE(s->ScreenContains("1 line ")) << s->Dump();
  EXPECT_EQ(Contents(dir), Files{});  // no screen file made for the lock
  Keys(*s, {"new screen"});
  EXPECT_TRUE(SavedAndLeft(*s));
  ASSERT_EQ(Batch(expected, '9', '0', false, "new screen\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), Contents(expected));
}

// A board that shares one file of a screen with another by a symbolic link:
// the save writes the file the link leads to, in its own folder, and the
// link stays a link. For the .BBS the new file is the one a form run locks.
class EditThroughALink : public ::testing::TestWithParam<std::string> {};

TEST_P(EditThroughALink, WritesTheFileItLeadsToAndKeepsTheLink) {
  const std::string name = "WELCOME5" + GetParam();
  ScratchDirectory board, shared, expected;
  ASSERT_EQ(Batch(board, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  ASSERT_EQ(std::rename((board / name).c_str(), (shared / name).c_str()), 0);
  ASSERT_EQ(::symlink((shared / name).c_str(), (board / name).c_str()), 0);
  auto s = StartEdit(board, '5');
  Keys(*s, {End, "!"});
  s->Send(F2);
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Saved as "); })) << s->Dump();
  EXPECT_EQ(Batch(board, '5', '0', false, "batch\n").status->Describe(), "exit code 5") << "the lock holds";
  s->Send(Escape);
  ASSERT_TRUE(s->WaitForExit());

  ASSERT_EQ(Batch(expected, '5', '0', false, "text!\n").status->Describe(), "exit code 0");
  struct stat info {};
  ASSERT_EQ(::lstat((board / name).c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFileBytes(shared / name), ReadFileBytes(expected / name));
  EXPECT_EQ(shared.Entries(), std::vector<std::string>{name}) << "nothing left beside the file";
  EXPECT_EQ(Contents(board), Contents(expected));
}

INSTANTIATE_TEST_SUITE_P(EachFile, EditThroughALink, ::testing::ValuesIn(Extensions),
                         [](const auto& info) { return info.param.substr(1); });

// A save reads the screen's folder once, for the three names it replaces;
// the editor's open reads it for the names and for what an earlier save
// left behind. Counted with strace, as the folder's entries read to their
// end (a getdents64 that gives nothing more).
TEST(EditFolderReads, ASaveReadsTheFolderOnce) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory dir, logs;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  const auto reads = [&](int saves) {
    const std::string log = logs / ("saves" + std::to_string(saves));
    auto s = StartEdit(dir, '5', {"strace", "-f", "-qq", "-o", log, "-e", "trace=getdents64"});
    for (int save = 1; save <= saves; ++save) {
      Keys(*s, {End, "!"});
      s->Send(F2);
      EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Saved as "); })) << s->Dump();
      s->WaitFor([] { return false; }, 100ms);
    }
    Keys(*s, {Escape});
    s->Send("n");
    EXPECT_TRUE(s->WaitForExit()) << s->Dump();
    int count = 0;
    const std::string trace = ReadFileBytes(log).value_or("");
    for (std::string_view rest = trace; !rest.empty();) {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      const std::string_view line = rest.substr(0, end);
      if (line.find("getdents64(") != std::string_view::npos && line.ends_with("= 0")) ++count;
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return count;
  };
  const int opening = reads(0);
  EXPECT_LE(opening, 2);
  EXPECT_EQ(reads(2), opening + 2);
}

// A file-size limit below the new screen is a save that fails like any
// other: the reason on the status bar, every file as it was, no new version
// left beside it, and the editor still running.
TEST(EditUnderAFileSizeLimit, ASaveThatCannotBeWrittenKeepsEveryFile) {
  ScratchDirectory dir;
  std::string lines;
  for (int n = 1; n <= 15; ++n) lines += "a line of the news, number " + std::to_string(n) + "\n";
  ASSERT_EQ(Batch(dir, '5', '0', false, lines).status->Describe(), "exit code 0");
  const Files before = Contents(dir);
  auto s = StartEdit(dir, '5', {"/bin/sh", "-c", "ulimit -f 2 && exec \"$0\" \"$@\""});
  Keys(*s, {End, "!"});
  s->Send(F2);
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Not saved: WELCOME5.BBS: cannot write: File too large"); }))
      << s->Dump();
  EXPECT_EQ(Contents(dir), before);
  EXPECT_TRUE(LeftWithoutSaving(*s));
  EXPECT_EQ(Contents(dir), before);
}

// A file the user may not write is refused as the form refuses it, though
// its folder would let a rename replace it: the reason shows, nothing
// changes. Root may write anything, so a root run edits as nobody.
class EditAReadOnlyFile : public ::testing::TestWithParam<std::string> {};

TEST_P(EditAReadOnlyFile, IsRefusedWithEveryFileUntouched) {
  constexpr uid_t Nobody = 65534;
  std::vector<std::string> asNobody;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "root without setpriv: nothing is read-only";
    asNobody = {"setpriv", "--reuid=" + std::to_string(Nobody), "--regid=" + std::to_string(Nobody), "--clear-groups"};
  }
  const std::string name = "WELCOME5" + GetParam();
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  if (::geteuid() == 0) {
    for (const std::string& entry : std::vector<std::string>{".", "WELCOME5.BBS", "WELCOME5.CLR", "WELCOME5.RIP"})
      ASSERT_EQ(::lchown((dir / entry).c_str(), Nobody, Nobody), 0) << entry;
  }
  ASSERT_EQ(::chmod((dir / name).c_str(), 0444), 0);
  const Files before = Contents(dir);
  auto s = StartEdit(dir, '5', asNobody);
  Keys(*s, {End, "!"});
  s->Send(F2);
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Not saved: " + name + ": cannot be written: Permission denied"); }))
      << s->Dump();
  EXPECT_TRUE(LeftWithoutSaving(*s));
  EXPECT_EQ(Contents(dir), before);
  struct stat info {};
  ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

INSTANTIATE_TEST_SUITE_P(EachFile, EditAReadOnlyFile, ::testing::ValuesIn(Extensions),
                         [](const auto& info) { return info.param.substr(1); });

// A typed key shows in the text at once; the status bar's figures follow
// once the keys stop, however fast they came.
TEST(Edit, TheStatusBarFollowsTheKeysOnceTheyStop) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\nmore\n").status->Describe(), "exit code 0");
  auto s = StartEdit(dir, '5');
  EXPECT_TRUE(s->ScreenContains("Line 1, column 1  ")) << s->Dump();
  s->Send("abc" + Down + End + "de");  // in one read
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Line 2, column 7  "); })) << s->Dump();
  EXPECT_EQ(s->TextAt(7, 6, 7), "abctext");
  EXPECT_EQ(s->TextAt(7, 7, 6), "morede");
  EXPECT_TRUE(s->ScreenContains("Not saved")) << s->Dump();
  for (const char* key : {"f", "g", "h", "i", "j", "k"}) {  // typed fast, each in a read of its own
    s->Send(key);
    s->WaitFor([] { return false; }, 5ms);
  }
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Line 2, column 13  "); })) << s->Dump();
  EXPECT_EQ(s->TextAt(7, 7, 12), "moredefghijk");
  EXPECT_TRUE(LeftWithoutSaving(*s));
}

// The save is dated as the form and a batch run date their screens.
TEST(Edit, ASaveWithTrueYearGivesTheYearsDigits) {
  ScratchDirectory dir, expected;
  auto s = StartEdit(dir, '9', {}, {"--true-year"});
  Keys(*s, {"new screen"});
  EXPECT_TRUE(SavedAndLeft(*s));
  DetachedOptions options;
  options.input = "new screen\n";
  options.fakeTime = FakeTime;
  const DetachedRun batch =
      RunWithoutTerminal({VANTREL_BINARY, "--batch", "--screen=9", "--true-year"}, expected.Path(), options);
  ASSERT_TRUE(batch.status && batch.status->Describe() == "exit code 0") << batch.standardError;
  EXPECT_EQ(Contents(dir), Contents(expected));
  EXPECT_NE(Contents(dir)["WELCOME9.BBS"].find("03-14-26"), std::string::npos);
}

struct Foreign {
  const char* name;
  std::vector<std::string> argv;
};

TEST(Edit, AForeignBbsIsRefusedWithEveryFileUntouched) {
  ScratchDirectory dir;
  const Files drawn = {{"WELCOME5.BBS", "\x02\x03  drawn by another tool\r\n"},
                       {"WELCOME5.CLR", "\x1b[1;31mred\r\n"},
                       {"WELCOME5.RIP", "!|*\r\n"}};
  Put(dir, drawn);
  for (const char* option : {"--edit=5", "--text=5"}) {
    SCOPED_TRACE(option);
    const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, option}, dir.Path());
    ASSERT_TRUE(run.status);
    EXPECT_EQ(run.status->Describe(), "exit code 65");
    EXPECT_EQ(run.standardError, "vantrel: WELCOME5.BBS: row 1 is not the header of this program's layout\n");
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(Contents(dir), drawn);
  }
}

TEST(Edit, FilesThatDisagreeAreNamedAndTheSaveWritesThemAnew) {
  ScratchDirectory dir, expected;
  ASSERT_EQ(Batch(dir, '5', '2', false, "text\n").status->Describe(), "exit code 0");
  WriteFileBytes(dir / "WELCOME5.CLR", "someone's own\r\n");
  std::remove((dir / "WELCOME5.RIP").c_str());
  auto s = StartEdit(dir, '5');
  EXPECT_TRUE(s->ScreenContains("WELCOME5.CLR and WELCOME5.RIP differ from the .BBS")) << s->Dump();
  EXPECT_TRUE(SavedAndLeft(*s));
  // Neither sets a text colour: the default's.
  ASSERT_EQ(Batch(expected, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), Contents(expected));
}

// Files copied from a DOS disk in lower case are the screen's own: each
// way in finds them in whatever case the folder spells them, and the
// editor's save replaces each under its own name, with no second file.
const Files LowerCaseNames = {{".BBS", "welcome5.bbs"}, {".CLR", "Welcome5.Clr"}, {".RIP", "WELCOME5.rip"}};

void RenameToLowerCase(const ScratchDirectory& dir) {
  for (const auto& [extension, name] : LowerCaseNames)
    ASSERT_EQ(std::rename((dir / ("WELCOME5" + extension)).c_str(), (dir / name).c_str()), 0) << name;
}

// The files of `upper` under the lower-case names, for comparing.
Files UnderLowerCaseNames(const Files& upper) {
  Files files;
  for (const auto& [extension, name] : LowerCaseNames) files[name] = upper.at("WELCOME5" + extension);
  return files;
}

// An edit and a form run on one screen at once, in two terminals: whichever
// comes second is kept out, and the files are the first one's. Copied in
// lower case, the .BBS both lock is the one file of that name.
class EditLockInAnyCase : public ::testing::TestWithParam<bool> {};

TEST_P(EditLockInAnyCase, AFormRunMeetsTheEditsLockAcrossItsSaves) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  if (GetParam()) {
    ASSERT_NO_FATAL_FAILURE(RenameToLowerCase(dir));
  }
  auto edit = StartEdit(dir, '5');
  Keys(*edit, {"a"});
  edit->Send(F2);
  ASSERT_TRUE(edit->WaitFor([&] { return edit->ScreenContains("Saved as "); })) << edit->Dump();
  const Files saved = Contents(dir);

  PtySession::Options options;
  options.argv = {VANTREL_BINARY};
  options.workingDirectory = dir.Path();
  PtySession form(options);
  for (const std::string key : {"5", "o", "0", "n"}) {
    form.Send(key);
    form.WaitFor([] { return false; }, 80ms);
  }
  const auto formEnd = form.WaitForExit();
  ASSERT_TRUE(formEnd) << form.Dump();
  EXPECT_EQ(formEnd->Describe(), "exit code 5");
  EXPECT_TRUE(form.ScreenContains("another vantrel is writing this screen")) << form.Dump();

  const DetachedRun batch = Batch(dir, '5', '0', false, "batch\n");
  EXPECT_EQ(batch.status->Describe(), "exit code 5") << batch.standardError;
  const DetachedRun second = RunWithoutTerminal({VANTREL_BINARY, "--edit=5"}, dir.Path());
  EXPECT_EQ(second.status->Describe(), "exit code 5");
  EXPECT_EQ(second.standardError, "vantrel: WELCOME5: another vantrel is writing this screen\n");
  EXPECT_EQ(Contents(dir), saved);
  EXPECT_EQ(dir.Entries().size(), 3u) << "no second file beside the copied ones";
  edit->Send(Escape);
  EXPECT_TRUE(edit->WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Names, EditLockInAnyCase, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LowerCase" : "UpperCase"; });

TEST(EditLock, AnEditIsKeptOutWhileAFormRunWrites) {
  ScratchDirectory dir;
  PtySession::Options options;
  options.argv = {VANTREL_BINARY};
  options.workingDirectory = dir.Path();
  PtySession form(options);
  for (const std::string key : {"5", "0", "n", "first line\r"}) {
    form.Send(key);
    form.WaitFor([] { return false; }, 80ms);
  }
  ASSERT_TRUE(form.WaitFor([&] { return form.CursorRow() == 7; })) << form.Dump();
  const DetachedRun edit = RunWithoutTerminal({VANTREL_BINARY, "--edit=5"}, dir.Path());
  EXPECT_EQ(edit.status->Describe(), "exit code 5");
  EXPECT_EQ(edit.standardError, "vantrel: WELCOME5: another vantrel is writing this screen\n");
  form.Send("\x1b");
  const auto status = form.WaitForExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Describe(), "exit code 0");
}

// A save killed at each of its writes, flushes and renames: every file is
// whole, the old one or the new, and the next edit clears what was left.
struct Kill {
  const char* syscall;
  int when;
};
void PrintTo(const Kill& k, std::ostream* out) { *out << k.syscall << " " << k.when; }

class EditKilled : public ::testing::TestWithParam<Kill> {};

TEST_P(EditKilled, LeavesEachFileWholeOldOrNew) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  const Kill& k = GetParam();
  ScratchDirectory reference, dir;
  for (const ScratchDirectory* d : {&reference, &dir}) {
    ASSERT_EQ(Batch(*d, '5', '0', false, "old\n", "--mode=overwrite").status->Describe(), "exit code 0");
    ASSERT_EQ(Batch(*d, '5', '0', false, "older\n", "--mode=append").status->Describe(), "exit code 0");
  }
  const Files old = Contents(dir);
  {
    auto s = StartEdit(reference, '5');
    Keys(*s, {"new "});
    EXPECT_TRUE(SavedAndLeft(*s));
  }
  const Files fresh = Contents(reference);
  ASSERT_NE(fresh, old);

  {
    const std::string inject = "inject="s + k.syscall + ":signal=KILL:when=" + std::to_string(k.when);
    auto s = StartEdit(dir, '5', {"strace", "-f", "-q", "-o", "/dev/null", "-e", "trace="s + k.syscall, "-e", inject});
    Keys(*s, {"new "});
    s->Send(F2);
    ASSERT_TRUE(s->WaitForExit()) << s->Dump();
  }
  const Files after = Contents(dir);
  int renewed = 0;
  for (const std::string& ext : Extensions) {
    const std::string name = "WELCOME5" + ext;
    ASSERT_TRUE(after.contains(name)) << name;
    const bool isOld = after.at(name) == old.at(name), isNew = after.at(name) == fresh.at(name);
    EXPECT_TRUE(isOld || isNew) << name << " is neither whole old nor whole new";
    renewed += isNew;
  }
  // Renamed in order, .BBS first: the files that are new are the first ones.
  for (std::size_t i = 0; i < Extensions.size(); ++i)
    EXPECT_EQ(after.at("WELCOME5" + Extensions[i]) == fresh.at("WELCOME5" + Extensions[i]),
              static_cast<int>(i) < renewed);

  // The next edit finds the screen whole and takes away the stopped save's
  // new versions.
  auto s = StartEdit(dir, '5');
  s->Send(Escape);
  ASSERT_TRUE(s->WaitForExit());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Contents(dir)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"WELCOME5.BBS", "WELCOME5.CLR", "WELCOME5.RIP"}));
}

INSTANTIATE_TEST_SUITE_P(AtEveryStep, EditKilled,
                         ::testing::Values(Kill{"pwrite64", 1}, Kill{"pwrite64", 2}, Kill{"pwrite64", 3},
                                           Kill{"fsync", 1}, Kill{"fsync", 2}, Kill{"fsync", 3}, Kill{"fsync", 4},
                                           Kill{"link", 1}, Kill{"link", 2}, Kill{"link", 3}, Kill{"rename", 1}, Kill{"rename", 2},
                                           Kill{"rename", 3}),
                         [](const auto& info) {
                           return std::string(info.param.syscall) + "_" + std::to_string(info.param.when);
                         });

// A save whose .CLR cannot be renamed into place puts the .BBS it had
// already replaced back, by a rename again: the file then under the name
// is still locked against a form run for the rest of the edit.
TEST(EditLock, ASaveThatFailsAfterTheBbsKeepsTheScreenLocked) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  const Files old = Contents(dir);
  auto s = StartEdit(dir, '5', {"strace", "-f", "-q", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                "inject=rename:error=EACCES:when=2"});
  Keys(*s, {"new "});
  s->Send(F2);
  // The status bar says " Not saved " from the first key; the failed save
  // is the notice with its reason.
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Not saved: "); })) << s->Dump();
  EXPECT_EQ(Contents(dir), old);
  const DetachedRun batch = Batch(dir, '5', '0', false, "batch\n");
  EXPECT_EQ(batch.status->Describe(), "exit code 5") << batch.standardError;
  EXPECT_EQ(Contents(dir), old);
  Keys(*s, {Escape, "n"});
  EXPECT_TRUE(s->WaitForExit()) << s->Dump();
}

// The screens of a folder, named where the config file says they are
// written, and shown by their names.
TEST(ScreenNames, ListAndShowFindTheScreensOfTheConfigFolder) {
  ScratchDirectory config, board, elsewhere;
  std::filesystem::create_directories(config / "vantrel");
  WriteFileBytes(config / "vantrel/config", "directory = " + board.Path() + "\n");
  ASSERT_EQ(Batch(board, '5', '0', false, "Tuesday is quiz night, all welcome\nsecond line\n").status->Describe(),
            "exit code 0");
  ASSERT_EQ(Batch(board, '5', '0', false, "again\n", "--mode=append").status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(board, 'N', '0', false, "").status->Describe(), "exit code 0");
  std::remove((board / "SFNWSLTR.RIP").c_str());
  WriteFileBytes(board / "WELCOME3.BBS", "hand made\r\n");
  DetachedOptions options;
  options.env["XDG_CONFIG_HOME"] = config.Path();

  const DetachedRun list = RunWithoutTerminal({VANTREL_BINARY, "--list"}, elsewhere.Path(), options);
  ASSERT_TRUE(list.status);
  EXPECT_EQ(list.status->Describe(), "exit code 0") << list.standardError;
  EXPECT_EQ(list.standardOutput,
            "WELCOME3  BBS --- ---  row 1 is not the header of this program's layout\n"
            "WELCOME5  BBS CLR RIP  " + std::string(FakeDateStamp) + "  2 screens  colour 0, clear no   again\n"
            "SFNWSLTR  BBS CLR ---  " + std::string(FakeDateStamp) + "  1 screen   colour 0, clear no   \n");

  for (const char* name : {"5", "welcome5"}) {
    const DetachedRun show = RunWithoutTerminal({VANTREL_BINARY, "--show", name}, elsewhere.Path(), options);
    ASSERT_TRUE(show.status);
    EXPECT_EQ(show.status->Describe(), "exit code 0") << show.standardError;
    EXPECT_NE(show.standardOutput.find("again"), std::string::npos) << name;
    // The .RIP too, drawn in half blocks on a pipe, with nothing it could not draw.
    EXPECT_EQ(show.standardError, "") << name;
    EXPECT_NE(show.standardOutput.find("\u2580"), std::string::npos) << name;
  }
  const DetachedRun missing = RunWithoutTerminal({VANTREL_BINARY, "--show", "9"}, elsewhere.Path(), options);
  EXPECT_EQ(missing.status->Describe(), "exit code 66");
  EXPECT_NE(missing.standardError.find(board.Path() + "/WELCOME9.BBS"), std::string::npos) << missing.standardError;

  // A FILE looked for here that the board's folder has: where it was
  // looked for, and how to name it.
  struct NotHere {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<NotHere> notHere = {
      {{"--show", "WELCOME5.CLR"},
       "vantrel: WELCOME5.CLR: not in the current folder; the board's folder " + board.Path() + " has it: say --show 5"},
      {{"--render", "welcome5.clr"},
       "vantrel: welcome5.clr: not in the current folder; the board's folder " + board.Path() + " has it: say --render 5"},
      {{"--show", "SFNWSLTR.BBS"},
       "vantrel: SFNWSLTR.BBS: not in the current folder; the board's folder " + board.Path() + " has it: say --show N"},
      {{"--show", "SFNWSLTR.RIP"}, "vantrel: SFNWSLTR.RIP: not in the current folder"},
      {{"--show", "-C", board.Path(), "WELCOME7.CLR"}, "vantrel: WELCOME7.CLR: not in the folder " + board.Path()},
  };
  for (const NotHere& c : notHere) {
    std::vector<std::string> argv = {VANTREL_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const DetachedRun run = RunWithoutTerminal(argv, elsewhere.Path(), options);
    ASSERT_TRUE(run.status);
    EXPECT_EQ(run.status->Describe(), "exit code 66") << c.message;
    EXPECT_EQ(run.standardError, c.message + "\n");
  }

  // --render NAME draws into the current folder, never beside the live screens.
  const DetachedRun render = RunWithoutTerminal({VANTREL_BINARY, "--render", "5"}, elsewhere.Path(), options);
  ASSERT_TRUE(render.status);
  EXPECT_EQ(render.status->Describe(), "exit code 0") << render.standardError;
  for (const std::string& extension : Extensions) {
    EXPECT_TRUE(std::filesystem::exists(elsewhere / ("WELCOME5" + extension + ".png"))) << extension;
    EXPECT_FALSE(std::filesystem::exists(board / ("WELCOME5" + extension + ".png"))) << extension;
  }
}

TEST(ScreenNames, AScreenInLowerCaseIsReadListedShownAndSavedUnderItsOwnNames) {
  ScratchDirectory dir, expected;
  ASSERT_EQ(Batch(dir, '5', '0', false, "copied from a DOS disk\n").status->Describe(), "exit code 0");
  RenameToLowerCase(dir);

  const DetachedRun text = RunWithoutTerminal({VANTREL_BINARY, "--text=5"}, dir.Path());
  ASSERT_TRUE(text.status);
  EXPECT_EQ(text.status->Describe(), "exit code 0") << text.standardError;
  EXPECT_EQ(text.standardOutput, "copied from a DOS disk\n");

  const DetachedRun list = RunWithoutTerminal({VANTREL_BINARY, "--list"}, dir.Path());
  ASSERT_TRUE(list.status);
  EXPECT_EQ(list.status->Describe(), "exit code 0") << list.standardError;
  EXPECT_EQ(list.standardOutput,
            "WELCOME5  BBS CLR RIP  " + std::string(FakeDateStamp) + "  1 screen   colour 0, clear no   copied from a DOS disk\n");

  const DetachedRun show = RunWithoutTerminal({VANTREL_BINARY, "--show", "5"}, dir.Path());
  ASSERT_TRUE(show.status);
  EXPECT_EQ(show.status->Describe(), "exit code 0") << show.standardError;
  EXPECT_EQ(show.standardError, "");
  EXPECT_NE(show.standardOutput.find("copied from a DOS disk"), std::string::npos);
  EXPECT_NE(show.standardOutput.find("\u2580"), std::string::npos) << "the .RIP drawn too";

  auto s = StartEdit(dir, '5');
  EXPECT_EQ(s->TextAt(7, 6, 22), "copied from a DOS disk") << s->Dump();
  EXPECT_FALSE(s->ScreenContains("differ")) << s->Dump();
  Keys(*s, {End, "!"});
  EXPECT_TRUE(SavedAndLeft(*s));
  ASSERT_EQ(Batch(expected, '5', '0', false, "copied from a DOS disk!\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), UnderLowerCaseNames(Contents(expected)));
}

// A .BBS is a file anyone may have written: a date field that holds a
// terminal's escape sequence (a title, a switch to line drawing and hidden
// text) is shown escaped by --list, and --text shows the lines alone, their
// control bytes as the glyphs the board shows.
TEST(ScreenNames, EscapeSequencesInTheDateFieldAreShownNeverSent) {
  const std::vector<std::pair<std::string, std::string>> dates = {
      {"\x1b]0;PWN\a", "$'\\033'']0;PWN'$'\\a'"},
      {"\x1b(0\x1b[8m", "$'\\033''(0'$'\\033''[8m!'"},  // the stamp's last byte stays
  };
  for (const auto& [date, shown] : dates) {
    ScratchDirectory dir;
    ASSERT_EQ(Batch(dir, '5', '0', false, "quiz ~[2J night\n").status->Describe(), "exit code 0");
    std::string bbs = *ReadFileBytes(dir / "WELCOME5.BBS");
    const std::size_t at = bbs.find(FakeDateStamp), tilde = bbs.find("~[2J");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(tilde, std::string::npos);
    bbs.replace(at, date.size(), date);
    bbs[tilde] = '\x1b';
    WriteFileBytes(dir / "WELCOME5.BBS", bbs);

    const DetachedRun list = RunWithoutTerminal({VANTREL_BINARY, "--list"}, dir.Path());
    ASSERT_TRUE(list.status);
    EXPECT_EQ(list.status->Describe(), "exit code 0") << list.standardError;
    EXPECT_EQ(list.standardOutput, "WELCOME5  BBS CLR RIP  " + shown + "  1 screen   colour 0, clear no   quiz \u2190[2J night\n");
    const DetachedRun text = RunWithoutTerminal({VANTREL_BINARY, "--text=5"}, dir.Path());
    ASSERT_TRUE(text.status);
    EXPECT_EQ(text.status->Describe(), "exit code 0") << text.standardError;
    EXPECT_EQ(text.standardOutput, "quiz \u2190[2J night\n");
    for (const DetachedRun* run : {&list, &text})
      EXPECT_EQ((run->standardOutput + run->standardError).find('\x1b'), std::string::npos) << shown;
  }
}

struct SideBySide {
  const char* name;
  std::vector<std::string> args;
  const char* extension;  // of the pair
};
void PrintTo(const SideBySide& c, std::ostream* out) { *out << c.name; }

class TwoNamesSideBySide : public ::testing::TestWithParam<SideBySide> {};

// WELCOME5.BBS and welcome5.bbs side by side are one file to the board,
// which of the two it cannot tell: each way in refuses the screen as the
// form does, with 5 and both names, before anything is touched.
TEST_P(TwoNamesSideBySide, AreRefusedWith5AndEveryFileUntouched) {
  const SideBySide& c = GetParam();
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  std::string lower = "WELCOME5"s + c.extension;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return std::tolower(ch); });
  WriteFileBytes(dir / lower, "the copy beside it");
  const Files before = Contents(dir);
  std::vector<std::string> argv = {VANTREL_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const DetachedRun run = RunWithoutTerminal(argv, dir.Path());
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->Describe(), "exit code 5");
  EXPECT_EQ(run.standardError,
            "vantrel: WELCOME5"s + c.extension + " and " + lower + ": names a DOS board takes for one file\n");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(Contents(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, TwoNamesSideBySide,
    ::testing::Values(SideBySide{"EditBbs", {"--edit=5"}, ".BBS"}, SideBySide{"EditRip", {"--edit=5"}, ".RIP"},
                      SideBySide{"TextBbs", {"--text=5"}, ".BBS"}, SideBySide{"TextClr", {"--text=5"}, ".CLR"},
                      SideBySide{"ListBbs", {"--list"}, ".BBS"}, SideBySide{"ListRip", {"--list"}, ".RIP"},
                      SideBySide{"ShowBbs", {"--show", "5"}, ".BBS"}, SideBySide{"ShowRip", {"--show", "5"}, ".RIP"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a save that holds while the folder changes under it ----

bool Traceable() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

std::vector<std::string> Strace(const std::vector<std::string>& options) {
  std::vector<std::string> argv = {"strace", "-f", "-q", "-o", "/dev/null"};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

// Every name in a folder, hidden ones (but the lock file) included.
std::vector<std::string> Names(const ScratchDirectory& dir) { return dir.Entries(); }

// Files removed behind the editor (a clean-up job) are no way in for a
// batch run: the lock is the screen's own, not the removed file's.
TEST(EditLock, HoldsWhenTheFilesAreRemovedBehindTheEditor) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  auto s = StartEdit(dir, '5');
  for (const std::string& ext : Extensions) std::filesystem::remove(dir / ("WELCOME5" + ext));
  const DetachedRun batch = Batch(dir, '5', '0', false, "batch\n");
  EXPECT_EQ(batch.status->Describe(), "exit code 5");
  EXPECT_EQ(batch.standardError, "vantrel: WELCOME5: another vantrel is writing this screen\n");
  EXPECT_EQ(Contents(dir), Files{}) << "the batch run made nothing";
  // The save sees the files gone and asks before making them again.
  Keys(*s, {"a"});
  s->Send(F2);
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains("Another program changed the files"); })) << s->Dump();
  s->Send(Escape);
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains(" Not saved "); })) << s->Dump();
  EXPECT_TRUE(LeftWithoutSaving(*s));
}

// Saved twice and more, the edit keeps a batch run out to its end.
TEST(EditLock, ABatchRunIsKeptOutAcrossSaves) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  auto s = StartEdit(dir, '5');
  for (const std::string key : {"a", "b", "c"}) {
    Keys(*s, {key});
    s->Send(F2);
    ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Saved as "); })) << s->Dump();
    const Files saved = Contents(dir);
    EXPECT_EQ(Batch(dir, '5', '0', false, "batch\n").status->Describe(), "exit code 5") << "after save " << key;
    EXPECT_EQ(Contents(dir), saved);
    Keys(*s, {Down});
  }
  Keys(*s, {Escape});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(Batch(dir, '5', '0', false, "batch\n").status->Describe(), "exit code 0") << "the lock goes with the edit";
}

// A screen not made yet is locked the same way: a second edit and a batch
// run are kept out, and the first edit's save makes it.
TEST(EditLock, ANewScreenIsLockedForTheFirstEdit) {
  ScratchDirectory dir, expected;
  auto first = StartEdit(dir, '6');
  const DetachedRun second = RunWithoutTerminal({VANTREL_BINARY, "--edit=6"}, dir.Path());
  EXPECT_EQ(second.status->Describe(), "exit code 5");
  EXPECT_EQ(second.standardError, "vantrel: WELCOME6: another vantrel is writing this screen\n");
  EXPECT_EQ(Batch(dir, '6', '0', false, "batch\n").status->Describe(), "exit code 5");
  EXPECT_EQ(Contents(dir), Files{});
  Keys(*first, {"mine"});
  EXPECT_TRUE(SavedAndLeft(*first));
  ASSERT_EQ(Batch(expected, '6', '0', false, "mine\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), Contents(expected));
}

// Screen 5 holds "text" in `dir`; while the editor is open on it, another
// tool appends a screen "theirs" (the files of `theirs` put in place), and
// the edit's "text!" is saved: the save stops at its question.
std::unique_ptr<PtySession> SaveAfterAnotherAppends(const ScratchDirectory& dir, const ScratchDirectory& theirs) {
  if (Batch(dir, '5', '0', false, "text\n").status->Describe() != "exit code 0" ||
      Batch(theirs, '5', '0', false, "text\n").status->Describe() != "exit code 0" ||
      Batch(theirs, '5', '0', false, "theirs\n", "--mode=append").status->Describe() != "exit code 0") {
    return nullptr;
  }
  auto s = StartEdit(dir, '5');
  Put(dir, Contents(theirs));
  Keys(*s, {End, "!"});
  s->Send(F2);
  if (!s->WaitFor([&] { return s->ScreenContains("Another program changed the files: R reloads, O saves over, Esc goes back"); })) {
    ADD_FAILURE() << s->Dump();
    return nullptr;
  }
  return s;
}

// Another node's tool appends a screen while the editor is open: the save
// writes nothing and asks. Escape goes back with the other screen kept;
// O saves over it.
TEST(EditSave, AScreenAppendedBehindTheEditorIsKeptUnlessSavedOver) {
  ScratchDirectory dir, theirs, expected;
  ASSERT_EQ(Batch(expected, '5', '0', false, "text!\n").status->Describe(), "exit code 0");
  auto s = SaveAfterAnotherAppends(dir, theirs);
  ASSERT_TRUE(s);
  Keys(*s, {Escape});
  EXPECT_TRUE(s->WaitFor([&] { return s->ScreenContains(" Not saved"); })) << s->Dump();
  EXPECT_EQ(Contents(dir), Contents(theirs));

  s->Send(F2);
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("O saves over"); })) << s->Dump();
  s->Send("o");
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Saved as "); })) << s->Dump();
  Keys(*s, {Escape});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(Contents(dir), Contents(expected));
}

// R reads the other version into the editor, the edit's text one undo
// away; saved, it stands in place of the other version's newest screen,
// after its earlier ones.
TEST(EditSave, ReloadTakesTheOtherVersionAndKeepsTheEditsTextForUndo) {
  ScratchDirectory dir, theirs, expected;
  auto s = SaveAfterAnotherAppends(dir, theirs);
  ASSERT_TRUE(s);
  s->Send("r");
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Ctrl+Z brings your text back"); })) << s->Dump();
  EXPECT_EQ(s->TextAt(7, 6, 6), "theirs") << s->Dump();
  EXPECT_EQ(Contents(dir), Contents(theirs));
  s->Send("\x1a");  // Ctrl+Z
  ASSERT_TRUE(s->WaitFor([&] { return s->TextAt(7, 6, 5) == "text!"; })) << s->Dump();
  EXPECT_TRUE(SavedAndLeft(*s));
  ASSERT_EQ(Batch(expected, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  ASSERT_EQ(Batch(expected, '5', '0', false, "text!\n", "--mode=append").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), Contents(expected));
}

// A SysOp in the board's group saves the board's files as a user of their
// own: each file keeps its owner, group and mode, and the board's own user
// can still read and write all three. Files the SysOp owns are renamed as
// before, their group kept.
struct GroupSave {
  const char* name;
  bool setGroupFolder;
  bool sysopOwnsTheFiles;
};
void PrintTo(const GroupSave& g, std::ostream* out) { *out << g.name; }

class EditAsAGroupMember : public ::testing::TestWithParam<GroupSave> {};

TEST_P(EditAsAGroupMember, KeepsEveryFilesOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as the board's user and as a SysOp";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  constexpr uid_t Board = 47001, Sysop = 47002;
  const GroupSave& g = GetParam();
  const auto as = [](uid_t user, bool inBoardGroup) {
    return std::vector<std::string>{"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                                    inBoardGroup ? "--groups=" + std::to_string(Board) : "--clear-groups"};
  };
  ScratchDirectory dir, expected;
  ASSERT_EQ(::chown(dir.Path().c_str(), Board, Board), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), g.setGroupFolder ? 02775 : 0775), 0);
  ASSERT_EQ(::chmod(std::filesystem::path(dir.Path()).parent_path().c_str(), 01777), 0);
  const auto batchAs = [&](uid_t user, const std::string& input, const char* mode) {
    std::vector<std::string> argv = as(user, true);
    for (const std::string& a : {std::string(VANTREL_BINARY), "--batch"s, "--screen=5"s, "--colour=0"s, std::string(mode)})
      argv.push_back(a);
    DetachedOptions options;
    options.input = input;
    options.fakeTime = FakeTime;
    return RunWithoutTerminal(argv, dir.Path(), options);
  };
  const DetachedRun made = batchAs(Board, "text\n", "--mode=overwrite");
  ASSERT_EQ(made.status->Describe(), "exit code 0") << made.standardError;
  for (const std::string& ext : Extensions) {
    ASSERT_EQ(::chmod((dir / ("WELCOME5" + ext)).c_str(), 0664), 0);
    if (g.sysopOwnsTheFiles) {
      ASSERT_EQ(::chown((dir / ("WELCOME5" + ext)).c_str(), Sysop, Board), 0);
    }
  }
  auto s = StartEdit(dir, '5', as(Sysop, true));
  Keys(*s, {End, "!"});
  s->Send(F2);
  const std::string how = g.sysopOwnsTheFiles ? "Saved as WELCOME5.BBS, .CLR and .RIP"
                                              : "Saved WELCOME5: .BBS .CLR .RIP in place (another user's file)";
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains(how); })) << s->Dump();
  Keys(*s, {Escape});
  ASSERT_TRUE(s->WaitForExit());
  ASSERT_EQ(Batch(expected, '5', '0', false, "text!\n").status->Describe(), "exit code 0");
  EXPECT_EQ(Contents(dir), Contents(expected));
  for (const std::string& ext : Extensions) {
    struct stat info {};
    ASSERT_EQ(::stat((dir / ("WELCOME5" + ext)).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, g.sysopOwnsTheFiles ? Sysop : Board) << ext;
    EXPECT_EQ(info.st_gid, Board) << ext;
    EXPECT_EQ(info.st_mode & 07777, 0664u) << ext;
  }
  const DetachedRun appended = batchAs(Board, "board\n", "--mode=append");
  EXPECT_EQ(appended.status->Describe(), "exit code 0") << appended.standardError;
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"WELCOME5.BBS", "WELCOME5.CLR", "WELCOME5.RIP"}));
}

INSTANTIATE_TEST_SUITE_P(Folders, EditAsAGroupMember,
                         ::testing::Values(GroupSave{"BoardsFiles", false, false},
                                           GroupSave{"BoardsFilesInASetGroupFolder", true, false},
                                           GroupSave{"SysopsOwnFilesInASetGroupFolder", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file-size limit met at a save is an ordinary failure: said on the
// status bar, every file as it was, nothing left beside them, and the edit
// goes on to give the terminal back at its end.
TEST(EditSave, AFileSizeLimitIsAFailedSaveNotAKill) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  const Files old = Contents(dir);
  std::uintmax_t largest = 0;
  for (const auto& [name, bytes] : old) largest = std::max<std::uintmax_t>(largest, bytes.size());
  auto s = StartEdit(dir, '5', {"prlimit", "--fsize=" + std::to_string(largest + 8)});
  Keys(*s, {End, "\r", "one line more"});
  s->Send(F2);
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("File too large"); })) << s->Dump();
  EXPECT_TRUE(s->ScreenContains("Not saved: ")) << s->Dump();
  EXPECT_EQ(Contents(dir), old);
  Keys(*s, {Escape, "n"});
  const auto status = s->WaitForExit();
  ASSERT_TRUE(status) << s->Dump();
  EXPECT_EQ(status->Describe(), "exit code 0");
}

// On a full disk the second rename fails: the .BBS already replaced is put
// back by a rename, which needs no room (every write from then on fails).
// Where even that fails, the status bar and standard error say so.
TEST(EditSave, AFullDiskAfterTheFirstRenamePutsTheBbsBackWithoutRoom) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  const Files old = Contents(dir);
  {
    auto s = StartEdit(dir, '5', Strace({"-e", "trace=rename,pwrite64,write", "-e", "inject=rename:error=ENOSPC:when=2",
                                         "-e", "inject=pwrite64:error=ENOSPC:when=4+"}));
    Keys(*s, {End, "!"});
    s->Send(F2);
    ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Not saved: WELCOME5.CLR"); })) << s->Dump();
    EXPECT_EQ(Contents(dir), old);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"WELCOME5.BBS", "WELCOME5.CLR", "WELCOME5.RIP"}));
    Keys(*s, {Escape, "n"});
    ASSERT_TRUE(s->WaitForExit());
  }
  auto s = StartEdit(dir, '5', Strace({"-e", "trace=rename", "-e", "inject=rename:error=ENOSPC:when=2+"}));
  Keys(*s, {End, "!"});
  s->Send(F2);
  ASSERT_TRUE(s->WaitFor([&] {
    return s->ScreenContains("Not saved, and WELCOME5.BBS could not be put back: No space left on device");
  })) << s->Dump();
  Keys(*s, {Escape, "n"});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_NE(s->RawOutput().find("vantrel: WELCOME5.BBS could not be put back: No space left on device\r\n"),
            std::string::npos)
      << s->Dump();
}

// A .CLR that is a link to a missing file is refused as the form refuses
// it, the link kept.
TEST(EditSave, ALinkToAMissingFileIsRefusedAndKept) {
  ScratchDirectory dir;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  std::filesystem::remove(dir / "WELCOME5.CLR");
  ASSERT_EQ(::symlink("gone/WELCOME5.CLR", (dir / "WELCOME5.CLR").c_str()), 0);
  const Files before = Contents(dir);
  auto s = StartEdit(dir, '5');
  Keys(*s, {End, "!"});
  s->Send(F2);
  ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Not saved: WELCOME5.CLR: a link to a missing file"); }))
      << s->Dump();
  Keys(*s, {Escape, "n"});
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "WELCOME5.CLR"));
  EXPECT_EQ(Contents(dir), before);
}

// A save killed while the new version of a linked .CLR stands beside the
// file it leads to, in another folder: the next edit takes it away there.
TEST(EditKilledThroughALink, TheNextEditCleansTheLinkedFolder) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory board, shared;
  ASSERT_EQ(Batch(board, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  ASSERT_EQ(std::rename((board / "WELCOME5.CLR").c_str(), (shared / "WELCOME5.CLR").c_str()), 0);
  ASSERT_EQ(::symlink((shared / "WELCOME5.CLR").c_str(), (board / "WELCOME5.CLR").c_str()), 0);
  {
    auto s = StartEdit(board, '5', Strace({"-e", "trace=rename", "-e", "inject=rename:signal=KILL:when=2"}));
    Keys(*s, {"new "});
    s->Send(F2);
    ASSERT_TRUE(s->WaitForExit()) << s->Dump();
  }
  EXPECT_GT(shared.Entries().size(), 1u) << "the killed save left its new .CLR beside the file";
  auto s = StartEdit(board, '5');
  s->Send(Escape);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(shared.Entries(), std::vector<std::string>{"WELCOME5.CLR"});
  EXPECT_EQ(Names(board), (std::vector<std::string>{"WELCOME5.BBS", "WELCOME5.CLR", "WELCOME5.RIP"}));
}

// A save writes the three new files, then flushes them, then renames
// them, and flushes the folder once: four waits for the disk, not six.
TEST(EditSave, WritesFlushesRenamesThenFlushesTheFolderOnce) {
  if (!Traceable()) GTEST_SKIP() << "strace cannot trace here";
  ScratchDirectory dir, logs;
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  const std::string log = logs / "calls";
  {
    auto s = StartEdit(dir, '5', {"strace", "-f", "-q", "-o", log, "-e", "trace=pwrite64,fsync,rename"});
    Keys(*s, {End, "!"});
    s->Send(F2);
    ASSERT_TRUE(s->WaitFor([&] { return s->ScreenContains("Saved as "); })) << s->Dump();
    s->Send(Escape);
    ASSERT_TRUE(s->WaitForExit());
  }
  std::string order;
  for (const std::string& line : Split(ReadFileBytes(log).value_or(""), '\n')) {
    for (const auto& [call, letter] : {std::pair{"pwrite64(", 'W'}, std::pair{"fsync(", 'F'}, std::pair{"rename(", 'R'}})
      if (line.find(call) != std::string::npos) order += letter;
  }
  EXPECT_EQ(order, "WWWFFFRRRF");
}

// The lock file: hidden, made once by the first run that writes the screen
// and never replaced; every run after meets the same file.
TEST(EditLock, TheLockFileIsHiddenAndMadeOnce) {
  ScratchDirectory dir;
  const std::string lock = dir / ".WELCOME5.vantrel-lock";
  ASSERT_EQ(Batch(dir, '5', '0', false, "text\n").status->Describe(), "exit code 0");
  struct stat first {};
  ASSERT_EQ(::stat(lock.c_str(), &first), 0);
  auto s = StartEdit(dir, '5');
  EXPECT_FALSE(LockableByAnother(lock));
  Keys(*s, {"a"});
  EXPECT_TRUE(SavedAndLeft(*s));
  ASSERT_EQ(Batch(dir, '5', '0', false, "more\n", "--mode=append").status->Describe(), "exit code 0");
  struct stat after {};
  ASSERT_EQ(::stat(lock.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, first.st_ino);
  EXPECT_TRUE(LockableByAnother(lock));
}

}  // namespace
}  // namespace e2e
