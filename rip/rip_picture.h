// A .RIP file drawn as a caller's RIPscrip terminal draws it: the 640 × 350
// EGA screen in 16 colours, fed by the file's RIPscrip commands and by the
// text that follows them into the text window. It reads any .RIP, of this
// program or of another tool, and knows nothing of the layouts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Rip {

inline constexpr int Width = 640;
inline constexpr int Height = 350;
inline constexpr std::size_t MaxTexts = 4096;

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// A clickable region a scene left on the screen (a mouse field, or a
// button that is a mouse button), in screen pixels, and what a click sends.
struct MouseRegion {
  int x0, y0, x1, y1;
  std::string hostCommand;
  bool operator==(const MouseRegion&) const = default;
};

// A text the picture shows, as characters: its code page 437 bytes, the
// box its letters take (inclusive screen pixels, the capitals' top to the
// baseline), its colour and, for the text window's cells, the colour of
// the cells behind it. A viewer that has no pixels writes them where they
// stand.
struct Text {
  int x0, y0, x1, y1;
  std::string bytes;
  std::uint8_t colour;
  int background = -1;  // the text window's; -1: whatever is drawn there
  bool upwards = false;  // the first byte at the bottom, read upwards
  // A text command's, to tell the letters still there from those erased
  // and drawn over since: where each byte's glyph starts along the text
  // (pixels from x0, or upwards from y1), and where the last ends, one
  // past; and for each byte the pixels of its glyph's box (GlyphOf) in its
  // colour once it was drawn. Only for the bytes up to the first whose
  // glyph starts past the screen's edge; empty for the text window's.
  std::vector<int> along{};
  std::vector<int> drawn{};
  bool operator==(const Text&) const = default;
};

struct Letter {
  int x0, y0, x1, y1;  // inclusive screen pixels
};
// The part of a text's box that its byte i takes, the box shared out
// evenly, across or, upwards, from the bottom: where it stands as a
// character.
Letter LetterOf(const Text& text, std::size_t i);
// The box of byte i's own glyph, as wide as it advances (LetterOf where
// the text has no glyph width for it).
Letter GlyphOf(const Text& text, std::size_t i);

struct Picture {
  // One palette index (0 … 15) per pixel, row by row from the top left.
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(Width * Height, 0);
  // What each index shows as when the file ends; the EGA's 16 colours
  // unless the file set its own palette.
  std::array<Rgb, 16> palette{};
  // Every command met that is not drawn, once each, by its name and its
  // letters (for example "|1D define text variable"), for standard error.
  std::vector<std::string> unsupported;
  // What in the file is not RIPscrip at all (a cut-off command, a number
  // out of range), once each, for standard error; what could be drawn is.
  std::vector<std::string> problems;
  // The mouse fields and mouse buttons in force when the file ends, oldest
  // first.
  std::vector<MouseRegion> mouseRegions;
  // Every text drawn, oldest first: the text commands' (bitmap or stroked)
  // and the text window's, a row of its cells a text. Later drawing may
  // have covered some; at most MaxTexts are kept, the newest.
  std::vector<Text> texts;

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * Width + x]; }
};

Picture Draw(std::string_view fileBytes);

// The same, with a look at the picture after each command run (its letters
// and arguments as written), for a measurement that finds the command after
// which a picture goes wrong.
using AfterCommand = std::function<void(std::string_view letters, std::string_view arguments, const Picture&)>;
Picture Draw(std::string_view fileBytes, const AfterCommand& afterEach);

}  // namespace Rip
