// A screen read back from its three files and saved over them: what the
// layouts write reads back as the same content, a file in another layout is
// refused with the row that does not fit, and a save keeps the earlier
// screens and is all or nothing.
#include "screenfile/screen_reader.h"
#include "screenfile/screen_save.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/exit_codes.h"
#include "platform/screen_lock.h"
#include "platform/whole_file.h"
#include "tests/support/process.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Screen::Form;

Screen::Content ContentOf(std::vector<std::string> texts, std::string colour = "36", bool clear = false,
                          std::string name = "WELCOME5") {
  Screen::Content content;
  content.baseName = std::move(name);
  content.dateStamp = "12-22-!!";
  content.ansiColourCode = std::move(colour);
  content.addClearScreen = clear;
  for (std::string& text : texts) {
    text.resize(Screen::LineWidth, ' ');
    content.lines.push_back({text, false});
  }
  if (!content.lines.empty()) content.lines.back().endedByEscape = content.lines.size() < Screen::MaxLines;
  return content;
}

ScreenReader::FileBytes FilesOf(const Screen::Content& content, const std::string& earlier = {}) {
  ScreenReader::FileBytes files;
  for (Form form : Screen::Forms) files[static_cast<std::size_t>(form)] = earlier + WholeScreen(form, content);
  return files;
}

std::vector<std::string> Lines(const Screen::Content& content) {
  std::vector<std::string> lines;
  for (const Screen::TextLine& line : content.lines) lines.push_back(line.cells + (line.endedByEscape ? "<esc>" : ""));
  return lines;
}

std::vector<std::string> Fifteen() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 15; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

struct RoundTrip {
  const char* name;
  Screen::Content content;
};

TEST(ScreenReader, WhatTheLayoutsWriteReadsBackAsTheSameScreen) {
  Screen::Content named = ContentOf({"a"}, "31", false, "SFNWSLTR");
  named.bbsNameField = "        Night Owl BBS         ";
  named.sysopNameField = "      Ada Byte      ";
  Screen::Content fifteenByEscape = ContentOf(Fifteen(), "37");
  fifteenByEscape.lines.back().endedByEscape = true;
  const std::vector<RoundTrip> cases = {
      {"one empty line", ContentOf({""}, "32")},
      {"a line in each colour but green", ContentOf({"Tuesday"}, "33", true)},
      {"full lines", ContentOf({std::string(64, '\xDB'), std::string(64, 'x')}, "35")},
      {"control-range glyphs and bytes like the layout's", ContentOf({"\x01\x02\x03\x0C\x1A\x10 \xB3\xC4\r\n"}, "36")},
      {"fifteen lines, all ended by Enter", ContentOf(Fifteen(), "32", true)},
      {"fifteen lines, the last ended by Escape", fifteenByEscape},
      {"the newsletter with names", named},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenReader::Opened opened = ScreenReader::Read(c.content.baseName, FilesOf(c.content));
    ASSERT_EQ(opened.problem, "");
    EXPECT_EQ(opened.screens, 1);
    EXPECT_TRUE(opened.disagreeing.empty());
    EXPECT_EQ(Lines(opened.content), Lines(c.content));
    EXPECT_EQ(opened.content.ansiColourCode, c.content.ansiColourCode);
    EXPECT_EQ(opened.content.addClearScreen, c.content.addClearScreen);
    EXPECT_EQ(opened.content.bbsNameField, c.content.bbsNameField);
    EXPECT_EQ(opened.content.sysopNameField, c.content.sysopNameField);
    EXPECT_EQ(opened.content.dateStamp, c.content.dateStamp);
    // Saved as read, every file is what it was.
    EXPECT_EQ(ScreenSave::NewBytes(opened, opened.content), opened.bytes);
  }
}

TEST(ScreenReader, AnAppendedFileGivesItsNewestScreenAndKeepsTheEarlierOnes) {
  const Screen::Content first = ContentOf({"first screen"}, "31", true);
  Screen::Content second = ContentOf({"second", "screen"}, "33");
  second.dateStamp = "01-02-!!";
  ScreenReader::FileBytes files;
  for (Form form : Screen::Forms)
    files[static_cast<std::size_t>(form)] = WholeScreen(form, first) + WholeScreen(form, second);
  const ScreenReader::Opened opened = ScreenReader::Read("WELCOME5", files);
  ASSERT_EQ(opened.problem, "");
  EXPECT_EQ(opened.screens, 2);
  EXPECT_EQ(Lines(opened.content), Lines(second));
  EXPECT_EQ(opened.content.ansiColourCode, "33");
  const Screen::Content edited = ContentOf({"edited"}, "37");
  const auto bytes = ScreenSave::NewBytes(opened, edited);
  for (Form form : Screen::Forms)
    EXPECT_EQ(bytes[static_cast<std::size_t>(form)], WholeScreen(form, first) + WholeScreen(form, edited));
}

struct Foreign {
  const char* name;
  std::string bbs;
  std::string problem;
};

TEST(ScreenReader, ABbsInAnotherLayoutIsRefusedWithTheRowThatDoesNotFit) {
  const Screen::Content content = ContentOf({"one", "two", "three"});
  const std::string whole = WholeScreen(Form::Bbs, content);
  std::string row7 = whole;
  row7[Header(Form::Bbs, content).size() + Line(Form::Bbs, content, content.lines[0]).size() + 1] = '*';
  std::string header2 = whole;
  header2[80] = 'x';  // the first glyph of row 2
  const std::vector<Foreign> cases = {
      {"a border changed on row 7", row7, "WELCOME5.BBS: row 7 is not a text line of this program's layout"},
      {"a header changed", header2, "WELCOME5.BBS: row 2 is not the header of this program's layout"},
      {"plain text", "Welcome to the board!\r\n", "WELCOME5.BBS: row 1 is not the header of this program's layout"},
      {"a run stopped after two lines, then a byte changed", whole.substr(0, Header(Form::Bbs, content).size() + 2 * 81 - 5) + "x",
       "WELCOME5.BBS: row 7 is not a text line of this program's layout"},
      {"bytes after the footer", whole + "more", "WELCOME5.BBS: row 12 is not the header of this program's layout"},
  };
  for (const Foreign& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenReader::FileBytes files = FilesOf(content);
    files[0] = c.bbs;
    const ScreenReader::Opened opened = ScreenReader::Read("WELCOME5", files);
    EXPECT_EQ(opened.problem, c.problem);
    EXPECT_EQ(ScreenReader::ExitCodeFor(opened), 65);
  }
}

// What a form run broken off leaves (a break, a kill, a power loss): each
// file its header and the lines so far, maybe part of the piece it was
// writing, no footer. It reads as the lines that are whole, and a save
// writes the screen whole, the earlier screens kept.
struct BrokenOff {
  const char* name;
  std::size_t bbsLines, clrLines, ripLines;  // whole lines in each file; 16: the footer too
  std::size_t cut = 0;                       // bytes of the next piece the .BBS holds
  bool earlier = false;                      // an appended file: a whole screen before it
  std::size_t lines = 2;                     // the screen's lines as typed
};

TEST(ScreenReader, AScreenBrokenOffBeforeItsFooterReadsAsFarAsItGoes) {
  const std::vector<BrokenOff> cases = {
      {"after two lines", 2, 2, 2},
      {"after the header", 0, 0, 0},
      {"between the files of a line", 2, 1, 1},
      {"inside a line of the .BBS", 1, 1, 1, 30},
      {"inside the footer of the .BBS", 2, 2, 2, 100, false},
      {"the .BBS whole, the .RIP not", 16, 16, 2},
      {"after an appended screen", 2, 2, 2, 0, true},
      {"after the fifteenth line", 15, 15, 15, 0, false, 15},
  };
  const Screen::Content first = ContentOf({"first screen"}, "31", true);
  for (const BrokenOff& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts = {"one", "two"};
    if (c.lines == 15) texts = Fifteen();
    Screen::Content typed = ContentOf(texts, "33");
    for (Screen::TextLine& line : typed.lines) line.endedByEscape = false;  // not ended yet
    ScreenReader::FileBytes files;
    for (Form form : Screen::Forms) {
      const std::size_t whole = form == Form::Bbs ? c.bbsLines : form == Form::Clr ? c.clrLines : c.ripLines;
      std::string bytes = (c.earlier ? WholeScreen(form, first) : "") + Header(form, typed);
      for (std::size_t i = 0; i < std::min(whole, typed.lines.size()); ++i) bytes += Line(form, typed, typed.lines[i]);
      if (whole == 16) bytes += Footer(form, typed);
      if (form == Form::Bbs && c.cut > 0) {
        const std::string next = whole < typed.lines.size() ? Line(form, typed, typed.lines[whole]) : Footer(form, typed);
        bytes += next.substr(0, std::min(c.cut, next.size() - 1));
      }
      files[static_cast<std::size_t>(form)] = bytes;
    }
    const ScreenReader::Opened opened = ScreenReader::Read("WELCOME5", files);
    ASSERT_EQ(opened.problem, "");
    EXPECT_TRUE(opened.Unfinished());
    EXPECT_EQ(opened.unfinished[0], c.bbsLines != 16);
    EXPECT_TRUE(opened.disagreeing.empty());
    EXPECT_EQ(opened.screens, c.earlier ? 2 : 1);
    const std::size_t read = c.bbsLines == 16 ? typed.lines.size() : c.bbsLines;
    ASSERT_EQ(opened.content.lines.size(), read);
    for (std::size_t i = 0; i < read; ++i) EXPECT_EQ(opened.content.lines[i].cells, typed.lines[i].cells);
    // A header alone says no colour: the form's first, as a new screen has.
    EXPECT_EQ(opened.content.ansiColourCode, c.ripLines == 0 ? "32" : "33");
    const Screen::Content saved = ContentOf({"one", "two", "three"}, "33");
    const auto bytes = ScreenSave::NewBytes(opened, saved);
    for (Form form : Screen::Forms)
      EXPECT_EQ(bytes[static_cast<std::size_t>(form)], (c.earlier ? WholeScreen(form, first) : "") + WholeScreen(form, saved))
          << Extension(form);
  }
}

TEST(ScreenReader, OtherFilesThatDisagreeAreNamedAndTheBbsCounts) {
  const Screen::Content content = ContentOf({"the text"}, "35");
  ScreenReader::FileBytes files = FilesOf(ContentOf({"other text"}, "35"));
  files[0] = WholeScreen(Form::Bbs, content);
  files[2].reset();
  const ScreenReader::Opened opened = ScreenReader::Read("WELCOME5", files);
  ASSERT_EQ(opened.problem, "");
  EXPECT_EQ(opened.disagreeing, (std::vector<std::string>{"WELCOME5.CLR", "WELCOME5.RIP"}));
  EXPECT_EQ(Lines(opened.content), Lines(content));
  EXPECT_EQ(opened.content.ansiColourCode, "35");  // the colour its text was last set to
}

// A .CLR or .RIP that is not the .BBS's screen keeps its earlier screens
// all the same, even where the text of its newest holds the header's own
// lead-in bytes: the new screen replaces the newest whole.
TEST(ScreenReader, AFileThatDisagreesKeepsItsEarlierScreensWhatEverItsTextHolds) {
  const Screen::Content first = ContentOf({"first screen"}, "31");
  const Screen::Content bbsNewest = ContentOf({"the text"}, "31");
  const Screen::Content otherNewest = ContentOf({"smile \x02\x03 heart", "\x0C\x02\x03"}, "31");
  ScreenReader::FileBytes files;
  for (Form form : Screen::Forms)
    files[static_cast<std::size_t>(form)] =
        WholeScreen(form, first) + WholeScreen(form, form == Form::Bbs ? bbsNewest : otherNewest);
  const ScreenReader::Opened opened = ScreenReader::Read("WELCOME5", files);
  ASSERT_EQ(opened.problem, "");
  EXPECT_EQ(opened.disagreeing, (std::vector<std::string>{"WELCOME5.CLR", "WELCOME5.RIP"}));
  const Screen::Content edited = ContentOf({"edited"}, "31");
  const auto bytes = ScreenSave::NewBytes(opened, edited);
  for (Form form : Screen::Forms)
    EXPECT_EQ(bytes[static_cast<std::size_t>(form)], WholeScreen(form, first) + WholeScreen(form, edited))
        << Extension(form);
}

TEST(ScreenReader, AMissingScreenOpensEmptyAndAnEmptyBbsHasNone) {
  const ScreenReader::Opened missing = ScreenReader::Read("WELCOME5", {});
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.problem, "");
  EXPECT_TRUE(missing.content.lines.empty());
  ScreenReader::FileBytes empty;
  empty[0] = "";
  const ScreenReader::Opened opened = ScreenReader::Read("WELCOME5", empty);
  EXPECT_TRUE(opened.exists);
  EXPECT_EQ(opened.screens, 0);
  EXPECT_EQ(opened.problem, "");
}

// What --edit, --text and --list read is read as --show reads it: only a
// regular file (a named pipe would hold the program, a device never end)
// and none past the screen files' limit, refused by name before a byte is
// read, whatever mode asks.
struct Unreadable {
  const char* name;
  std::function<void()> make;  // makes WELCOME5.CLR
  std::string problem;
};

void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class AScreenFileThatIsNone : public ::testing::TestWithParam<Unreadable> {};

TEST_P(AScreenFileThatIsNone, IsRefusedUnread) {
  ScratchFolder folder;
  WriteBytes("WELCOME5.BBS", WholeScreen(Form::Bbs, ContentOf({"hello"})));
  GetParam().make();
  const ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  EXPECT_EQ(opened.problem, GetParam().problem);
  EXPECT_EQ(ScreenReader::ExitCodeFor(opened), ExitCode::Unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AScreenFileThatIsNone,
    ::testing::Values(Unreadable{"ANamedPipe", [] { ASSERT_EQ(::mkfifo("WELCOME5.CLR", 0600), 0); },
                                 "WELCOME5.CLR: not a plain file"},
                      Unreadable{"ADevice", [] { fs::create_symlink("/dev/zero", "WELCOME5.CLR"); },
                                 "WELCOME5.CLR: not a plain file"},
                      Unreadable{"AFilePastTheLimit",
                                 [] {
                                   WriteBytes("WELCOME5.CLR", "");
                                   ASSERT_EQ(::truncate("WELCOME5.CLR",
                                                        static_cast<off_t>(WholeFile::ScreenFileLimit + 1)), 0);
                                 },
                                 "WELCOME5.CLR: larger than 32 MiB, which no screen is"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenSave, WritesAllThreeOrLeavesAllAsTheyWere) {
  ScratchFolder folder;
  const Screen::Content old = ContentOf({"old"});
  for (Form form : Screen::Forms) WriteBytes("WELCOME5" + std::string(Extension(form)), WholeScreen(form, old));
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  ASSERT_EQ(opened.problem, "");
  const Screen::Content edited = ContentOf({"new"}, "31");

  // A .RIP that is a folder: nothing may change, nothing be left.
  fs::remove("WELCOME5.RIP");
  fs::create_directory("WELCOME5.RIP");
  EXPECT_EQ(ScreenSave::Save(opened, edited).problem,
            "WELCOME5.RIP was changed by another program since it was read");
  EXPECT_EQ(ScreenSave::Save(opened, edited, ScreenSave::Changes::WrittenOver).problem,
            "WELCOME5.RIP: not a plain file");
  EXPECT_EQ(ReadBytes("WELCOME5.BBS"), WholeScreen(Form::Bbs, old));
  EXPECT_EQ(ReadBytes("WELCOME5.CLR"), WholeScreen(Form::Clr, old));
  fs::remove("WELCOME5.RIP");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"WELCOME5.BBS", "WELCOME5.CLR"}));

  opened.present[2] = false;
  opened.stamps[2] = {};
  ASSERT_EQ(ScreenSave::Save(opened, edited).problem, "");
  for (Form form : Screen::Forms)
    EXPECT_EQ(ReadBytes("WELCOME5" + std::string(Extension(form))), WholeScreen(form, edited));
  EXPECT_TRUE(opened.disagreeing.empty());
  ScreenLock::Release();
}

// An edit saved again and again keeps the same few descriptors, and its
// lock: each save would otherwise keep one more open, and a long session
// would meet the process's limit and save no more.
TEST(ScreenSave, SavedManyTimesKeepsTheLockWithoutADescriptorEach) {
  ScratchFolder folder;
  const auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  for (Form form : Screen::Forms) WriteBytes("WELCOME5" + std::string(Extension(form)), WholeScreen(form, ContentOf({"old"})));
  ASSERT_EQ(ScreenLock::Hold("WELCOME5").outcome, ScreenLock::Outcome::Held);
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  ASSERT_EQ(opened.problem, "");
  ASSERT_EQ(ScreenSave::Save(opened, ContentOf({"save 0"})).problem, "");
  const auto before = openDescriptors();
  for (int i = 1; i <= 50; ++i) ASSERT_EQ(ScreenSave::Save(opened, ContentOf({"save " + std::to_string(i)})).problem, "");
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_FALSE(e2e::LockableByAnother(ScreenLock::FileName("WELCOME5")));
  ScreenLock::Release();
}

// A file another program changed, made or removed since the screen was
// read is not written over: the save says which and changes nothing; told
// to, it saves over them.
struct ChangedMeanwhile {
  const char* name;
  std::function<void()> change;
  const char* problem;
};

class AFileChangedMeanwhile : public ::testing::TestWithParam<ChangedMeanwhile> {};

TEST_P(AFileChangedMeanwhile, IsNotWrittenOverUnlessAsked) {
  ScratchFolder folder;
  const Screen::Content old = ContentOf({"old"});
  for (Form form : Screen::Forms) WriteBytes("WELCOME5" + std::string(Extension(form)), WholeScreen(form, old));
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  ASSERT_EQ(opened.problem, "");
  GetParam().change();
  std::map<std::string, std::string> changed;
  for (const auto& entry : fs::directory_iterator(".")) changed[entry.path().filename()] = ReadBytes(entry.path());
  const ScreenSave::Result refused = ScreenSave::Save(opened, ContentOf({"mine"}));
  EXPECT_TRUE(refused.changedElsewhere);
  EXPECT_EQ(refused.problem, GetParam().problem);
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(".")) after[entry.path().filename()] = ReadBytes(entry.path());
  EXPECT_EQ(after, changed);
  ASSERT_EQ(ScreenSave::Save(opened, ContentOf({"mine"}), ScreenSave::Changes::WrittenOver).problem, "");
  for (Form form : Screen::Forms)
    EXPECT_EQ(ReadBytes("WELCOME5" + std::string(Extension(form))), WholeScreen(form, ContentOf({"mine"})));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AFileChangedMeanwhile,
    ::testing::Values(
        ChangedMeanwhile{"AScreenAppended",
                         [] {
                           WriteBytes("WELCOME5.CLR", ReadBytes("WELCOME5.CLR") + WholeScreen(Form::Clr, ContentOf({"theirs"})));
                         },
                         "WELCOME5.CLR was changed by another program since it was read"},
        ChangedMeanwhile{"RewrittenInTheSameSize",
                         [] {
                           std::string bytes = ReadBytes("WELCOME5.BBS");
                           bytes[bytes.size() - 3] ^= 1;
                           WriteBytes("WELCOME5.BBS", bytes);
                         },
                         "WELCOME5.BBS was changed by another program since it was read"},
        ChangedMeanwhile{"TwoRemoved",
                         [] {
                           fs::remove("WELCOME5.CLR");
                           fs::remove("WELCOME5.RIP");
                         },
                         "WELCOME5.CLR, WELCOME5.RIP were changed by another program since they were read"}),
    [](const auto& info) { return std::string(info.param.name); });

// Touched, or copied over with the very same bytes, a file is still the
// one read.
TEST(ScreenSave, AFileTouchedButTheSameIsStillTheOneRead) {
  ScratchFolder folder;
  const Screen::Content old = ContentOf({"old"});
  for (Form form : Screen::Forms) WriteBytes("WELCOME5" + std::string(Extension(form)), WholeScreen(form, old));
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  ::chmod("WELCOME5.BBS", 0600);
  const std::string rip = ReadBytes("WELCOME5.RIP");
  fs::remove("WELCOME5.RIP");
  WriteBytes("WELCOME5.RIP", rip);
  EXPECT_EQ(ScreenSave::Save(opened, ContentOf({"mine"})).problem, "");
}

// A screen missing when read and made since (by a form run, or copied in
// lower case) is the .BBS that must not have appeared: it is not written
// over, and nothing is made beside it.
class AScreenMadeMeanwhile : public ::testing::TestWithParam<std::string> {};

TEST_P(AScreenMadeMeanwhile, IsNotWrittenOver) {
  const std::string& made = GetParam();
  ScratchFolder folder;
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  ASSERT_FALSE(opened.exists);
  WriteBytes(made, "made meanwhile");
  EXPECT_EQ(ScreenSave::Save(opened, ContentOf({"mine"})).problem, made + ": made by someone else meanwhile");
  EXPECT_EQ(ReadBytes(made), "made meanwhile");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{made});
  ScreenLock::Release();
}

INSTANTIATE_TEST_SUITE_P(UnderAnyCase, AScreenMadeMeanwhile, ::testing::Values("WELCOME5.BBS", "welcome5.bbs"),
                         [](const auto& info) { return info.index == 0 ? "ByAFormRun" : "CopiedInLowerCase"; });

// The board takes welcome5.bbs for WELCOME5.BBS: a save replaces each file
// under the name the folder spells it in when the save is made.
TEST(ScreenSave, ReplacesEachFileUnderItsOwnNameInAnyCase) {
  ScratchFolder folder;
  const std::array<std::string, 3> lower = {"welcome5.bbs", "Welcome5.Clr", "WELCOME5.rip"};
  const Screen::Content old = ContentOf({"old"});
  for (Form form : Screen::Forms) WriteBytes(lower[static_cast<std::size_t>(form)], WholeScreen(form, old));
  ScreenReader::Opened opened = ScreenReader::ReadFiles("WELCOME5");
  ASSERT_EQ(opened.problem, "");
  EXPECT_EQ(opened.names, lower);
  EXPECT_TRUE(opened.disagreeing.empty());
  const Screen::Content edited = ContentOf({"new"}, "31");
  ASSERT_EQ(ScreenSave::Save(opened, edited).problem, "");
  for (Form form : Screen::Forms)
    EXPECT_EQ(ReadBytes(lower[static_cast<std::size_t>(form)]), WholeScreen(form, edited));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"WELCOME5.rip", "Welcome5.Clr", "welcome5.bbs"}));
  ScreenLock::Release();

  // Copied in beside one of them since: which is the screen's the board
  // cannot tell, and nothing is written.
  WriteBytes("WELCOME5.CLR", "the copy beside it");
  EXPECT_EQ(ScreenSave::Save(opened, old).problem, "WELCOME5.CLR and Welcome5.Clr: names a DOS board takes for one file");
  for (Form form : Screen::Forms)
    EXPECT_EQ(ReadBytes(lower[static_cast<std::size_t>(form)]), WholeScreen(form, edited));
  EXPECT_EQ(ReadBytes("WELCOME5.CLR"), "the copy beside it");
  const ScreenReader::Opened refused = ScreenReader::ReadFiles("WELCOME5");
  EXPECT_EQ(refused.problem, "WELCOME5.CLR and Welcome5.Clr: names a DOS board takes for one file");
  EXPECT_EQ(ScreenReader::ExitCodeFor(refused), 5);
}

}  // namespace
