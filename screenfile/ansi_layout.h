// The layout of the .CLR file: the same picture coloured with ANSI escape sequences.
// Each operation gives the bytes of one moment, CR LF after every row; the
// form feed and LeadIn before the header are the screen's, not the layout's.
#pragma once

#include <string>

#include "screenfile/screen_content.h"

namespace AnsiLayout {

std::string Header(const Screen::Content& content);
std::string Line(const Screen::Content& content, const Screen::TextLine& line);
std::string Footer(const Screen::Content& content);

}  // namespace AnsiLayout
