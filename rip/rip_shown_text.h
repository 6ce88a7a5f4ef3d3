// The texts a picture keeps beside its pixels (Rip::Picture::texts): each
// text command's and the text window's, in screen pixels, so that a viewer
// drawing in character cells can write them as characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "rip/rip_canvas.h"
#include "rip/rip_picture.h"
#include "rip/rip_text.h"

namespace RipShownText {

// A text command's text, just drawn at `at` (viewport pixels) in the
// canvas's colour, with the pixels in that colour under each letter;
// blanks at either end are left off.
void Graphics(std::vector<Rip::Text>& texts, RipCanvas::Canvas& canvas, const RipText::Style& style,
              RipCanvas::Point at, std::string_view text);

// One character of the text window in the cell `cell` (screen pixels),
// joined to the text it follows on its row.
void WindowCell(std::vector<Rip::Text>& texts, RipCanvas::Rect cell, unsigned char byte, std::uint8_t colour,
                std::uint8_t background);

// The window's rectangle scrolled up by `rows` pixels: its texts move with
// it, the top row's go.
void ScrollUp(std::vector<Rip::Text>& texts, RipCanvas::Rect window, int rows);

}  // namespace RipShownText
