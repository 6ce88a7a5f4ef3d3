// The program's fixed screen: title bar, shade, framed work area, status bars.
#pragma once

#include <string_view>

#include "vantrel_version.h"

namespace ScreenPainter {

// The credit on the setup status bar, columns 54 to 79.
inline constexpr std::string_view StatusCredit = "VANTREL " VANTREL_VERSION " by its authors";
static_assert(StatusCredit.size() == 26);

void PaintScreen();
void PaintSetupStatusBar();
// sysopNameField: the board's, SysopNameWidth bytes.
void PaintWritingStatusBar(std::string_view sysopNameField);

}  // namespace ScreenPainter
