#include "screenfile/ansi_layout.h"
namespace AnsiLayout {
void WriteHeader() {}
void WriteTextLine() {}
void WriteFooter() {}
}  // namespace AnsiLayout
