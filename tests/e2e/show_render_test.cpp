// --show and --render of files that are no screen, or hostile ones, and
// the pictures --render draws, read back from the PNG it writes.
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_palette.h"
#include "platform/pc_font.h"
#include "rip/rip_picture.h"
#include "screenfile/screen_texts.h"
#include "tests/support/colour_output.h"
#include "tests/support/expected_screen.h"
#include "tests/support/png_picture.h"
#include "tests/support/pty_session.h"
#include "tests/support/resource_limit.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

Expected::Screen OwnScreen() {
  Expected::Screen s;
  s.credit = std::string(CreditText);
  s.lines = {{Expected::Cells("Hello callers"), false, "36"}};
  return s;
}

struct Refused {
  const char* what;
  std::string name;     // as given on the command line
  std::string message;  // all of standard error
};

// Nothing that is no regular file of screen size is read: a device that
// never ends, a FIFO nobody writes, a file too large. Each is named (its
// control characters escaped), the next file is still shown, and the run
// ends at once with 66.
TEST(ShowAndRender, RefuseWhatIsNoScreenFileWithoutReadingIt) {
  ScratchDirectory work;
  ASSERT_EQ(::mkfifo((work / "FIFO.CLR").c_str(), 0600), 0);
  // Past the screen files' limit of 32 MiB by their size alone (sparse).
  WriteFileBytes(work / "BIG.CLR", "");
  ASSERT_EQ(::truncate((work / "BIG.CLR").c_str(), off_t{64} << 20), 0);
  const std::string hostile = "T\x1b]0;owned\x07.CLR";
  WriteFileBytes(work / hostile, "");
  ASSERT_EQ(::truncate((work / hostile).c_str(), (off_t{32} << 20) + 1), 0);
  WriteFileBytes(work / "OK.BBS", "\x02\x03" "fine\r\n");
  const std::vector<Refused> cases = {
      {"a device that never ends", "/dev/zero", "vantrel: /dev/zero: not a regular file\n"},
      {"a FIFO nobody writes", "FIFO.CLR", "vantrel: FIFO.CLR: not a regular file\n"},
      {"64 MiB", "BIG.CLR", "vantrel: BIG.CLR: larger than 32 MiB, which no screen is\n"},
      {"a name that would retitle the window", hostile,
       "vantrel: 'T'$'\\033'']0;owned'$'\\a''.CLR': larger than 32 MiB, which no screen is\n"},
  };
  DetachedOptions quick;
  quick.timeout = 5s;
  for (const char* option : {"--show", "--render"}) {
    for (const Refused& c : cases) {
      const auto started = std::chrono::steady_clock::now();
      const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, option, c.name, "OK.BBS"}, work.Path(), quick);
      ASSERT_TRUE(run.status.has_value()) << option << " " << c.what << ": still running";
      EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << option << " " << c.what;
      EXPECT_EQ(run.status->Describe(), "exit code 66") << option << " " << c.what;
      EXPECT_EQ(run.standardError, c.message) << option << " " << c.what;
      if (std::string(option) == "--show") {
        EXPECT_EQ(run.standardOutput, "fine\n") << c.what;
      }
    }
  }
  EXPECT_TRUE(std::filesystem::exists(work / "OK.BBS.png"));
}

// A file that turns autowrap off, wipes the scrollback, asks for the cursor
// position and writes the clipboard: none of it reaches the terminal, and
// the terminal's autowrap still works after it.
TEST(ShowAndRender, ShowPassesNoSequenceOfTheFile) {
  ScratchDirectory work;
  WriteFileBytes(work / "HOSTILE.CLR",
                 "A\x1b[?7l\x1b[3J\x1b[6n\x1b]52;c;b3duZWQ=\x07\x1b[?1049h\x1b[31mB\r\n");
  const DetachedRun piped = RunWithoutTerminal({VANTREL_BINARY, "--show", "HOSTILE.CLR"}, work.Path());
  ASSERT_TRUE(piped.status.has_value());
  EXPECT_EQ(piped.status->Describe(), "exit code 0");
  EXPECT_TRUE(OnlyColours(piped.standardOutput)) << piped.standardOutput;
  EXPECT_EQ(piped.standardOutput, "A\xE2\x86\x90]52;c;b3duZWQ=\xE2\x80\xA2\x1b[0;31;40mB\x1b[0m\n");

  PtySession::Options start;
  start.argv = {"/bin/sh", "-c", "\"$0\" --show HOSTILE.CLR; printf '%090d' 0", VANTREL_BINARY};
  start.workingDirectory = work.Path();
  PtySession s(start);
  ASSERT_TRUE(s.WaitForExit().has_value()) << s.Dump();
  EXPECT_TRUE(OnlyColours(s.RawOutput().substr(0, s.RawOutput().find("000"))));
  EXPECT_EQ(s.TextAt(1, 2, 80), std::string(80, '0')) << "autowrap is off\n" << s.Dump();
  EXPECT_EQ(s.TextAt(1, 3, 10), "0000000000") << s.Dump();
}

// The pixels of one character cell against the VGA font's glyph: lit ones
// in the text colour, the others in the background.
::testing::AssertionResult CellDrawn(const PngPicture& p, int column, int row, unsigned char byte, int fg, int bg) {
  const PcFont::Font font = PcFont::Vga();
  int lit = 0;
  for (int y = 0; y < font.height; ++y) {
    for (int x = 0; x < font.width; ++x) {
      const bool on = font.Lit(byte, x, y);
      lit += on;
      const Rgb want = DosPalette::Colours[static_cast<std::size_t>(on ? fg : bg)];
      const Rgb got = p.At((column - 1) * font.width + x, (row - 1) * font.height + y);
      if (got != want)
        return ::testing::AssertionFailure() << "column " << column << " row " << row << " pixel " << x << "," << y
                                             << ": " << got << ", want " << want;
    }
  }
  if (byte != ' ' && lit == 0) return ::testing::AssertionFailure() << "the font has no glyph for " << int(byte);
  return ::testing::AssertionSuccess();
}

struct GlyphCase {
  const char* what;
  int column, row;
  unsigned char byte;
  int foreground, background;
};

TEST(ShowAndRender, RenderDrawsTextScreensInTheVgaFontAndColours) {
  ScratchDirectory work;
  const Expected::Screen screen = OwnScreen();
  WriteFileBytes(work / "WELCOME2.BBS", Expected::File(Expected::Forms[0], screen));
  WriteFileBytes(work / "WELCOME2.CLR", Expected::File(Expected::Forms[1], screen));
  const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, "--render", "WELCOME2.BBS", "WELCOME2.CLR"}, work.Path());
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->Describe(), "exit code 0") << run.standardError;
  EXPECT_EQ(run.standardError, "");

  const PngPicture bbs = ReadPng(work / "WELCOME2.BBS.png");
  ASSERT_EQ(bbs.problem, "");
  EXPECT_EQ(bbs.width, 640);
  EXPECT_EQ(bbs.height, 9 * 16);
  EXPECT_EQ(bbs.All(), (Colours{DosPalette::Colours[0], DosPalette::Colours[7]}));
  const GlyphCase plain[] = {
      {"the lead-in is not drawn: blank", 1, 1, ' ', 7, 0},
      {"the first box's corner", 3, 1, 0xDA, 7, 0},
      {"the typed text", 8, 6, 'H', 7, 0},
      {"the shadow block", 75, 6, 0xDB, 7, 0},
      {"the closing byte is not drawn", 80, 9, ' ', 7, 0},
  };
  for (const GlyphCase& c : plain) EXPECT_TRUE(CellDrawn(bbs, c.column, c.row, c.byte, c.foreground, c.background)) << c.what;

  const PngPicture clr = ReadPng(work / "WELCOME2.CLR.png");
  ASSERT_EQ(clr.problem, "");
  EXPECT_EQ(clr.width, 640);
  EXPECT_EQ(clr.height, 9 * 16);
  const GlyphCase colour[] = {
      {"the frame's corner, bold magenta on magenta", 1, 2, 0xDA, 13, 5},
      {"the first box's corner, bold blue on blue", 3, 1, 0xDA, 9, 1},
      {"the BBS name, bold yellow on blue", 14, 2, 'T', 14, 1},
      {"a box's shadow, black on magenta", 35, 3, 0xDB, 0, 5},
      {"the typed text, bold cyan on blue", 8, 6, 'H', 11, 1},
      {"the credit, light grey on magenta", 19, 9, 'V', 7, 5},
  };
  for (const GlyphCase& c : colour)
    EXPECT_TRUE(CellDrawn(clr, c.column, c.row, c.byte, c.foreground, c.background)) << c.what;
}

TEST(ShowAndRender, RenderWritesWhereToldAndSaysWhatItCannot) {
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.CLR", Expected::File(Expected::Forms[1], OwnScreen()));
  WriteFileBytes(work / "notes.txt", "plain words\r\n");

  // -o - : the PNG on standard output, the same picture as the file's.
  const DetachedRun out = RunWithoutTerminal({VANTREL_BINARY, "--render", "WELCOME2.CLR", "-o", "-"}, work.Path());
  ASSERT_TRUE(out.status.has_value());
  EXPECT_EQ(out.status->Describe(), "exit code 0") << out.standardError;
  const PngPicture piped = ReadPngBytes(out.standardOutput);
  EXPECT_EQ(piped.problem, "");
  EXPECT_EQ(piped.width, 640);
  EXPECT_EQ(piped.height, 9 * 16);
  EXPECT_FALSE(std::filesystem::exists(work / "WELCOME2.CLR.png"));

  const DetachedRun named = RunWithoutTerminal({VANTREL_BINARY, "--render", "WELCOME2.CLR", "-o", "web.png"}, work.Path());
  ASSERT_TRUE(named.status.has_value());
  EXPECT_EQ(named.status->Describe(), "exit code 0");
  EXPECT_EQ(ReadPng(work / "web.png").rgb, piped.rgb);

  // A file named as no screen is drawn as text, and said so.
  const DetachedRun text = RunWithoutTerminal({VANTREL_BINARY, "--render", "notes.txt"}, work.Path());
  ASSERT_TRUE(text.status.has_value());
  EXPECT_EQ(text.status->Describe(), "exit code 0");
  EXPECT_EQ(text.standardError, "vantrel: notes.txt: not named .BBS, .CLR or .RIP; drawn as a text screen\n");
  EXPECT_EQ(ReadPng(work / "notes.txt.png").height, 16);

  // A picture that cannot be written: 73, and nothing left behind.
  const DetachedRun nowhere =
      RunWithoutTerminal({VANTREL_BINARY, "--render", "WELCOME2.CLR", "-o", "missing/x.png"}, work.Path());
  ASSERT_TRUE(nowhere.status.has_value());
  EXPECT_EQ(nowhere.status->Describe(), "exit code 73");
  EXPECT_EQ(nowhere.standardError, "vantrel: missing/x.png: cannot make its new version: No such file or directory\n");
  // A device that takes nothing says the system's reason, for a small
  // picture, whose last flush fails, and for one larger than the output
  // buffer (crossing lines of every colour), a write on the way failing.
  ScratchDirectory lines;
  std::string crossing = "!";
  for (int i = 0; i < 300; ++i) {
    auto two = [](int n) { return std::string{"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n / 36 % 36],
                                              "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]}; };
    crossing += "|c" + two(1 + i % 15) + "|L" + two(i * 7 % 640) + two(i * 13 % 350) + two(i * 29 % 640) +
                two(i * 31 % 350);
  }
  WriteFileBytes(lines / "LINES.RIP", crossing + "\r\n");
  for (const auto& [folder, screen] : {std::pair{work.Path(), "WELCOME2.CLR"}, std::pair{lines.Path(), "LINES.RIP"}}) {
    const DetachedRun full = RunWithoutTerminal({VANTREL_BINARY, "--render", screen, "-o", "/dev/full"}, folder);
    ASSERT_TRUE(full.status.has_value());
    EXPECT_EQ(full.status->Describe(), "exit code 73") << screen;
    EXPECT_EQ(full.standardError, "vantrel: /dev/full: No space left on device\n") << screen;
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device is never removed";
  const DetachedRun itself =
      RunWithoutTerminal({VANTREL_BINARY, "--render", "WELCOME2.CLR", "-o", "./WELCOME2.CLR"}, work.Path());
  ASSERT_TRUE(itself.status.has_value());
  EXPECT_EQ(itself.status->Describe(), "exit code 73");
  EXPECT_EQ(itself.standardError, "vantrel: ./WELCOME2.CLR: is the screen file itself\n");
  EXPECT_EQ(ReadFileBytes(work / "WELCOME2.CLR"), Expected::File(Expected::Forms[1], OwnScreen()));
  EXPECT_EQ(work.Entries(), (std::vector<std::string>{"WELCOME2.CLR", "notes.txt", "notes.txt.png", "web.png"}))
      << "no picture left half-written";

  // A screen's NAME stands for each of its files, and one picture cannot
  // hold them all: -o with such a NAME is refused before anything is drawn.
  ScratchDirectory board;
  for (const Expected::Form& form : Expected::Forms)
    WriteFileBytes(board / (std::string("WELCOME2") + form.extension), Expected::File(form, OwnScreen()));
  const DetachedRun many = RunWithoutTerminal({VANTREL_BINARY, "--render", "2", "-o", "one.png"}, board.Path());
  ASSERT_TRUE(many.status.has_value());
  EXPECT_EQ(many.status->Describe(), "exit code 64");
  EXPECT_EQ(many.standardError,
            "vantrel: -o names the picture of one FILE; '2' stands for 3 files\nTry 'vantrel --help'.\n");
  EXPECT_EQ(board.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.CLR", "WELCOME2.RIP"}));
  const DetachedRun each = RunWithoutTerminal({VANTREL_BINARY, "--render", "2"}, board.Path());
  ASSERT_TRUE(each.status.has_value());
  EXPECT_EQ(each.status->Describe(), "exit code 0") << each.standardError;
  EXPECT_EQ(board.Entries(), (std::vector<std::string>{"WELCOME2.BBS", "WELCOME2.BBS.png", "WELCOME2.CLR",
                                                        "WELCOME2.CLR.png", "WELCOME2.RIP", "WELCOME2.RIP.png"}));
}

// -o names a file that is replaced whole, as the editor replaces a screen,
// on the rights of the user who runs it: a read-only picture is refused,
// a link leads to the picture that is replaced, a terminal gets no PNG, and
// a file-size limit below the picture is an ordinary failure with the old
// picture kept and nothing left beside it. Root may write anything, so a
// root run renders as nobody.
TEST(ShowAndRender, RenderReplacesTheNamedPictureWholeOrRefusesIt) {
  constexpr uid_t Nobody = 65534;
  std::vector<std::string> argv;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "root without setpriv: nothing is read-only";
    argv = {"setpriv", "--reuid=" + std::to_string(Nobody), "--regid=" + std::to_string(Nobody), "--clear-groups"};
  }
  argv.insert(argv.end(), {VANTREL_BINARY, "--render", "WELCOME2.CLR", "-o"});
  ScratchDirectory work;
  ASSERT_EQ(::mkdir((work / "pictures").c_str(), 0755), 0);
  WriteFileBytes(work / "WELCOME2.CLR", Expected::File(Expected::Forms[1], OwnScreen()));
  const std::string old = "an older picture";
  WriteFileBytes(work / "readonly.png", old);
  WriteFileBytes(work / "big.png", old);
  WriteFileBytes(work / "pictures/real.png", old);
  ASSERT_EQ(::symlink("pictures/real.png", (work / "linked.png").c_str()), 0);
  ASSERT_EQ(::chmod((work / "readonly.png").c_str(), 0444), 0);
  if (::geteuid() == 0) {
    for (const char* entry : {".", "pictures", "pictures/real.png", "linked.png", "readonly.png", "big.png", "WELCOME2.CLR"})
      ASSERT_EQ(::lchown((work / entry).c_str(), Nobody, Nobody), 0) << entry;
  }
  const auto render = [&](const std::string& output) {
    std::vector<std::string> run = argv;
    run.push_back(output);
    return RunWithoutTerminal(run, work.Path());
  };
  const std::vector<std::string> entries = work.Entries();

  const DetachedRun readOnly = render("readonly.png");
  ASSERT_TRUE(readOnly.status.has_value());
  EXPECT_EQ(readOnly.status->Describe(), "exit code 73");
  EXPECT_EQ(readOnly.standardError, "vantrel: readonly.png: cannot be written: Permission denied\n");
  EXPECT_EQ(ReadFileBytes(work / "readonly.png"), old);

  const DetachedRun linked = render("linked.png");
  ASSERT_TRUE(linked.status.has_value());
  EXPECT_EQ(linked.status->Describe(), "exit code 0") << linked.standardError;
  struct stat link {};
  ASSERT_EQ(::lstat((work / "linked.png").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays";
  EXPECT_EQ(ReadPng(work / "pictures/real.png").width, 640) << "the file it leads to is the picture";

  PtyPair terminal;
  char name[64] = {};
  ASSERT_EQ(::ttyname_r(terminal.Terminal(), name, sizeof name), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(name, Nobody, Nobody), 0);
  }
  const DetachedRun toTerminal = render(name);
  ASSERT_TRUE(toTerminal.status.has_value());
  EXPECT_EQ(toTerminal.status->Describe(), "exit code 73");
  EXPECT_EQ(toTerminal.standardError,
            "vantrel: " + std::string(name) + ": a picture is not written to a terminal; name a file with -o\n");
  int waiting = -1;
  ASSERT_EQ(::ioctl(terminal.Master(), FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0) << "no byte of the PNG reached the terminal";

  {
    const ResourceLimit limit(RLIMIT_FSIZE, 200);
    const DetachedRun big = render("big.png");
    ASSERT_TRUE(big.status.has_value());
    EXPECT_EQ(big.status->Describe(), "exit code 73");
    EXPECT_EQ(big.standardError, "vantrel: big.png: cannot write: File too large\n");
  }
  EXPECT_EQ(ReadFileBytes(work / "big.png"), old);
  EXPECT_EQ(work.Entries(), entries) << "no new version left beside a picture";
}

// The .RIP: a 640 × 350 picture from the RIPscrip drawing, whatever it
// could draw; what it could not is named with the file's name.
TEST(ShowAndRender, RipIsDrawnAsTheEgaScreen) {
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.RIP", Expected::File(Expected::Forms[2], OwnScreen()));
  const DetachedRun run = RunWithoutTerminal({VANTREL_BINARY, "--render", "WELCOME2.RIP"}, work.Path());
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(run.status->Describe(), "exit code 0");
  EXPECT_EQ(run.standardError, "") << "the program's own .RIP holds nothing the drawing leaves out";
  const PngPicture picture = ReadPng(work / "WELCOME2.RIP.png");
  EXPECT_EQ(picture.problem, "");
  ASSERT_EQ(picture.width, Rip::Width);
  ASSERT_EQ(picture.height, Rip::Height);
  // The PNG is the drawing itself, every pixel in the colour its palette
  // entry shows.
  const Rip::Picture drawn = Rip::Draw(Expected::File(Expected::Forms[2], OwnScreen()));
  int differing = 0;
  for (int y = 0; y < Rip::Height; ++y)
    for (int x = 0; x < Rip::Width; ++x) {
      const Rip::Rgb want = drawn.palette[drawn.At(x, y)];
      const Rgb got = picture.At(x, y);
      differing += got.red != want.red || got.green != want.green || got.blue != want.blue;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(picture.All().size(), 4u) << "the panel, its bevel, the text area and the texts";

}

// What the program's own .RIP says, as text.
std::vector<std::string> OwnTexts() {
  const Expected::Screen screen = OwnScreen();
  return {"This BBS", "Your SysOp", screen.date, "Hello callers", std::string(CreditText)};
}

// On a pipe, and on a terminal that has neither sixels nor the kitty
// protocol: character cells, colours only, that hold the picture's texts.
TEST(ShowAndRender, ShowKeepsTheRipsTextsInCells) {
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.RIP", Expected::File(Expected::Forms[2], OwnScreen()));
  const DetachedRun piped = RunWithoutTerminal({VANTREL_BINARY, "--show", "WELCOME2.RIP"}, work.Path());
  ASSERT_TRUE(piped.status.has_value());
  EXPECT_EQ(piped.status->Describe(), "exit code 0");
  EXPECT_EQ(piped.standardError, "");
  EXPECT_TRUE(OnlyColours(piped.standardOutput));
  EXPECT_EQ(std::count(piped.standardOutput.begin(), piped.standardOutput.end(), '\n'), 22);
  const std::string plain = WithoutColours(piped.standardOutput);
  for (const std::string& text : OwnTexts()) EXPECT_NE(plain.find(text), std::string::npos) << text << "\n" << plain;

  // All fifteen lines of a full screen, each in a row of its own, though
  // two of them stand in each of the picture's 22 rows.
  Expected::Screen full = OwnScreen();
  full.lines.clear();
  for (int n = 1; n <= 15; ++n)
    full.lines.push_back({Expected::Cells("Line " + std::to_string(n) + " of the full screen"), false, "33"});
  WriteFileBytes(work / "FULL.RIP", Expected::File(Expected::Forms[2], full));
  const DetachedRun fifteen = RunWithoutTerminal({VANTREL_BINARY, "--show", "FULL.RIP"}, work.Path());
  ASSERT_TRUE(fifteen.status.has_value());
  const std::string lines = WithoutColours(fifteen.standardOutput);
  for (int n = 1; n <= 15; ++n)
    EXPECT_NE(lines.find("Line " + std::to_string(n) + " of the full screen"), std::string::npos) << n << "\n" << lines;
  EXPECT_NE(lines.find("This BBS"), std::string::npos) << lines;
  EXPECT_NE(lines.find(std::string(CreditText)), std::string::npos) << lines;

  // In a terminal whose answers come 300 ms late over a slow link: read
  // by the program, none left for the shell.
  PtySession::Options start;
  start.argv = {VANTREL_BINARY, "--show", "WELCOME2.RIP"};
  start.workingDirectory = work.Path();
  start.linkDelay = 300ms;
  start.holdTerminal = true;
  PtySession s(start);
  const auto status = s.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << s.Dump();
  EXPECT_EQ(status->Describe(), "exit code 0");
  for (const std::string& text : OwnTexts()) EXPECT_TRUE(s.ScreenContains(text)) << text << "\n" << s.Dump();
  EXPECT_FALSE(s.ScreenContains("Gi=31")) << "the question left on the screen\n" << s.Dump();
  EXPECT_TRUE(s.WaitFor([&] { return s.LinkIdle(); }, 2s));
  EXPECT_EQ(s.PendingInput(), 0) << "an answer left for the shell";
  EXPECT_TRUE(s.ModesAsOpened());
}

// In tmux, which answers for the terminal and shows no pictures: cells
// with the texts, and its status line still naming the pane as before (it
// takes an APC string, the kitty query, for the pane's title).
TEST(ShowAndRender, ShowKeepsTheRipsTextsInTmux) {
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.RIP", Expected::File(Expected::Forms[2], OwnScreen()));
  PtySession::Options start;
  start.argv = {"tmux", "-L", "show", "-f", "/dev/null", "new-session", "-x", "80", "-y", "24",
                "\"$VANTREL\" --show WELCOME2.RIP; sleep 1"};
  start.env = {{"TMUX_TMPDIR", work.Path()}, {"VANTREL", VANTREL_BINARY}};
  start.workingDirectory = work.Path();
  start.rows = 24;
  PtySession s(start);
  EXPECT_TRUE(s.WaitFor([&] { return s.ScreenContains(std::string(CreditText)); }, 10s)) << s.Dump();
  for (const std::string& text : OwnTexts()) EXPECT_TRUE(s.ScreenContains(text)) << text << "\n" << s.Dump();
  EXPECT_FALSE(s.ScreenContains("63;")) << s.Dump();
  EXPECT_FALSE(s.ScreenContains("a=q")) << "the kitty query made the pane's title\n" << s.Dump();
  EXPECT_TRUE(s.WaitForExit(10s).has_value()) << s.Dump();
}

// Run in the background of a shell with job control, --show asks the
// terminal nothing (its answers would reach the shell, and changing its
// modes would stop the program) and draws cells.
TEST(ShowAndRender, ShowInTheBackgroundAsksNothing) {
  ScratchDirectory work;
  WriteFileBytes(work / "WELCOME2.RIP", Expected::File(Expected::Forms[2], OwnScreen()));
  PtySession::Options start;
  start.argv = {"/bin/bash", "-c", "set -m; \"$0\" --show WELCOME2.RIP & wait $!; echo \"ended $?\"", VANTREL_BINARY};
  start.workingDirectory = work.Path();
  PtySession s(start);
  ASSERT_TRUE(s.WaitForExit(5s).has_value()) << s.Dump();
  EXPECT_TRUE(s.ScreenContains("ended 0")) << s.Dump();
  EXPECT_EQ(s.RawOutput().find("\x1b[c"), std::string::npos) << "the device attributes asked";
  EXPECT_EQ(s.RawOutput().find("\x1b_G"), std::string::npos) << "the kitty graphics query asked";
  EXPECT_TRUE(s.ScreenContains("Hello callers")) << s.Dump();
}

}  // namespace
}  // namespace e2e
