// The .BBS and .CLR files as a caller sees them: written by the real
// screen-file set, drawn by ansilove in the 80 × 25 code page 437 font, and
// read back cell by cell from the PNG; and the screen model's cells against
// that independent picture. ansilove is installed with the test
// dependencies; without it these tests fail, they do not skip.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "frontend/run_state.h"
#include "platform/dos_palette.h"
#include "platform/headless_console.h"
#include "platform/pc_font.h"
#include "screenfile/screen_file_set.h"
#include "view/screen_model.h"
#include "tests/support/png_picture.h"
#include "tests/support/program_stop.h"
#include "tests/support/run_state_test.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::Colours;
using e2e::PngPicture;
using e2e::Rgb;

// The VGA text colours the font is drawn in.
constexpr Rgb Black = DosPalette::Colours[0];
constexpr Rgb Blue = DosPalette::Colours[1];
constexpr Rgb Magenta = DosPalette::Colours[5];
constexpr Rgb LightGrey = DosPalette::Colours[7];
constexpr Rgb LightRed = DosPalette::Colours[12];
constexpr Rgb LightGreen = DosPalette::Colours[10];
constexpr Rgb Yellow = DosPalette::Colours[14];
constexpr Rgb LightMagenta = DosPalette::Colours[13];
constexpr Rgb LightCyan = DosPalette::Colours[11];
constexpr Rgb White = DosPalette::Colours[15];

constexpr int CellWidth = PngPicture::CellWidth;
constexpr int CellHeight = PngPicture::CellHeight;

PngPicture ReadPng(const fs::path& file) {
  PngPicture drawn = e2e::ReadPng(file);
  if (!drawn.problem.empty()) ADD_FAILURE() << file << ": " << drawn.problem;
  return drawn;
}

// Renders a screen file with ansilove into a PNG beside it and reads it.
PngPicture Render(const fs::path& screenFile) {
  const fs::path png = fs::path(screenFile).concat(".png");
  const std::string command =
      "ansilove -q -t ans -f 80x25 -o '" + png.string() + "' '" + screenFile.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  if (status != 0 || !fs::exists(png)) return {};
  return ReadPng(png);
}

// One run of the screen-file set in a scratch folder: headers, one text
// line, footers, as the program driver calls them.
class ScreenFilePictures : public RunStateTest {
 protected:
  void SetUp() override {
    RunStateTest::SetUp();
    ASSERT_EQ(std::system("command -v ansilove >/dev/null 2>&1"), 0)
        << "ansilove is not installed; `scripts/install-deps test` installs it";
  }

  void WriteScreen(std::string_view baseName, std::string_view ansiColourCode, std::string_view text) {
    HeadlessConsole console;
    Screen::Content content;
    content.baseName = baseName;
    content.dateStamp = "03-07-95";
    content.ansiColourCode = ansiColourCode;
    Screen::TextLine line;
    line.cells.replace(0, text.size(), text);
    const Stop stop = StopOf([&] {
      ScreenFileSet::WriteHeaders(content, WriteMode::Create);
      ScreenFileSet::AppendLine(content, line);
      ScreenFileSet::WriteFooters(content);
    });
    EXPECT_EQ(stop.exitCode, -1) << "the screen-file set stopped the program: " << stop.message;
  }

  fs::path File(std::string_view name) const { return folder_.path / name; }

 private:
  ScratchFolder folder_;
};

// Rows of the drawn with one text line: header 1–5, the text row 6,
// footer 7–9.
constexpr int TextRow = 6;
constexpr int PictureRows = 9;

struct CellCase {
  const char* what;
  int column, row;
  Colours colours;
};

TEST_F(ScreenFilePictures, ColourScreenShowsPanelBoxesShadowsAndTheText) {
  WriteScreen("WELCOME2", "36", "Hello callers");
  const PngPicture drawn = Render(File("WELCOME2.CLR"));
  ASSERT_EQ(drawn.width, 80 * CellWidth);
  ASSERT_EQ(drawn.height, PictureRows * CellHeight) << "a row wrapped or went missing";

  const CellCase cases[] = {
      {"panel between the header boxes", 37, 3, {Magenta}},
      {"panel left of the text box", 3, TextRow, {Magenta}},
      {"panel right of the text box's shadow", 77, TextRow, {Magenta}},
      {"face of the BBS name box", 4, 2, {Blue}},
      {"face of the text box after the text", 72, TextRow, {Blue}},
      {"BBS name in yellow", 14, 2, {Blue, Yellow}},
      {"date in yellow", 68, 2, {Blue, Yellow}},
      {"shadow of the BBS name box", 35, 3, {Black}},
      {"shadow of the text box", 75, TextRow, {Black}},
      {"shadow under the text box", 40, 8, {Black, Magenta}},
      {"typed text in bold cyan", 8, TextRow, {Blue, LightCyan}},
      {"last typed letter", 20, TextRow, {Blue, LightCyan}},
      {"blank after the typed text", 21, TextRow, {Blue}},
      {"credit on the panel", 19, 9, {Magenta, LightGrey}},
      {"frame's bright top-left corner", 1, 2, {Magenta, LightMagenta}},
      {"frame's dark right edge", 79, TextRow, {Magenta, Black}},
  };
  for (const CellCase& c : cases)
    EXPECT_EQ(drawn.Cell(c.column, c.row), c.colours) << c.what << " at column " << c.column << ", row " << c.row;
}

TEST_F(ScreenFilePictures, PlainScreenIsLightGreyOnBlack) {
  WriteScreen("WELCOME2", "36", "Hello callers");
  const PngPicture drawn = Render(File("WELCOME2.BBS"));
  ASSERT_EQ(drawn.width, 80 * CellWidth);
  ASSERT_EQ(drawn.height, PictureRows * CellHeight) << "a row wrapped or went missing";
  EXPECT_EQ(drawn.All(), (Colours{Black, LightGrey}));

  const CellCase cases[] = {
      {"typed text", 8, TextRow, {Black, LightGrey}},
      {"blank after the typed text", 21, TextRow, {Black}},
      {"text box shadow block", 75, TextRow, {LightGrey}},
      {"frame's left edge", 1, TextRow, {Black, LightGrey}},
      {"inside of the frame", 3, TextRow, {Black}},
  };
  for (const CellCase& c : cases)
    EXPECT_EQ(drawn.Cell(c.column, c.row), c.colours) << c.what << " at column " << c.column << ", row " << c.row;
}

// The colours a cell of the model shows in the VGA font: its background
// where the glyph leaves pixels unlit, its text colour where it lights them.
Colours ColoursOf(const ScreenModel::Cell& cell) {
  const PcFont::Font font = PcFont::Vga();
  bool lit = false, unlit = false;
  for (int y = 0; y < font.height; ++y)
    for (int x = 0; x < font.width; ++x) (font.Lit(cell.byte, x, y) ? lit : unlit) = true;
  Colours colours;
  if (lit) colours.insert(DosPalette::Colours[cell.foreground]);
  if (unlit) colours.insert(DosPalette::Colours[cell.background]);
  return colours;
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every cell of the screen model, checked against ansilove's picture of the
// same file: two readings of the bytes that share no code. ansilove draws
// every byte, so it is given what the board sends on to the caller: the
// file without the board's own control bytes (the lead-in and the closing
// 0x10), which the model takes as the board does.
TEST_F(ScreenFilePictures, TheScreenModelShowsWhatAnsiloveDraws) {
  WriteScreen("WELCOME2", "35", "Hello callers \xDB\xB1\xDC");
  for (const char* name : {"WELCOME2.BBS", "WELCOME2.CLR"}) {
    const std::string bytes = FileBytes(File(name));
    std::string sent = bytes;
    std::erase_if(sent, [](char c) { return c == '\x02' || c == '\x03' || c == '\x10'; });
    const fs::path callersCopy = File(std::string("sent-") + name);
    std::ofstream(callersCopy, std::ios::binary) << sent;
    const PngPicture drawn = Render(callersCopy);
    const ScreenModel::Reading reading = ScreenModel::Read(bytes);
    ASSERT_EQ(reading.screens.size(), 1u) << name;
    const auto& rows = reading.screens[0].rows;
    ASSERT_EQ(drawn.height, static_cast<int>(rows.size()) * CellHeight) << name;
    int differing = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const int column = static_cast<int>(c) + 1, row = static_cast<int>(r) + 1;
        const Colours seen = drawn.Cell(column, row);
        if (seen != ColoursOf(rows[r][c]) && ++differing <= 8)
          ADD_FAILURE() << name << " column " << column << " row " << row << ": the model has byte "
                        << int(rows[r][c].byte) << " in " << int(rows[r][c].foreground) << " on "
                        << int(rows[r][c].background) << ", ansilove draws " << testing::PrintToString(seen);
      }
    }
    EXPECT_EQ(differing, 0) << name;
  }
}

// The six colours offered at the colour question, as a caller's terminal
// draws the text line of the .CLR file.
class TextColourPictures : public ScreenFilePictures,
                           public ::testing::WithParamInterface<std::tuple<const char*, const char*, Rgb>> {};

TEST_P(TextColourPictures, TypedTextTakesTheChosenColour) {
  const auto& [name, code, colour] = GetParam();
  WriteScreen("SFNWSLTR", code, "Newsletter");
  const PngPicture drawn = Render(File("SFNWSLTR.CLR"));
  ASSERT_EQ(drawn.height, PictureRows * CellHeight);
  EXPECT_EQ(drawn.Cell(8, TextRow), (Colours{Blue, colour})) << name;
  EXPECT_EQ(drawn.Cell(17, TextRow), (Colours{Blue, colour})) << name;
  EXPECT_EQ(drawn.Cell(18, TextRow), (Colours{Blue})) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, TextColourPictures,
    ::testing::Values(std::tuple{"LightGreen", "32", LightGreen}, std::tuple{"LightCyan", "36", LightCyan},
                      std::tuple{"LightRed", "31", LightRed}, std::tuple{"LightMagenta", "35", LightMagenta},
                      std::tuple{"Yellow", "33", Yellow}, std::tuple{"White", "37", White}),
    [](const auto& info) { return std::string(std::get<0>(info.param)); });

}  // namespace
