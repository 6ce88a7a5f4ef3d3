// A .RIP drawn (Rip::Draw) as a picture to show or write, with what the
// drawing could not do named on standard error.
#pragma once

#include <string>
#include <string_view>

#include "view/terminal_picture.h"

namespace RipImage {

// shownName: the file's name as a message may show it.
TerminalPicture::Image Draw(std::string_view bytes, const std::string& shownName);

}  // namespace RipImage
