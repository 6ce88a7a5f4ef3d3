// A name from outside (a file name on the command line) as a message may
// show it: printable UTF-8 as it is, every control character and every byte
// that is no UTF-8 as \xNN, so a name can never act on the terminal.
// For the lead: to be merged into platform/shown_text, which does the same
// for every outside value; this copy serves --show and --render until then.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace QuotedName {

inline std::string Shown(std::string_view name) {
  std::string out;
  auto escape = [&out](unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
  };
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) {
      if (lead < 0x20 || lead == 0x7F || lead == '\\') lead == '\\' ? void(out += "\\\\") : escape(lead);
      else out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    char32_t c = length == 0 ? 0 : lead & (0x7F >> length);
    bool whole = length != 0 && i + length <= name.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      whole = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates, beyond U+10FFFF and the C1 controls are
    // no text to show.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    whole = whole && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0x80 && c <= 0x9F);
    if (whole) {
      out.append(name.substr(i, length));
      i += length;
    } else {
      escape(lead);
      ++i;
    }
  }
  return out;
}

}  // namespace QuotedName
