#include "platform/terminal.h"
#include <cstdio>
#include <cstdlib>
namespace Terminal {
Console::Backend& Open() { std::fputs("vantrel: no terminal backend yet\n", stderr); std::exit(1); }
}  // namespace Terminal
