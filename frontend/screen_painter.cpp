#include "frontend/screen_painter.h"

#include <string>

#include "frontend/run_state.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "screenfile/screen_texts.h"

namespace ScreenPainter {
namespace {

using enum Console::Colour;

// The frame spans columns 3 to 76 and rows 3 to 21; its inside is 72 wide.
constexpr int FrameLeft = 3;
constexpr int FrameTop = 3;
constexpr int FrameBottom = 21;
constexpr int InsideWidth = 72;
constexpr int StatusRow = 24;

// The name at the left of the title bar, the version at its right.
constexpr std::string_view TitleName = "  VANTREL";
constexpr std::string_view TitleVersion = "Version " VANTREL_VERSION "  ";
static_assert(TitleName.size() + TitleVersion.size() < Console::Columns);
const std::string TitleLine = std::string(TitleName) +
                              std::string(Console::Columns - TitleName.size() - TitleVersion.size(), ' ') +
                              std::string(TitleVersion);
const std::string Caption = std::string(1, Glyph::IdenticalTo) + " WELCOME/SFNWSLTR " + Glyph::IdenticalTo;
const std::string SetupStatusText = std::string(" 15 Lines Max ") + Glyph::Vertical +
                                    " Press < ENTER > to save a line!  " + Glyph::Vertical + " " +
                                    std::string(StatusCredit);
const std::string Shade(2, Glyph::MediumShade);

void Colours(int text, int background) {
  Console::SetTextColour(text);
  Console::SetBackground(background);
}

std::string Repeat(char glyph, int count) { return std::string(static_cast<std::size_t>(count), glyph); }

// Both status bars stand on the light grey ground from column 3 and end the
// line, so the cursor rests on row 25 without anything being written there.
void StartStatusBar() {
  Console::MoveCursor(3, StatusRow);
  Colours(Black, LightGrey);
}

}  // namespace

void PaintScreen() {
  Console::SetBackground(Black);
  Console::ClearScreen();

  // The status bar's ground first: its 80th blank wraps the cursor onto row
  // 25 without scrolling, which a write on row 25 itself could not promise.
  Console::MoveCursor(1, StatusRow);
  Colours(Black, LightGrey);
  Console::Write(Repeat(' ', Console::Columns));

  Console::MoveCursor(1, 1);
  Colours(Black, LightGrey);
  Console::Write(TitleLine);

  // Rows 2 to 23, one glyph per write.
  Colours(LightGrey, Black);
  for (int cell = 0; cell < 22 * Console::Columns; ++cell) Console::Write(Glyph::MediumShade);

  Console::MoveCursor(FrameLeft, FrameTop);
  Colours(White, Blue);
  Console::Write(Glyph::BlackSquare + Repeat(Glyph::Horizontal, 25) + Glyph::VerticalAndLeft);
  Colours(Blue, LightGrey);
  Console::Write(Caption);
  Colours(White, Blue);
  Console::Write(Glyph::VerticalAndRight + Repeat(Glyph::Horizontal, 25) + Glyph::BlackSquare);
  Console::EndLine();

  for (int row = FrameTop + 1; row < FrameBottom; ++row) {
    Console::MoveCursor(FrameLeft, row);
    Colours(White, Blue);
    Console::Write(Glyph::Vertical + Repeat(' ', InsideWidth) + Glyph::Vertical);
    Colours(DarkGrey, Black);
    Console::Write(Shade);
    Console::EndLine();
    Colours(White, Blue);
  }

  Console::MoveCursor(FrameLeft, FrameBottom);
  Colours(White, Blue);
  Console::Write(Glyph::BlackSquare + Repeat(Glyph::Horizontal, InsideWidth) + Glyph::BlackSquare);
  Colours(DarkGrey, Black);
  Console::Write(Shade);
  Console::EndLine();

  // The shadow under the frame, two columns in from its left edge.
  Console::MoveCursor(FrameLeft + 2, FrameBottom + 1);
  Colours(DarkGrey, Black);
  for (int pair = 0; pair < 37; ++pair) Console::Write(Shade);
  Console::EndLine();

  Colours(LightGrey, Blue);
}

void PaintSetupStatusBar() {
  StartStatusBar();
  Console::Write(SetupStatusText);
  Console::EndLine();
}

void PaintWritingStatusBar(std::string_view sysopNameField) {
  StartStatusBar();
  Console::Write(std::string("< ESC=Exit >  ") + Glyph::Vertical + " Date:  ");
  Console::Write(RunState.DateStamp);
  Console::Write(std::string("  ") + Glyph::Vertical + " Saved:  ");
  Console::Write(RunState.BaseName);
  Console::Write(std::string("  ") + Glyph::Vertical + " ");
  Console::Write(sysopNameField);
  Console::EndLine();
}

}  // namespace ScreenPainter
