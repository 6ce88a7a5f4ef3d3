// The .BBS and .CLR files as a caller sees them: written by the real
// screen-file set, drawn by ansilove in the 80 × 25 code page 437 font, and
// read back cell by cell from the PNG. ansilove is installed with the test
// dependencies; without it these tests fail, they do not skip.
#include <png.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/headless_console.h"
#include "screenfile/screen_file_set.h"
#include "tests/support/program_stop.h"
#include "tests/support/run_state_test.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  std::uint8_t r, g, b;
  auto operator<=>(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

// The VGA text colours the font is drawn in.
constexpr Rgb Black{0, 0, 0};
constexpr Rgb Blue{0, 0, 170};
constexpr Rgb Magenta{170, 0, 170};
constexpr Rgb LightGrey{170, 170, 170};
constexpr Rgb LightRed{255, 85, 85};
constexpr Rgb LightGreen{85, 255, 85};
constexpr Rgb Yellow{255, 255, 85};
constexpr Rgb LightMagenta{255, 85, 255};
constexpr Rgb LightCyan{85, 255, 255};
constexpr Rgb White{255, 255, 255};

using Colours = std::set<Rgb>;

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;

struct PngImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb At(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  // Every colour inside the character cell at column, row (from 1).
  Colours Cell(int column, int row) const {
    Colours seen;
    for (int y = (row - 1) * CellHeight; y < row * CellHeight; ++y)
      for (int x = (column - 1) * CellWidth; x < column * CellWidth; ++x) seen.insert(At(x, y));
    return seen;
  }
  Colours All() const {
    Colours seen;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) seen.insert(At(x, y));
    return seen;
  }
};

PngImage ReadPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PngImage drawn;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    ADD_FAILURE() << file << ": " << image.message;
    return drawn;
  }
  image.format = PNG_FORMAT_RGB;
  drawn.width = static_cast<int>(image.width);
  drawn.height = static_cast<int>(image.height);
  drawn.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, drawn.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << file << ": " << image.message;
    drawn = {};
  }
  png_image_free(&image);
  return drawn;
}

// Renders a screen file with ansilove into a PNG beside it and reads it.
PngImage Render(const fs::path& screenFile) {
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
  const PngImage drawn = Render(File("WELCOME2.CLR"));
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
  const PngImage drawn = Render(File("WELCOME2.BBS"));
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

// The six colours offered at the colour question, as a caller's terminal
// draws the text line of the .CLR file.
class TextColourPictures : public ScreenFilePictures,
                           public ::testing::WithParamInterface<std::tuple<const char*, const char*, Rgb>> {};

TEST_P(TextColourPictures, TypedTextTakesTheChosenColour) {
  const auto& [name, code, colour] = GetParam();
  WriteScreen("SFNWSLTR", code, "Newsletter");
  const PngImage drawn = Render(File("SFNWSLTR.CLR"));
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
