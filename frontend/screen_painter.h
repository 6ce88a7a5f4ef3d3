// The program's fixed screen: title bar, shade, framed work area, status bars.
#pragma once

#include <string_view>

namespace ScreenPainter {

// The credit on the setup status bar, columns 54 to 79.
inline constexpr std::string_view StatusCredit = "VANTREL 3.2 by its authors";
static_assert(StatusCredit.size() == 26);

void PaintScreen();
void PaintSetupStatusBar();
void PaintWritingStatusBar();

}  // namespace ScreenPainter
