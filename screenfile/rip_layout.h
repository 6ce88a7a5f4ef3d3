// The layout of the .RIP file: a RIPscrip scene, then the text lines as ANSI text.
// Each operation gives the bytes of one moment, CR LF after every row; the
// form feed and LeadIn before the header are the screen's, not the layout's.
#pragma once

#include <string>

#include "screenfile/screen_content.h"

namespace RipLayout {

std::string Header(const Screen::Content& content);
std::string Line(const Screen::Content& content, const Screen::TextLine& line);
std::string Footer(const Screen::Content& content);

}  // namespace RipLayout
