// The screen model under arbitrary file bytes: it must end, stay within its
// rows, and hold only what a DOS screen can show — DOS colours, no byte the
// board or the cursor takes, no empty screen but the only one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "view/screen_model.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Bytes the board or the cursor takes, never drawn.
bool Taken(unsigned char byte) {
  return byte == 0x02 || byte == 0x03 || byte == 0x10 || byte == '\r' || byte == '\n' || byte == '\b' ||
         byte == '\t' || byte == 0x0C;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ScreenModel::Reading reading = ScreenModel::Read(bytes);
  if (reading.screens.empty()) Fail("no screen at all");
  std::size_t rows = 0;
  for (const ScreenModel::Screen& screen : reading.screens) {
    if (screen.rows.empty() && reading.screens.size() > 1) Fail("an empty screen among others");
    rows += screen.rows.size();
    for (const ScreenModel::Row& row : screen.rows) {
      for (const ScreenModel::Cell& cell : row) {
        if (cell.foreground > 15 || cell.background > 7) Fail("a colour DOS has not");
        if (Taken(cell.byte)) Fail("a byte the board or the cursor takes was drawn");
      }
    }
  }
  if (rows > static_cast<std::size_t>(ScreenModel::MaxRows)) Fail("more rows than the limit");
  return 0;
}
