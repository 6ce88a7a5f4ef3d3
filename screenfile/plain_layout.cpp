#include "screenfile/plain_layout.h"
namespace PlainLayout {
void WriteHeader() {}
void WriteTextLine() {}
void WriteFooter() {}
}  // namespace PlainLayout
