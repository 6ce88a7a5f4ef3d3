// The screen writer: what its bytes draw on a terminal, and how few they are.
//
// The bytes go through a real terminal emulator (libvterm), which reports
// everything it does not know: a sequence or a control byte of no use to
// it, invalid UTF-8, and a write that would scroll the screen.
#include "platform/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/screen_painter.h"
#include "platform/codepage.h"
#include "platform/headless_console.h"
#include "platform/terminal_capabilities.h"
#include "tests/support/emulator.h"

namespace {

using Console::Cell;
using Console::Screen;
using ScreenWriter::Capabilities;
using ScreenWriter::Writer;

// ---------------------------------------------------------------------------
// The test's terminal: libvterm, every cell filled at first with a glyph
// the writer never sends, so that a cell it should have drawn and did not
// stands out.

constexpr char32_t NotDrawn = U'\u2573';

struct Vt : e2e::Emulator {
  Vt(int width, int height) : Emulator(Options{width, height, false, NotDrawn}) {}
};

// ---------------------------------------------------------------------------
// Terminals, as their terminfo entries describe them.

// A terminal type's own entry, loaded as the program loads its terminal's.
Capabilities Entry(const char* type) {
  std::optional<Capabilities> caps = TerminalCapabilities::OfType(type);
  if (!caps) {
    ADD_FAILURE() << "terminfo has no entry for " << type;
    return TerminalCapabilities::XtermLike();
  }
  return *caps;
}

Capabilities Xterm256() { return Entry("xterm-256color"); }
Capabilities Linux() { return Entry("linux"); }
// tmux and screen: no bce, no ech, no way to turn auto-margins off.
Capabilities Tmux256() { return Entry("tmux-256color"); }

// Auto-margins that cannot be turned off and that wrap at once.
Capabilities EagerWrap() {
  Capabilities caps = Linux();
  caps.wrapPending = false;
  caps.marginsOff.clear();
  caps.marginsOn.clear();
  return caps;
}

// Colour strings that are not plain SGR (here each carries a harmless mode
// change as well) must go out one by one.
Capabilities SeparateStrings() {
  Capabilities caps = Linux();
  caps.foreground = "\x1b[3%p1%dm\x1b[?25h";
  caps.background = "\x1b[4%p1%dm\x1b[?25h";
  return caps;
}

// ---------------------------------------------------------------------------
// What the terminal should show, built from the colour rules.

constexpr int AnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS order → ANSI order

bool Blank(const Cell& cell) { return cell.glyph == ' ' || cell.glyph == '\0'; }

e2e::CellLook Expected(const Cell& cell, int colours) {
  e2e::CellLook want;
  const bool bright = cell.colour >= 8;
  if (colours >= 8) {
    want.foreground = colours >= 16 ? AnsiOf[cell.colour & 7] + (bright ? 8 : 0) : AnsiOf[cell.colour & 7];
    want.background = AnsiOf[cell.background];
    want.bold = bright && colours < 16;
  } else {
    want.bold = bright;  // without colours only brightness shows
  }
  want.blink = cell.blink;
  return want;
}

std::string Describe(char32_t glyph, const e2e::CellLook& look) {
  std::ostringstream out;
  out << "U+" << std::hex << static_cast<unsigned>(glyph) << std::dec << " " << look.foreground << "/"
      << look.background << (look.bold ? " bold" : "") << (look.blink ? " blink" : "");
  return out.str();
}

// Compares the picture; cells listed in `skip` are left out.
void ExpectShows(const Vt& vt, const Screen& screen, int colours, const std::set<std::pair<int, int>>& skip = {}) {
  const std::vector<std::string> faults = vt.Faults();
  ASSERT_TRUE(faults.empty()) << faults.front();
  int wrong = 0;
  for (int r = 1; r <= Console::Rows; ++r) {
    for (int c = 1; c <= Console::Columns; ++c) {
      if (skip.count({c, r}) != 0) continue;
      const Cell& cell = screen.At(c, r);
      const e2e::CellLook want = Expected(cell, colours);
      const char32_t glyph = Codepage::ToUnicode(static_cast<unsigned char>(cell.glyph));
      const char32_t shown = vt.GlyphAt(c, r);
      const e2e::CellLook got = vt.LookAt(c, r);
      const bool same = Blank(cell) ? shown == U' ' && got.background == want.background
                                    : shown == glyph && got == want;
      if (!same && ++wrong <= 5) {
        ADD_FAILURE() << "cell " << c << "," << r << ": shows " << Describe(shown, got) << ", model has byte "
                      << int{static_cast<unsigned char>(cell.glyph)} << " " << int{cell.colour} << "/"
                      << int{cell.background} << (cell.blink ? " blink" : "");
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(vt.CursorColumn(), screen.column);
  EXPECT_EQ(vt.CursorRow(), screen.row);
}

// colour 16 and above blinks, as SetTextColour has it.
Screen Filled(char glyph, int colour, int background) {
  Screen s;
  const Cell cell{glyph, static_cast<std::uint8_t>(colour % 16), static_cast<std::uint8_t>(background), colour >= 16};
  for (auto& row : s.cells) row.fill(cell);
  return s;
}

void Put(Screen& s, int column, int row, std::string_view text, int colour, int background, bool blink = false) {
  for (char ch : text) {
    s.At(column++, row) = Cell{ch, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(background), blink};
  }
}

// A random picture of runs: the glyphs of all 256 bytes, blanks, every
// colour, some blinking.
void Scribble(Screen& s, std::mt19937& random, int runs) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < runs; ++i) {
    const int row = 1 + pick(Console::Rows), column = 1 + pick(Console::Columns);
    const int length = 1 + pick(pick(4) == 0 ? 80 : 6);
    const bool blank = pick(3) == 0;
    const int colour = pick(16), background = pick(8);
    const bool blink = pick(8) == 0;
    for (int c = column; c < column + length && c <= Console::Columns; ++c) {
      const char glyph = blank ? (pick(2) ? ' ' : '\0') : static_cast<char>(pick(256));
      s.At(c, row) = Cell{glyph, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(background), blink};
    }
  }
  s.column = 1 + pick(Console::Columns);
  s.row = 1 + pick(Console::Rows);
}

struct Terminal {
  const char* name;
  Capabilities (*caps)();
  int width, height;
  friend void PrintTo(const Terminal& t, std::ostream* os) { *os << t.name; }
};

class Mirror : public ::testing::TestWithParam<Terminal> {};

// Frame after frame of random changes, the terminal always shows the model.
TEST_P(Mirror, TheTerminalShowsTheModelAfterEveryFrame) {
  const Terminal& t = GetParam();
  const Capabilities caps = t.caps();
  Writer writer(caps);
  Vt vt(t.width, t.height);
  vt.Feed(writer.Begin());
  // A terminal whose auto-margins wrap at once cannot take the bottom right
  // cell without scrolling: the writer leaves it out.
  std::set<std::pair<int, int>> skip;
  if (caps.marginsOff.empty() && !caps.wrapPending) skip.insert({Console::Columns, Console::Rows});

  std::mt19937 random(20240601);
  Screen screen = Filled('\xB1', 7, 1);
  for (int frame = 0; frame < 40; ++frame) {
    Scribble(screen, random, frame == 0 ? 300 : 1 + frame % 7);
    vt.Feed(writer.Frame(screen));
    ExpectShows(vt, screen, caps.colours, skip);
    if (HasFailure()) {
      ADD_FAILURE() << "frame " << frame;
      return;
    }
  }
  // Nothing of the picture right of column 80 or below row 25.
  for (int r = 1; r <= t.height; ++r) {
    for (int c = 1; c <= t.width; ++c) {
      if (c > Console::Columns || r > Console::Rows) {
        EXPECT_EQ(vt.GlyphAt(c, r), U' ') << c << "," << r;
        EXPECT_EQ(vt.LookAt(c, r).background, -1) << c << "," << r;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Mirror,
                         ::testing::Values(Terminal{"Xterm256", Xterm256, 80, 25},
                                           Terminal{"Linux", Linux, 80, 25},
                                           Terminal{"Tmux256", Tmux256, 80, 25},
                                           Terminal{"EagerWrap", EagerWrap, 80, 25},
                                           Terminal{"SeparateStrings", SeparateStrings, 80, 25},
                                           Terminal{"LargerXterm", Xterm256, 100, 30},
                                           Terminal{"LargerTmux", Tmux256, 81, 26},
                                           Terminal{"Screen256", [] { return Entry("screen-256color"); }, 80, 25},
                                           Terminal{"Rxvt256", [] { return Entry("rxvt-unicode-256color"); }, 80, 25},
                                           Terminal{"Vt220", [] { return Entry("vt220"); }, 80, 25},
                                           Terminal{"Putty256", [] { return Entry("putty-256color"); }, 80, 25},
                                           Terminal{"Xterm8", [] { return Entry("xterm"); }, 80, 25},
                                           Terminal{"Unknown", TerminalCapabilities::XtermLike, 80, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Only what changed.

std::vector<std::string> SgrParams(const std::string& bytes) {
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

std::multiset<std::string> Split(const std::string& params) {
  std::multiset<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = params.find(';', start);
    parts.insert(params.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

TEST(ScreenWriter, AnUnchangedFrameSendsNothingAndAMovedCursorOnlyTheMove) {
  Writer writer(Xterm256());
  Screen screen = Filled('x', 7, 0);
  screen.column = 10;
  screen.row = 5;
  writer.Frame(screen);
  EXPECT_EQ(writer.Frame(screen), "");
  screen.column = 1;
  screen.row = 6;
  EXPECT_EQ(writer.Frame(screen), "\r\n");  // CR LF beats ESC [ 6 ; 1 H
  screen.column = 40;
  screen.row = 20;
  EXPECT_EQ(writer.Frame(screen), "\x1b[20;40H");
}

// The line editor's echo: the cursor already stands on the cell and the
// colours are in force, so a typed key costs its glyph.
TEST(ScreenWriter, AnEchoedKeyCostsItsGlyph) {
  Writer writer(Xterm256());
  Screen screen = Filled(' ', 7, 1);
  Put(screen, 7, 6, "Hell", 14, 1);
  screen.column = 11;
  screen.row = 6;
  writer.Frame(screen);

  Put(screen, 11, 6, "o", 14, 1);
  screen.column = 12;
  const std::string first = writer.Frame(screen);
  EXPECT_LE(first.size(), 1 + std::string("\x1b[93;44m").size());
  EXPECT_EQ(first.back(), 'o');

  Put(screen, 12, 6, "\xB1", 14, 1);
  screen.column = 13;
  EXPECT_EQ(writer.Frame(screen), "▒");
}

TEST(ScreenWriter, OneSgrWhereTheColoursChangeAndNoneWhereTheyDoNot) {
  Writer writer(Xterm256());
  Screen screen = Filled(' ', 7, 0);
  writer.Frame(screen);
  Put(screen, 5, 3, "aaaaaaaaaa", 14, 1);
  Put(screen, 15, 3, "bbbbbbbbbb", 14, 1);
  Put(screen, 25, 3, "ccccc", 12, 1);
  screen.column = 30;
  screen.row = 3;
  const std::string bytes = writer.Frame(screen);
  EXPECT_EQ(SgrParams(bytes), (std::vector<std::string>{"93;44", "91"}));
  EXPECT_EQ(bytes, "\x1b[3;5H\x1b[93;44maaaaaaaaaabbbbbbbbbb\x1b[91mccccc");
}

struct ColourCase {
  const char* name;
  int colours;
  int baseColour;  // the whole screen is 'x' in this on black first
  int colour, background;
  bool blink;
  const char* params;  // of the one SGR that changes the cell, in any order
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
};

class ColourMapping : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourMapping, DosColoursInTheTerminalsOrder) {
  const ColourCase& c = GetParam();
  Writer writer(c.colours >= 16 ? Xterm256() : Linux());
  Screen screen = Filled('x', c.baseColour, 0);
  writer.Frame(screen);
  Put(screen, 40, 12, "y", c.colour, c.background, c.blink);
  const std::vector<std::string> sgr = SgrParams(writer.Frame(screen));
  ASSERT_EQ(sgr.size(), 1u);
  EXPECT_EQ(Split(sgr[0]), Split(c.params));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourMapping,
    ::testing::Values(ColourCase{"Blue", 256, 7, 1, 0, false, "34"}, ColourCase{"Green", 256, 7, 2, 0, false, "32"},
                      ColourCase{"Cyan", 256, 7, 3, 0, false, "36"}, ColourCase{"Red", 256, 7, 4, 0, false, "31"},
                      ColourCase{"Magenta", 256, 7, 5, 0, false, "35"}, ColourCase{"Brown", 256, 7, 6, 0, false, "33"},
                      ColourCase{"BlackOnGrey", 256, 7, 0, 7, false, "30;47"},
                      ColourCase{"DarkGrey16", 256, 7, 8, 0, false, "90"},
                      ColourCase{"LightRedOnBrown16", 256, 7, 12, 6, false, "91;43"},
                      ColourCase{"WhiteOnBlue16", 256, 7, 15, 1, false, "97;44"},
                      ColourCase{"BlinkingMagenta", 256, 7, 5, 0, true, "5;35"},
                      ColourCase{"DarkGrey8IsBoldBlack", 8, 7, 8, 0, false, "1;30"},
                      ColourCase{"LightRedOnBrown8", 8, 7, 12, 6, false, "1;31;43"},
                      ColourCase{"YellowOnRed8", 8, 7, 14, 4, false, "1;33;41"},
                      ColourCase{"BoldOffResets8", 8, 15, 7, 0, false, "0;37;40"},
                      ColourCase{"BlinkOffResets", 256, 7 + 16, 7, 0, false, "0;37;40"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenWriter, BlankRunsAreErasedOnlyWhereErasingTakesTheBackground) {
  Screen before = Filled('x', 7, 0);
  Screen after = before;
  Put(after, 2, 5, std::string(60, ' '), 7, 1);
  Put(after, 70, 5, "   ", 7, 1);  // too short to be worth an erase

  struct Case {
    const char* name;
    Capabilities caps;
    bool erases;
  };
  Capabilities bceOnly = Xterm256(), echOnly = Xterm256();
  bceOnly.eraseChars.clear();
  echOnly.backColourErase = false;
  for (const Case& c : {Case{"xterm", Xterm256(), true}, Case{"tmux", Tmux256(), false},
                        Case{"bce without ech", bceOnly, false}, Case{"ech without bce", echOnly, false}}) {
    Writer writer(c.caps);
    writer.Frame(before);
    const std::string bytes = writer.Frame(after);
    EXPECT_EQ(bytes.find("\x1b[60X") != std::string::npos, c.erases) << c.name;
    EXPECT_EQ(bytes.find(std::string(60, ' ')) == std::string::npos, c.erases) << c.name;
    EXPECT_NE(bytes.find("   "), std::string::npos) << c.name;
    EXPECT_EQ(bytes.find("\x1b[3X"), std::string::npos) << c.name;
    Vt vt(80, 25);
    vt.Feed(writer.Begin());
    Writer again(c.caps);
    vt.Feed(again.Frame(before));
    vt.Feed(again.Frame(after));
    ExpectShows(vt, after, c.caps.colours);
  }
}

// A screen whose rest is blank in one background (the exit screen after a
// full one) erases that rest with one ed, where the terminal has ed and its
// erases take the background; elsewhere row by row, the same picture.
TEST(ScreenWriter, TheBlankRestOfTheScreenGoesWithOneEraseToTheEnd) {
  const Screen before = Filled('x', 7, 1);
  Screen after = Filled(' ', 13, 0);
  Put(after, 1, 1, " Thanks", 13, 0);
  Put(after, 1, 6, "Pausing", 13, 0);
  Capabilities noEd = Xterm256(), noBce = Xterm256();
  noEd.clearToEnd.clear();
  noBce.backColourErase = false;
  struct Case {
    const char* name;
    Capabilities caps;
    std::size_t eraseToEnd;
  };
  for (const Case& c : {Case{"xterm", Xterm256(), 1}, Case{"without ed", noEd, 0}, Case{"without bce", noBce, 0},
                        Case{"tmux", Tmux256(), 0}}) {
    Writer writer(c.caps);
    Vt vt(80, 25);
    vt.Feed(writer.Begin());
    vt.Feed(writer.Frame(before));
    const std::string bytes = writer.Frame(after);
    vt.Feed(bytes);
    ExpectShows(vt, after, c.caps.colours);
    std::size_t count = 0;
    for (std::size_t at = bytes.find("\x1b[J"); at != std::string::npos; at = bytes.find("\x1b[J", at + 1)) ++count;
    EXPECT_EQ(count, c.eraseToEnd) << c.name;
    if (c.eraseToEnd > 0) {
      EXPECT_LT(bytes.size(), 120u) << c.name << ": " << bytes.size() << " bytes";
      // Nothing changed: nothing more to send.
      EXPECT_EQ(writer.Frame(after), "") << c.name;
    }
  }
}

TEST(ScreenWriter, EveryByteGoesOutAsItsGlyphAndNoneAsAControl) {
  Screen screen = Filled(' ', 7, 0);
  for (int byte = 0; byte < 256; ++byte) screen.At(1 + byte % 64, 2 + byte / 64) = Cell{static_cast<char>(byte), 15, 1, false};
  for (const Capabilities& caps : {Xterm256(), Linux(), Tmux256()}) {
    Writer writer(caps);
    Vt vt(80, 25);
    vt.Feed(writer.Begin());
    const std::string bytes = writer.Frame(screen);
    vt.Feed(bytes);
    ExpectShows(vt, screen, caps.colours);
    EXPECT_EQ(vt.Bells(), 0);
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == ' ') continue;
      EXPECT_EQ(vt.GlyphAt(1 + byte % 64, 2 + byte / 64), Codepage::ToUnicode(static_cast<unsigned char>(byte)));
    }
  }
}

TEST(ScreenWriter, ABellGoesOutWithTheNextFrameOnce) {
  Writer writer(Xterm256());
  Screen screen = Filled('x', 7, 0);
  writer.Frame(screen);
  writer.Bell();
  writer.Bell();
  EXPECT_EQ(writer.Frame(screen), "\a");
  EXPECT_EQ(writer.Frame(screen), "");
}

TEST(ScreenWriter, ANoticeClearsInDefaultColoursAndTheNextFrameRepaintsAll) {
  Writer writer(Xterm256());
  Vt vt(60, 20);
  vt.Feed(writer.Begin());
  Screen screen = Filled('x', 14, 4);
  vt.Feed(writer.Frame(screen));
  vt.Feed(writer.Notice("Too small"));
  for (int c = 1; c <= 60; ++c) {
    EXPECT_EQ(vt.GlyphAt(c, 1), c <= 9 ? static_cast<char32_t>("Too small"[c - 1]) : U' ');
    EXPECT_EQ(vt.LookAt(c, 1).background, -1);
    EXPECT_EQ(vt.GlyphAt(c, 2), U' ');
  }

  // The window grows: a terminal that shows nothing of the notice yet.
  Vt big(80, 25);
  big.Feed(writer.Begin());
  big.Feed(writer.Frame(screen));
  ExpectShows(big, screen, 256);
}

TEST(ScreenWriter, FinishGivesBackDefaultColoursMarginsAndCursor) {
  // The Linux console's cursor shape (its cnorm) is its own: libvterm does
  // not know it.
  const std::pair<Capabilities, std::vector<std::string>> terminals[] = {{Xterm256(), {}},
                                                                         {Linux(), {"CSI ?0c"}}};
  for (const auto& [caps, ownSequences] : terminals) {
    Writer writer(caps);
    Vt vt(80, 25);
    vt.Feed(writer.Begin());
    EXPECT_FALSE(vt.AutoMargins());
    Screen screen = Filled('x', 13 + 16, 0);
    vt.Feed(writer.Frame(screen));
    vt.Feed(writer.Finish());
    EXPECT_EQ(vt.Faults(), ownSequences);
    EXPECT_TRUE(vt.AutoMargins());
    EXPECT_TRUE(vt.CursorVisible());
    EXPECT_EQ(vt.Pen().foreground, -1);
    EXPECT_EQ(vt.Pen().background, -1);
    EXPECT_FALSE(vt.Pen().bold);
    EXPECT_FALSE(vt.Pen().blink);
  }
}

// ---------------------------------------------------------------------------
// The size of a first paint on a 16-colour terminal against the least any
// writer could send: every same-coloured run with one SGR of the colour
// components that change (a run of blanks needs only its background), its
// UTF-8 glyphs, every run of blanks erased where that is shorter, and no
// cursor moves at all.

std::size_t Digits(int n) { return std::to_string(n).size(); }

std::size_t LowerBound(const Screen& s) {
  std::size_t bytes = 0;
  int fg = -1, bg = -1;
  bool blink = false;
  for (int r = 1; r <= Console::Rows; ++r) {
    for (int c = 1; c <= Console::Columns;) {
      const Cell& first = s.At(c, r);
      auto sameColours = [&](const Cell& cell) {
        return cell.colour == first.colour && cell.background == first.background && cell.blink == first.blink;
      };
      int end = c;
      bool allBlank = true;
      for (; end <= Console::Columns && sameColours(s.At(end, r)); ++end) allBlank = allBlank && Blank(s.At(end, r));
      const e2e::CellLook want = Expected(first, 16);
      std::size_t params = 0, count = 0;  // SGR parameter bytes, parameters
      auto change = [&](std::size_t length) {
        params += length;
        ++count;
      };
      if (want.background != bg) change(2);
      if (!allBlank && want.foreground != fg) change(2);
      if (!allBlank && want.blink != blink) change(want.blink ? 1 : 2);
      if (count > 0) bytes += 3 + params + (count - 1);
      bg = want.background;
      if (!allBlank) {
        fg = want.foreground;
        blink = want.blink;
      }
      for (int k = c; k < end;) {
        if (Blank(s.At(k, r))) {
          int blankEnd = k;
          while (blankEnd < end && Blank(s.At(blankEnd, r))) ++blankEnd;
          const int n = blankEnd - k;
          bytes += std::min<std::size_t>(static_cast<std::size_t>(n), 3 + Digits(n));
          k = blankEnd;
        } else {
          bytes += Codepage::ToUtf8(static_cast<unsigned char>(s.At(k, r).glyph)).size();
          ++k;
        }
      }
      c = end;
    }
  }
  return bytes;
}

TEST(ScreenWriter, AFullScreenOfOneGlyphCostsLittleMoreThanItsGlyphs) {
  Writer writer(Xterm256());
  Screen screen = Filled('\xB1', 7, 0);
  const std::size_t glyphs = 2000 * std::string("▒").size() + std::string("\x1b[37;40m").size();
  const std::size_t bytes = writer.Frame(screen).size();
  EXPECT_LE(bytes, glyphs * 102 / 100) << "glyphs and one SGR: " << glyphs;
}

TEST(ScreenWriter, TheProgramsScreenPaintsWithinATenthOfTheLowerBound) {
  HeadlessConsole console;
  ScreenPainter::PaintScreen();
  ScreenPainter::PaintSetupStatusBar();
  const Screen& screen = Console::Model();
  const std::size_t bound = LowerBound(screen);
  for (const auto& [name, caps] : {std::pair{"xterm-256color", Xterm256()}, {"linux", Linux()}, {"tmux", Tmux256()}}) {
    Writer writer(caps);
    const std::string bytes = writer.Frame(screen);
    if (caps.colours >= 16 && caps.backColourErase) {
      EXPECT_LE(bytes.size() * 10, bound * 11) << name << ": " << bytes.size() << " bytes, lower bound " << bound;
    }
    Vt vt(80, 25);
    vt.Feed(writer.Begin());
    Writer again(caps);
    vt.Feed(again.Frame(screen));
    ExpectShows(vt, screen, caps.colours);
  }
}

}  // namespace
