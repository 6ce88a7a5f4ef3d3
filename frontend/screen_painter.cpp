#include "frontend/screen_painter.h"
namespace ScreenPainter {
void PaintScreen() {}
void PaintSetupStatusBar() {}
void PaintWritingStatusBar() {}
}  // namespace ScreenPainter
