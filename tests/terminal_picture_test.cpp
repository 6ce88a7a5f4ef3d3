// Pictures in the terminal: what the terminal's answers choose, read up to
// the last of them with its modes given back and nothing left in its
// input; the size each way sends for the terminal's cells and window; and
// the cells, which keep the picture's text.
#include "view/terminal_picture.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "view/cell_picture.h"
#include "view/rip_image.h"
#include "view/terminal_question.h"
#include "tests/support/colour_output.h"
#include "tests/support/png_picture.h"
#include "tests/support/pty_session.h"
#include "tests/support/sixel_picture.h"

namespace {

using namespace std::chrono_literals;
using TerminalPicture::Symbols;
using TerminalPicture::Way;

struct AskCase {
  const char* what;
  std::string answer;  // what the terminal sends back once it has read the question
  std::chrono::milliseconds late{0};
  winsize window{25, 80, 0, 0};
  Way way;
  int cellWidth, cellHeight;
  std::string_view term = "xterm-256color";
  bool kittyAsked = true;
};

// The test is the terminal: it reads the program's questions on the
// master side of a pty and answers.
TEST(TerminalPicture, TheTerminalsAnswersChooseTheWayAndTheCells) {
  const AskCase cases[] = {
      {"sixels among the attributes", "\x1b[?62;4;22c", 0ms, {25, 80, 0, 0}, Way::Sixels, 8, 16},
      {"no sixels", "\x1b[?62;22c", 0ms, {25, 80, 0, 0}, Way::Cells, 8, 16},
      {"a 4 that is part of a longer number", "\x1b[?64;44c", 0ms, {25, 80, 0, 0}, Way::Cells, 8, 16},
      {"the kitty graphics answer first", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", 0ms, {25, 80, 0, 0}, Way::Kitty, 8, 16},
      {"a kitty error is no kitty", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", 0ms, {25, 80, 0, 0}, Way::Cells, 8,
       16},
      {"the cell size answered", "\x1b[6;13;6t\x1b[?62;4c", 0ms, {25, 80, 0, 0}, Way::Sixels, 6, 13},
      {"the window's size in pixels beats the answer", "\x1b[6;13;6t\x1b[?62;4c", 0ms, {24, 80, 800, 480},
       Way::Sixels, 10, 20},
      {"answers 300 ms late", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?63;1;2;4;6;9;15;16;22;28c", 300ms,
       {25, 80, 0, 0}, Way::Kitty, 10, 20},
      {"no answer at all", "", 0ms, {25, 80, 0, 0}, Way::Cells, 8, 16},
      {"tmux, asked no kitty query", "\x1b[?1;2c", 0ms, {25, 80, 0, 0}, Way::Cells, 8, 16, "tmux-256color", false},
      {"screen, asked no kitty query", "\x1b[?1;2c", 0ms, {25, 80, 0, 0}, Way::Cells, 8, 16, "screen.xterm-256color",
       false},
  };
  for (const AskCase& c : cases) {
    const e2e::PtyPair pty;
    const int master = pty.Master(), slave = pty.Terminal();
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &c.window), 0);
    termios before{};
    ::tcgetattr(slave, &before);
    std::string question;
    std::thread terminal([&] {
      char buffer[256];
      pollfd p{master, POLLIN, 0};
      while (question.find("\x1b[c") == std::string::npos && ::poll(&p, 1, 2000) > 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        question.append(buffer, static_cast<std::size_t>(n));
      }
      std::this_thread::sleep_for(c.late);
      if (!c.answer.empty()) (void)!::write(master, c.answer.data(), c.answer.size());
    });
    const TerminalPicture::Terminal t = TerminalQuestion::AskWhereverRun(slave, c.term);
    terminal.join();
    termios after{};
    ::tcgetattr(slave, &after);
    int unread = -1;
    ::ioctl(slave, FIONREAD, &unread);

    EXPECT_EQ(t.way, c.way) << c.what;
    EXPECT_EQ(t.cellWidth, c.cellWidth) << c.what;
    EXPECT_EQ(t.cellHeight, c.cellHeight) << c.what;
    EXPECT_EQ(t.columns, c.window.ws_col) << c.what;
    EXPECT_EQ(t.rows, c.window.ws_row) << c.what;
    if (c.kittyAsked)
      EXPECT_TRUE(question.rfind("\x1b_G", 0) == 0 && question.find("a=q") != std::string::npos)
          << c.what << ": no kitty graphics query first";
    else
      EXPECT_EQ(question.find("\x1b_"), std::string::npos) << c.what << ": an APC string, kept as a title";
    EXPECT_TRUE(question.ends_with("\x1b[c")) << c.what << ": the device attributes request is not the last question";
    EXPECT_EQ(question.find("\x1b[16t") != std::string::npos, c.window.ws_xpixel == 0)
        << c.what << ": the cell size is asked only where the window does not say it";
    EXPECT_EQ(unread, 0) << c.what << ": an answer left for the shell";
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what << ": the modes were not given back";
  }
  EXPECT_EQ(TerminalQuestion::Ask(-1, "xterm").way, Way::Cells);
}

// A terminal that is not this process's own has no foreground process
// group of it: the program asks nothing there, as in the background.
TEST(TerminalPicture, OutsideTheForegroundNothingIsAsked) {
  const e2e::PtyPair pty;
  const TerminalPicture::Terminal t = TerminalQuestion::Ask(pty.Terminal(), "xterm-256color");
  pollfd p{pty.Master(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 100), 0) << "a question was written";
  EXPECT_EQ(t.way, Way::Cells);
}

TEST(TerminalPicture, TheSymbolsFollowTheTerminalsKind) {
  EXPECT_EQ(TerminalQuestion::SymbolsOf("xterm-kitty"), Symbols::Sextants);
  EXPECT_EQ(TerminalQuestion::SymbolsOf("foot-extra"), Symbols::Sextants);
  EXPECT_EQ(TerminalQuestion::SymbolsOf("linux"), Symbols::HalfBlocks);
  EXPECT_EQ(TerminalQuestion::SymbolsOf("tmux-256color"), Symbols::Quadrants);
  EXPECT_EQ(TerminalQuestion::SymbolsOf(""), Symbols::Quadrants);
}

// 640 × 350 in all 16 colours, in bands that every shrinking would blend.
TerminalPicture::Image Striped() {
  TerminalPicture::Image image;
  image.width = 640;
  image.height = 350;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels.push_back(static_cast<std::uint8_t>((x / 40 + y / 25) % 16));
  image.palette = DosPalette::Colours;
  return image;
}

std::string Base64Decoded(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || at == nullptr || c == 0) break;
    value = (value << 6) | static_cast<unsigned>(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// The kitty picture's first key list and its payload, joined from its
// pieces.
struct KittyPicture {
  std::string keys, data;
};
KittyPicture ReadKitty(const std::string& out) {
  KittyPicture k;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const std::size_t semicolon = out.find(';', at), end = out.find("\x1b\\", at);
    if (semicolon == std::string::npos || end == std::string::npos) break;
    if (k.keys.empty()) k.keys = "," + out.substr(at + 3, semicolon - at - 3) + ",";
    k.data += out.substr(semicolon + 1, end - semicolon - 1);
  }
  return k;
}

struct SizeCase {
  const char* what;
  Way way;
  int columns, rows, cellWidth, cellHeight;
  int width, height, cellsAcross, cellsDown;
};

TEST(TerminalPicture, EachWayFitsTheCellsAndTheWindow) {
  const SizeCase cases[] = {
      {"sixels, 8 x 16 cells: its own size", Way::Sixels, 80, 25, 8, 16, 640, 350, 80, 22},
      {"sixels, 6 x 13 cells: as wide as the window", Way::Sixels, 80, 24, 6, 13, 480, 262, 80, 21},
      {"sixels, 10 x 20 cells: its own size", Way::Sixels, 80, 24, 10, 20, 640, 350, 64, 18},
      {"sixels, a narrow window", Way::Sixels, 40, 24, 8, 16, 320, 175, 40, 11},
      {"sixels, a low window: a row kept for the prompt", Way::Sixels, 80, 10, 8, 16, 263, 144, 33, 9},
      {"kitty, 8 x 16 cells", Way::Kitty, 80, 25, 8, 16, 640, 350, 80, 22},
      {"kitty, 6 x 13 cells", Way::Kitty, 80, 24, 6, 13, 480, 262, 80, 21},
      {"kitty, 10 x 20 cells", Way::Kitty, 80, 24, 10, 20, 640, 350, 64, 18},
      {"kitty, a narrow window", Way::Kitty, 40, 24, 8, 16, 320, 175, 40, 11},
      {"cells to a pipe", Way::Cells, 80, 0, 8, 16, 640, 350, 80, 22},
      {"cells, 10 x 20, a wide window: 80 columns at most", Way::Cells, 200, 50, 10, 20, 640, 350, 80, 22},
      {"cells, a low window", Way::Cells, 80, 12, 8, 16, 640, 350, 40, 11},
  };
  const TerminalPicture::Image image = Striped();
  for (const SizeCase& c : cases) {
    TerminalPicture::Terminal t;
    t.way = c.way;
    t.columns = c.columns;
    t.rows = c.rows;
    t.cellWidth = c.cellWidth;
    t.cellHeight = c.cellHeight;
    const TerminalPicture::Fit fit = TerminalPicture::FitIn(t, image.width, image.height);
    EXPECT_EQ(fit.width, c.width) << c.what;
    EXPECT_EQ(fit.height, c.height) << c.what;
    EXPECT_EQ(fit.columns, c.cellsAcross) << c.what;
    EXPECT_EQ(fit.rows, c.cellsDown) << c.what;
    if (c.way == Way::Cells) continue;

    const std::string out = TerminalPicture::Draw(image, t);
    EXPECT_TRUE(out.ends_with("\n")) << c.what;
    if (c.way == Way::Sixels) {
      const e2e::SixelPicture sixels = e2e::ReadSixels(out);
      ASSERT_EQ(sixels.problem, "") << c.what;
      EXPECT_EQ(sixels.width, c.width) << c.what;
      EXPECT_EQ(sixels.height, c.height) << c.what;
      EXPECT_EQ(sixels.drawnHeight, c.height) << c.what << ": the last band is padded, not drawn";
      // Exactly the picture's 16 colours, at the nearest of the format's
      // percentages.
      ASSERT_EQ(sixels.registers.size(), 16u) << c.what;
      for (const auto& [index, percent] : sixels.registers) {
        const DosPalette::Rgb& want = image.palette[static_cast<std::size_t>(index)];
        EXPECT_EQ(percent, (std::array<int, 3>{(want.red * 100 + 127) / 255, (want.green * 100 + 127) / 255,
                                              (want.blue * 100 + 127) / 255}))
            << c.what << ": register " << index;
      }
      // Shrunk, each pixel is a colour of the pixels under it.
      int unset = 0, wrong = 0;
      for (int y = 0; y < sixels.height; ++y)
        for (int x = 0; x < sixels.width; ++x) {
          const int got = sixels.At(x, y);
          unset += got < 0;
          bool under = false;
          for (int sy = y * image.height / sixels.height; sy <= (y + 1) * image.height / sixels.height && !under; ++sy)
            for (int sx = x * image.width / sixels.width; sx <= (x + 1) * image.width / sixels.width; ++sx)
              under = under || (sx < image.width && sy < image.height &&
                                image.pixels[static_cast<std::size_t>(sy) * image.width + sx] == got);
          wrong += !under;
        }
      EXPECT_EQ(unset, 0) << c.what;
      EXPECT_EQ(wrong, 0) << c.what;
    } else {
      const KittyPicture kitty = ReadKitty(out);
      for (const std::string& key : std::vector<std::string>{"a=T", "f=100", "q=2", "c=" + std::to_string(c.cellsAcross),
                                    "r=" + std::to_string(c.cellsDown)})
        EXPECT_NE(kitty.keys.find("," + key + ","), std::string::npos) << c.what << ": " << key << " in " << kitty.keys;
      const e2e::PngPicture png = e2e::ReadPngBytes(Base64Decoded(kitty.data));
      ASSERT_EQ(png.problem, "") << c.what;
      EXPECT_EQ(png.width, image.width) << c.what << ": the PNG at its own size";
      EXPECT_EQ(png.height, image.height) << c.what;
      int wrong = 0;
      for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
          wrong += png.At(x, y) != image.palette[image.pixels[static_cast<std::size_t>(y) * image.width + x]];
      EXPECT_EQ(wrong, 0) << c.what;
    }
  }
}

struct ShareCase {
  const char* what;
  int (*colour)(int x, int y);  // the palette index of each of the 640 × 350 pixels
  int columns, rows, cellWidth, cellHeight;
  int share;  // per cent of the pixels in the colour that is not black
};

// A dithered area shrunk keeps its colours in their shares: a pixel of the
// smaller picture that stands over blue and black in equal parts is not
// black every time, nor is a colour that covers less than half of what
// lies under it dropped.
TEST(TerminalPicture, ShrunkSixelsKeepEachColoursShare) {
  const ShareCase cases[] = {
      {"blue and black, every other pixel, in 60 columns of 6 x 13", [](int x, int y) { return (x + y) % 2; }, 60, 24,
       6, 13, 50},
      {"one white pixel in four, at half the size", [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? 15 : 0; },
       40, 24, 8, 16, 25},
      {"brown on every third pixel, as wide as 80 columns of 6 x 13",
       [](int x, int y) { return (x + y) % 3 == 0 ? 6 : 0; }, 80, 24, 6, 13, 33},
  };
  for (const ShareCase& c : cases) {
    TerminalPicture::Image image;
    image.width = 640;
    image.height = 350;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) image.pixels.push_back(static_cast<std::uint8_t>(c.colour(x, y)));
    image.palette = DosPalette::Colours;
    TerminalPicture::Terminal t;
    t.way = Way::Sixels;
    t.columns = c.columns;
    t.rows = c.rows;
    t.cellWidth = c.cellWidth;
    t.cellHeight = c.cellHeight;
    const e2e::SixelPicture sixels = e2e::ReadSixels(TerminalPicture::Draw(image, t));
    ASSERT_EQ(sixels.problem, "") << c.what;
    ASSERT_LT(sixels.width, image.width) << c.what << ": not shrunk";
    long coloured = 0;
    for (int y = 0; y < sixels.height; ++y)
      for (int x = 0; x < sixels.width; ++x) coloured += sixels.At(x, y) != 0;
    const long share = 100 * coloured / (static_cast<long>(sixels.width) * sixels.height);
    EXPECT_NEAR(share, c.share, 3) << c.what << ", " << sixels.width << " x " << sixels.height;
  }
}

// The rows of the cells form without their colours.
std::vector<std::string> RowsOf(const std::string& out) {
  std::vector<std::string> rows;
  const std::string plain = e2e::WithoutColours(out);
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t end = plain.find('\n', at);
    rows.push_back(plain.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

std::string Lines(int from, int to) {
  std::string lines;
  for (int n = from; n <= to; ++n) lines += (n > from ? "\r\n" : "") + ("line " + std::to_string(n));
  return lines;
}

struct TextCase {
  const char* what;
  std::string rip;
  std::vector<std::string> shown;   // each in the cells as text
  std::vector<std::string> hidden;  // none of them
};

// The picture's texts written as characters where they stand: through the
// interpreter, from a small .RIP each.
TEST(TerminalPicture, CellsKeepThePicturesText) {
  const std::vector<TextCase> cases = {
      {"the text window's lines, each in a row of its own", Lines(1, 43), {"line 1 ", "line 22", "line 43"}, {}},
      {"a scrolled window's lines move with it", Lines(1, 45), {"line 3 ", "line 45"}, {"line 1 ", "line 2 "}},
      {"text with a drop shadow shows once", "!|c00|@0A0AShadowed|c0E|@0B0BShadowed\r\n", {"Shadowed"},
       {"SShadowed", "Shadowedd"}},
      {"stroked text", "!|Y02000400|c0F|@1010Stroked words\r\n", {"Stroked words"}, {}},
      {"text a later bar covers does not show", "!|c0F|@1010Hidden|S0104|B0000HR9P\r\n", {}, {"Hidden"}},
      {"text erased, and another drawn in its colour just below it",
       "!|c0E|@1010Soaring|S0100|B10102S18|@1G15Passion\r\n", {"Passion"}, {"Soaring", "S", "g"}},
      {"the one letter a later text in another colour leaves showing", "!|c05|@1010Site.|c06|@1010Site\r\n",
       {"Site."}, {}},
      {"a new text in the window's cell replaces the old", "Hello world\r\x1b[1;1HJ", {"Jello world"}, {"Hello"}},
  };
  for (const TextCase& c : cases) {
    const TerminalPicture::Image image = RipImage::Draw(c.rip, "T.RIP");
    const std::string out = TerminalPicture::Draw(image, TerminalPicture::Terminal{});
    EXPECT_TRUE(e2e::OnlyColours(out)) << c.what;
    const std::vector<std::string> rows = RowsOf(out);
    EXPECT_GE(rows.size(), 22u) << c.what;
    for (const std::string& text : c.shown) EXPECT_TRUE(Holds(rows, text)) << c.what << ": no " << text << "\n" << e2e::WithoutColours(out);
    for (const std::string& text : c.hidden) EXPECT_FALSE(Holds(rows, text)) << c.what << ": " << text << "\n" << e2e::WithoutColours(out);
  }
}

struct PlaceCase {
  const char* what;
  std::string rip;
  int columns;
  std::string row;  // the first row as it starts, colours and all
};

TEST(TerminalPicture, TheTextTakesItsColoursAndThePlaceItStands) {
  const PlaceCase cases[] = {
      {"bold yellow on blue, in the first cells", "\x1b[1;33;44mTop\x1b[0m\r\n", 80, "\x1b[93;44mTop"},
      // Its letters stand at pixels 80 to 119 of 640, centred on cell 6.25
      // of 40, though the line is 70 wide with its blanks.
      {"a line of blanks about its word, in a narrow window", std::string(10, ' ') + "Hello" + std::string(55, ' '),
       40, "\x1b[30;40m    \x1b[37;40mHello"},
      // Colour 6 set to 85, 0, 0, as near black as red, under a text in
      // black: black on red, not black on black.
      {"a text and its ground that come to one DOS colour", "!|a060W|S0106|B0000HR9P|c00|@0000Text\r\n", 80,
       "\x1b[30;41mText"},
  };
  for (const PlaceCase& c : cases) {
    const TerminalPicture::Image image = RipImage::Draw(c.rip, "T.RIP");
    TerminalPicture::Terminal narrow;
    narrow.columns = c.columns;
    const std::string out = TerminalPicture::Draw(image, narrow);
    EXPECT_EQ(out.rfind(c.row, 0), 0u) << c.what << "\n" << e2e::WithoutColours(out);
  }
}

struct SymbolCase {
  Symbols symbols;
  std::string cell;
};

// One 8 × 16 cell, its top left 5 × 11 pixels blue: the finer symbols show
// its shape, each in the two colours.
TEST(TerminalPicture, CellsInTheFinestSymbolsTheTerminalHas) {
  TerminalPicture::Image image;
  image.width = 8;
  image.height = 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) image.pixels.push_back(x < 5 && y < 11 ? 1 : 0);
  image.palette = DosPalette::Colours;
  const SymbolCase cases[] = {
      {Symbols::HalfBlocks, "\x1b[30;44m\u2584\x1b[0m\n"},
      {Symbols::Quadrants, "\x1b[30;44m\u259F\x1b[0m\n"},
      {Symbols::Sextants, "\x1b[30;44m\U0001FB37\x1b[0m\n"},
  };
  for (const SymbolCase& c : cases)
    EXPECT_EQ(CellPicture::Draw(image, 1, 1, c.symbols), c.cell) << static_cast<int>(c.symbols);
}

}  // namespace
