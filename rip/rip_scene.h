// Everything a RIPscrip scene keeps between commands: the screen and its
// drawing state, the text window, the font, the drawing position, the
// button style, the clipboard and the open text region, with the picture
// the scene is drawn into and the notes it collects for standard error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rip/rip_canvas.h"
#include "rip/rip_picture.h"
#include "rip/rip_shown_text.h"
#include "rip/rip_text.h"
#include "rip/rip_text_window.h"

namespace RipScene {

// How the next buttons look and behave (the button style command).
struct ButtonStyle {
  int width = 0, height = 0;  // both above 0: every button this size
  int orientation = 2;        // label above, left, centre, right, below
  int flags = 0, bevel = 0;
  std::uint8_t labelColour = 15, shadowColour = 0;
  std::uint8_t bright = 15, dark = 8, surface = 7;
  int group = 0, flags2 = 0;
  std::uint8_t underlineColour = 15, cornerColour = 7;
};

// The style's flags, by what they do.
namespace Flag {
inline constexpr int Clipboard = 1, Invertable = 2, Chisel = 8, Recessed = 16, Dropshadow = 32, AutoClip = 64,
                     Icon = 128, Plain = 256, Bevel = 512, Mouse = 1024, Underline = 2048, Sunken = 32768;
inline constexpr int HighlightHotkey = 2, LeftJustify = 8, RightJustify = 16;  // in flags2
}  // namespace Flag

struct Clipboard {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool Empty() const { return pixels.empty(); }
};

// At most this many mouse regions stand at once.
inline constexpr std::size_t MaxMouseRegions = 128;
// Each list of notes holds at most this many, then says it was cut.
inline constexpr std::size_t MaxNotes = 64;

struct Scene {
  explicit Scene(Rip::Picture& picture)
      : picture(picture), canvas(picture.pixels), window(canvas, picture.texts) {}

  Rip::Picture& picture;
  RipCanvas::Canvas canvas;
  RipTextWindow::TextWindow window;
  RipText::Style font;
  RipCanvas::Point position{0, 0};
  ButtonStyle buttonStyle;
  Clipboard clipboard;
  std::array<std::uint8_t, 16> palette{};
  // The text region opened by the begin-text command, in viewport pixels,
  // and where its next line goes.
  bool inTextRegion = false;
  RipCanvas::Rect textRegion{};
  int textRegionY = 0;

  // Graphics text, drawn and noted in the picture's texts.
  RipCanvas::Point DrawText(const RipText::Style& style, RipCanvas::Point at, std::string_view text) {
    const RipCanvas::Point after = RipText::Draw(canvas, style, at, text);
    RipShownText::Graphics(picture.texts, canvas, style, at, text);
    return after;
  }

  void Unsupported(std::string_view what) { Note(picture.unsupported, what); }
  void Problem(std::string_view what) { Note(picture.problems, what); }
  void AddMouseRegion(Rip::MouseRegion region) {
    if (picture.mouseRegions.size() >= MaxMouseRegions) {
      Problem("more than 128 mouse fields and buttons at once; the rest are not taken");
      return;
    }
    picture.mouseRegions.push_back(std::move(region));
  }

 private:
  static void Note(std::vector<std::string>& notes, std::string_view what) {
    for (const std::string& note : notes)
      if (note == what) return;
    if (notes.size() == MaxNotes) {
      notes.emplace_back("… and more");
      return;
    }
    if (notes.size() > MaxNotes) return;
    notes.emplace_back(what);
  }
};

}  // namespace RipScene
