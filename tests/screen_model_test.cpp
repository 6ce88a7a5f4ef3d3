// The text screen model: what a caller's PC shows for the bytes of a .BBS
// or .CLR — the program's own files cell by cell and colour by colour
// against the layouts' tables of what stands where, and the bytes and
// sequences of any other file.
#include "view/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"
#include "tests/support/picture.h"

namespace {

using Expected::Bytes;
using Expected::Run;

// DOS colours by name.
enum : int { Black = 0, Blue = 1, Magenta = 5, Brown = 6, LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightCyan = 11,
             LightMagenta = 13, Yellow = 14 };

// The model's screen as the picture the tests compare: its rows, at least
// `rows` of them (blank in the DOS default past the last).
e2e::Picture PictureOf(const ScreenModel::Screen& screen, int rows) {
  e2e::Picture p(ScreenModel::Columns, std::max(rows, static_cast<int>(screen.rows.size())));
  for (int r = 1; r <= p.Rows(); ++r) {
    const ScreenModel::Row blank{};
    const ScreenModel::Row& row = r <= static_cast<int>(screen.rows.size()) ? screen.rows[static_cast<std::size_t>(r - 1)] : blank;
    for (int c = 1; c <= ScreenModel::Columns; ++c) {
      const ScreenModel::Cell& cell = row[static_cast<std::size_t>(c - 1)];
      p.Put(c, r, std::string(1, static_cast<char>(cell.byte)), cell.foreground, cell.background);
      p.At(c, r).look.blink = cell.blink;
    }
  }
  return p;
}

// A picture of rows, all of them light grey on black as the .BBS is.
e2e::Picture Blank(int rows) {
  e2e::Picture p(ScreenModel::Columns, rows);
  for (int r = 1; r <= rows; ++r) p.Put(1, r, std::string(80, ' '), LightGrey, Black);
  return p;
}

const e2e::Compared EveryCellAndColour{.colours = true, .cursor = false, .everyColour = true};

Expected::Screen OwnScreen(const std::string& baseName, std::vector<std::string> typed) {
  Expected::Screen s;
  s.baseName = baseName;
  s.credit = std::string(CreditText);
  for (const std::string& text : typed) s.lines.push_back({Expected::Cells(text), false, "36"});
  return s;
}

// The .BBS as its layout's table of visible geometry puts it.
e2e::Picture BbsPicture(const Expected::Screen& s) {
  const int lines = static_cast<int>(s.lines.size());
  e2e::Picture p = Blank(8 + lines);
  auto put = [&p](int column, int row, const std::string& bytes) { p.Put(column, row, bytes, LightGrey, Black); };
  put(3, 1, Bytes("┌") + Run(30, "─") + Bytes("┐"));
  put(40, 1, Bytes("┌") + Run(20, "─") + Bytes("┐"));
  put(67, 1, Bytes("┌") + Run(8, "─") + Bytes("┐"));
  put(1, 2, Bytes("┌─│") + Expected::BbsName + Bytes("│") + Run(5, "─") + Bytes("│") + Expected::SysopName +
                Bytes("│") + Run(5, "─") + Bytes("│") + s.date + Bytes("│──┐"));
  put(1, 3, Bytes("│ └") + Run(30, "─") + Bytes("┘█"));
  put(40, 3, Bytes("└") + Run(20, "─") + Bytes("┘█"));
  put(67, 3, Bytes("└") + Run(8, "─") + Bytes("┘█ │"));
  put(1, 4, Bytes("│"));
  put(4, 4, Run(32, "▀"));
  put(41, 4, Run(22, "▀"));
  put(68, 4, Run(10, "▀"));
  put(79, 4, Bytes("│"));
  put(1, 5, Bytes("│"));
  put(6, 5, Bytes("┌") + Run(67, "─") + Bytes("┐"));
  put(79, 5, Bytes("│"));
  for (int i = 0; i < lines; ++i) {
    put(1, 6 + i, Bytes("│"));
    put(6, 6 + i, Bytes("│ ") + s.lines[static_cast<std::size_t>(i)].cells + "  " + Bytes("│█"));
    put(79, 6 + i, Bytes("│"));
  }
  const int f = 6 + lines;
  put(1, f, Bytes("│"));
  put(6, f, Bytes("└") + Run(67, "─") + Bytes("┘█"));
  put(79, f, Bytes("│"));
  put(1, f + 1, Bytes("│"));
  put(7, f + 1, Run(69, "▀"));
  put(79, f + 1, Bytes("│"));
  put(1, f + 2, Bytes("└") + Run(17, "─") + Bytes("┤") + s.credit + Bytes("├") + Run(16, "─") + Bytes("┘"));
  return p;
}

// The .CLR as its layout's table of visible geometry and colours puts it.
e2e::Picture ClrPicture(const Expected::Screen& s) {
  const int lines = static_cast<int>(s.lines.size());
  e2e::Picture p = Blank(8 + lines);
  auto put = [&p](int column, int row, const std::string& bytes, int fg, int bg) { p.Put(column, row, bytes, fg, bg); };
  const struct Box { int left, width; } boxes[] = {{3, 30}, {40, 20}, {67, 8}};
  const std::string fields[] = {Expected::BbsName, Expected::SysopName, s.date};
  for (int b = 0; b < 3; ++b) {
    const auto [left, width] = boxes[b];
    const int right = left + width + 1;
    put(left, 1, Bytes("┌") + Run(width, "─"), LightBlue, Blue);
    put(right, 1, Bytes("┐"), Black, Blue);
    put(left, 2, Bytes("│"), LightBlue, Blue);
    put(left + 1, 2, fields[b], Yellow, Blue);
    put(right, 2, Bytes("│"), Black, Blue);
    put(right + 1, 2, Bytes("─"), DarkGrey, Black);
    put(left, 3, Bytes("└"), LightBlue, Blue);
    put(left + 1, 3, Run(width, "─") + Bytes("┘"), Black, Blue);
    put(right + 1, 3, Bytes("█"), Black, Magenta);
  }
  put(1, 2, Bytes("┌─"), LightMagenta, Magenta);
  put(36, 2, Run(4, "─"), LightMagenta, Magenta);
  put(63, 2, Run(4, "─"), LightMagenta, Magenta);
  put(78, 2, Bytes("─"), LightMagenta, Magenta);
  put(79, 2, Bytes("┐"), Black, Magenta);
  put(1, 3, Bytes("│ "), LightMagenta, Magenta);
  put(36, 3, "    ", Black, Magenta);
  put(63, 3, "    ", Black, Magenta);
  put(78, 3, Bytes(" │"), Black, Magenta);
  put(1, 4, Bytes("│  "), LightMagenta, Magenta);
  put(4, 4, Run(32, "▀") + "     " + Run(22, "▀") + "     " + Run(10, "▀") + Bytes(" │"), Black, Magenta);
  put(1, 5, Bytes("│    "), LightMagenta, Magenta);
  put(6, 5, Bytes("┌") + Run(67, "─"), LightBlue, Blue);
  put(74, 5, Bytes("┐"), Black, Blue);
  put(75, 5, Bytes("    │"), Black, Magenta);
  for (int i = 0; i < lines; ++i) {
    put(1, 6 + i, Bytes("│    "), LightMagenta, Magenta);
    put(6, 6 + i, Bytes("│ "), LightBlue, Blue);
    put(8, 6 + i, s.lines[static_cast<std::size_t>(i)].cells + "  ", LightCyan, Blue);
    put(74, 6 + i, Bytes("│"), Black, Blue);
    put(75, 6 + i, Bytes("█   │"), Black, Magenta);
  }
  const int f = 6 + lines;
  put(1, f, Bytes("│    "), LightMagenta, Magenta);
  put(6, f, Bytes("└"), LightBlue, Blue);
  put(7, f, Run(67, "─") + Bytes("┘"), Black, Blue);
  put(75, f, Bytes("█   │"), Black, Magenta);
  put(1, f + 1, Bytes("│     "), LightMagenta, Magenta);
  put(7, f + 1, Run(69, "▀") + Bytes("   │"), Black, Magenta);
  put(1, f + 2, Bytes("└"), LightMagenta, Magenta);
  const bool newsletter = s.baseName == "SFNWSLTR";
  const int credit = newsletter ? 20 : 19;
  put(2, f + 2, Run(credit - 3, "─") + Bytes("┤"), Black, Magenta);
  put(credit, f + 2, s.credit, LightGrey, Magenta);
  put(credit + 42, f + 2, Bytes("├") + Run(newsletter ? 16 : 17, "─") + Bytes("┘"), Black, Magenta);
  return p;
}

struct OwnCase {
  const char* what;
  std::string baseName;
  std::vector<std::string> typed;
};

const std::vector<OwnCase> OwnCases = {
    {"one line", "WELCOME2", {"Hello callers"}},
    {"the newsletter's credit one column on", "SFNWSLTR", {"News"}},
    // An extended key leaves its 0 byte and scan code in the line.
    {"fifteen lines, glyphs and a key's 0 byte among them", "WELCOME9",
     {std::string("F1 \0;", 5) + " \xDB\xB0\xAE\xE1", "", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
      "14", std::string(64, 'W')}},
};

TEST(ScreenModel, TheProgramsOwnPlainScreenIsItsLayoutsTable) {
  for (const OwnCase& c : OwnCases) {
    const Expected::Screen s = OwnScreen(c.baseName, c.typed);
    const ScreenModel::Reading reading = ScreenModel::Read(Expected::File(Expected::Forms[0], s));
    ASSERT_EQ(reading.screens.size(), 1u) << c.what;
    EXPECT_EQ(reading.screens[0].rows.size(), 8 + c.typed.size()) << c.what;
    EXPECT_TRUE(e2e::SamePicture(BbsPicture(s), PictureOf(reading.screens[0], 0), EveryCellAndColour)) << c.what;
  }
}

TEST(ScreenModel, TheProgramsOwnColourScreenIsItsLayoutsTable) {
  for (const OwnCase& c : OwnCases) {
    const Expected::Screen s = OwnScreen(c.baseName, c.typed);
    const ScreenModel::Reading reading = ScreenModel::Read(Expected::File(Expected::Forms[1], s));
    ASSERT_EQ(reading.screens.size(), 1u) << c.what;
    EXPECT_EQ(reading.screens[0].rows.size(), 8 + c.typed.size()) << c.what;
    EXPECT_TRUE(e2e::SamePicture(ClrPicture(s), PictureOf(reading.screens[0], 0), EveryCellAndColour)) << c.what;
  }
}

// An appended file with the clear-screen choice: each run's form feed
// starts a screen of its own, and each is the whole picture.
TEST(ScreenModel, AnAppendedFileYieldsEachScreenInTurn) {
  Expected::Screen first = OwnScreen("WELCOME2", {"first"});
  Expected::Screen second = OwnScreen("WELCOME2", {"second", "run"});
  first.clearScreen = second.clearScreen = true;
  for (int form = 0; form < 2; ++form) {
    const auto& f = Expected::Forms[static_cast<std::size_t>(form)];
    const ScreenModel::Reading reading = ScreenModel::Read(Expected::File(f, first) + Expected::File(f, second));
    ASSERT_EQ(reading.screens.size(), 2u) << f.extension;
    const auto want = form == 0 ? BbsPicture : ClrPicture;
    EXPECT_TRUE(e2e::SamePicture(want(first), PictureOf(reading.screens[0], 0), EveryCellAndColour)) << f.extension;
    EXPECT_TRUE(e2e::SamePicture(want(second), PictureOf(reading.screens[1], 0), EveryCellAndColour)) << f.extension;
  }
  // Without the form feed the second run follows on the rows below.
  first.clearScreen = second.clearScreen = false;
  const auto& clr = Expected::Forms[1];
  const ScreenModel::Reading joined = ScreenModel::Read(Expected::File(clr, first) + Expected::File(clr, second));
  ASSERT_EQ(joined.screens.size(), 1u);
  EXPECT_EQ(joined.screens[0].rows.size(), 9u + 10u);
}

// Bytes and sequences of any file, each shown as the rows' glyphs.
struct ByteCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> rows;  // UTF-8, trailing blanks left off
};

std::vector<std::string> RowsOf(const ScreenModel::Screen& screen) {
  std::vector<std::string> rows;
  for (const ScreenModel::Row& row : screen.rows) {
    std::string bytes;
    for (const ScreenModel::Cell& cell : row) bytes += static_cast<char>(cell.byte);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    rows.push_back(e2e::Cp437ToUtf8(bytes));
  }
  return rows;
}

TEST(ScreenModel, TakesEachByteAsTheBoardAndADosScreenDo) {
  const std::string full(80, 'x');
  const std::vector<ByteCase> cases = {
      {"lead-in and closing byte are not drawn", "\x02\x03" "A\x10" "B", {"AB"}},
      {"other control bytes are their glyphs", "\x01\x04\x07\x0E\x1A\x7F", {"☺♦•♫→⌂"}},
      {"CR LF, and LF alone keeps the column", "ab\r\ncd\nef", {"ab", "cd", "  ef"}},
      {"backspace moves back and erases nothing", "abc\b\bX", {"aXc"}},
      {"tab to the next multiple of eight", "a\tb\t\tc", {"a       b               c"}},
      {"the 80th column wraps at once", full + "y", {full, "y"}},
      {"autowrap off writes over the 80th column", "\x1B[?7l" + full + "yz\x1B[?7h", {std::string(79, 'x') + "z"}},
      {"cursor forward, back, up, down", "\x1B[3Ca\x1B[2Db\x1B[Bc\x1B[Ad", {"  bad", "   c"}},
      {"moves stop at the edges", "\x1B[99Da\x1B[99Ab\x1B[200Cc", {"ab" + std::string(77, ' ') + "c"}},
      {"CUP and HVP count from 1", "\x1B[2;5Ha\x1B[1;1fb\x1B[Hc", {"c", "    a"}},
      {"save and restore", "ab\x1B[s\r\ncd\x1B[uef", {"abef", "cd"}},
      {"erase to the end of the line", "abcdef\x1B[3D\x1B[K", {"abc"}},
      {"erase to the start of the line", "abcdef\x1B[3D\x1B[1K", {"    ef"}},
      {"erase the rest of the screen", "abc\r\ndef\x1B[A\x1B[2D\x1B[J", {"a", ""}},
      {"an unknown sequence does nothing", "a\x1B[6n\x1B[?1049h\x1B[3Jb\x1B[8;1;1t", {"ab"}},
      {"ESC without a sequence is its glyph", "\x1B]0;t\x07", {"←]0;t•"}},
      {"a sequence cut off at the end is its glyphs", "A\x1B[1;3", {"A←[1;3"}},
      {"a run too long to be a sequence is its glyphs", "\x1B[" + std::string(40, '1') + "m",
       {"←[" + std::string(40, '1') + "m"}},
      {"a control byte inside a sequence ends it", "\x1B[1\x07m", {"←[1•m"}},
      {"erasing in black adds no row", "a\r\n\x1B[K", {"a"}},
      {"nothing at all", "", {}},
  };
  for (const ByteCase& c : cases) {
    const ScreenModel::Reading reading = ScreenModel::Read(c.bytes);
    ASSERT_EQ(reading.screens.size(), 1u) << c.what;
    EXPECT_EQ(RowsOf(reading.screens[0]), c.rows) << c.what;
  }
}

struct ColourCase {
  const char* what;
  std::string bytes;
  ScreenModel::Cell cell;  // of the last byte written, at the top left
};

TEST(ScreenModel, ColoursAsAnsiSysBuildsTheAttribute) {
  const std::vector<ColourCase> cases = {
      {"default", "A", {'A', LightGrey, Black, false}},
      {"foreground and background in DOS numbers", "\x1B[34;41mA", {'A', Blue, 4, false}},
      {"bold brightens the text", "\x1B[1;36mA", {'A', LightCyan, Black, false}},
      {"only what is listed changes", "\x1B[1;35;45m\x1B[34;44m\x1B[45mA", {'A', LightBlue, Magenta, false}},
      {"22 ends bold", "\x1B[1;33m\x1B[22mA", {'A', Brown, Black, false}},
      {"blink", "\x1B[5;32mA", {'A', 2, Black, true}},
      {"reverse swaps before bold", "\x1B[1;7;33;44mA", {'A', LightBlue, Brown, false}},
      {"reverse off, blink off, default colours", "\x1B[7;5;33;44m\x1B[27;25;39;49mA", {'A', LightGrey, Black, false}},
      {"empty SGR resets", "\x1B[1;31;42m\x1B[mA", {'A', LightGrey, Black, false}},
      {"an erase takes the background", "\x1B[44mAB\x1B[D\x1B[K", {'A', LightGrey, Blue, false}},
  };
  for (const ColourCase& c : cases) {
    const ScreenModel::Reading reading = ScreenModel::Read(c.bytes);
    ASSERT_EQ(reading.screens.size(), 1u) << c.what;
    ASSERT_FALSE(reading.screens[0].rows.empty()) << c.what;
    EXPECT_EQ(reading.screens[0].rows[0][0], c.cell) << c.what;
  }
  // The erased cell beside it, blank on blue.
  const ScreenModel::Reading erased = ScreenModel::Read("\x1B[44mAB\x1B[D\x1B[K");
  EXPECT_EQ(erased.screens[0].rows[0][1], (ScreenModel::Cell{' ', LightGrey, Blue, false}));
}

TEST(ScreenModel, FormFeedAndClearScreenStartTheNextScreen) {
  const ScreenModel::Reading reading = ScreenModel::Read("\x0C" "one\x0C\x0Ctwo\x1B[2Jthree\x1B[2J");
  ASSERT_EQ(reading.screens.size(), 3u) << "an empty screen is no screen";
  EXPECT_EQ(RowsOf(reading.screens[0]), std::vector<std::string>{"one"});
  EXPECT_EQ(RowsOf(reading.screens[1]), std::vector<std::string>{"two"});
  EXPECT_EQ(RowsOf(reading.screens[2]), std::vector<std::string>{"three"});
}

// A hostile file cannot make the model grow past its rows.
TEST(ScreenModel, AFileOfEndlessRowsIsCutAtTheLimit) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a far cursor position", "\x1B[9999;1HA\x1B[9999BB"},
      {"a megabyte of line ends", std::string(1 << 20, '\n') + "A"},
      {"many screens", [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "x\x0C";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    const ScreenModel::Reading reading = ScreenModel::Read(c.bytes);
    std::size_t rows = 0;
    for (const ScreenModel::Screen& s : reading.screens) rows += s.rows.size();
    EXPECT_LE(rows, static_cast<std::size_t>(ScreenModel::MaxRows)) << c.what;
    EXPECT_TRUE(reading.cut) << c.what;
  }
}

}  // namespace
