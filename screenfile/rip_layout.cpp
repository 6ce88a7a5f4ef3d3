#include "screenfile/rip_layout.h"
namespace RipLayout {
void WriteHeader() {}
void WriteTextLine() {}
void WriteFooter() {}
}  // namespace RipLayout
