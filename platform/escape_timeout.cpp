#include "platform/escape_timeout.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace EscapeTimeout {

std::optional<int> FromEscdelay(const char* escdelay) {
  if (escdelay == nullptr) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(escdelay, &end, 0);
  if (end == escdelay || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

Timeout::Timeout(const char* escdelay) {
  const std::optional<int> set = FromEscdelay(escdelay);
  ms_ = set.value_or(DefaultMs);
  fixed_ = set.has_value();
}

// With the default's margin on top: the link's next gap may be a little
// longer than the one it showed.
void Timeout::Cover(int neededMs) {
  if (fixed_ || neededMs < ms_) return;
  ms_ = std::min(LongestMs, std::max(ms_, neededMs + DefaultMs));
}

}  // namespace EscapeTimeout
