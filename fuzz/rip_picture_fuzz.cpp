// Rip::Draw fed any bytes, as a caller's terminal might be fed a damaged or
// hostile .RIP.
//
// Every input must end with the one 640 × 350 picture of indices 0 … 15,
// the notes for standard error cut at their bound, at most 128 mouse
// regions. The sanitizers catch any read or write out of bounds; the work
// budget keeps each input short.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "rip/rip_picture.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Rip::Picture picture = Rip::Draw(bytes);
  if (picture.pixels.size() != static_cast<std::size_t>(Rip::Width * Rip::Height)) Fail("the picture's size");
  for (std::uint8_t pixel : picture.pixels)
    if (pixel > 15) Fail("a pixel beyond the 16 colours");
  if (picture.problems.size() > 65 || picture.unsupported.size() > 65) Fail("the notes grew without bound");
  if (picture.mouseRegions.size() > 128) Fail("more than 128 mouse regions");
  return 0;
}
