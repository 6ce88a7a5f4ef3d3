// Checks of what --show writes: glyphs and line ends with SGR colours, and
// no other sequence.
#pragma once

#include <string>

namespace e2e {

// Whether every ESC in out starts an SGR (ESC [ digits and ';' m).
inline bool OnlyColours(const std::string& out) {
  for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    std::size_t end = at + 1;
    if (end >= out.size() || out[end] != '[') return false;
    while (++end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) {
    }
    if (end >= out.size() || out[end] != 'm') return false;
  }
  return true;
}

// The text without its SGR sequences (of output that OnlyColours passes).
inline std::string WithoutColours(const std::string& out) {
  std::string plain;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      i = out.find('m', i);
      if (i == std::string::npos) break;
      continue;
    }
    plain += out[i];
  }
  return plain;
}

}  // namespace e2e
