#include "frontend/board_names.h"

#include <cstdio>

#include "platform/codepage.h"

namespace BoardNames {
namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The byte for one character, or why there is none.
std::string ByteOf(char32_t c, std::string& bytes) {
  if (IsControl(c)) return "a control character (U+" + Hex(c, 4) + ") cannot stand in a name";
  if (c == '|' || c == '!' || c == '\\')
    return "\"" + Codepage::EncodeUtf8(c) + "\" cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file";
  const auto byte = Codepage::FromUnicode(c);
  if (!byte) return "code page 437 has no \"" + Codepage::EncodeUtf8(c) + "\" (U+" + Hex(c, 4) + ")";
  if (*byte < 0x20 || *byte == 0x7F)
    return "\"" + Codepage::EncodeUtf8(c) + "\" would be written as the control byte 0x" + Hex(*byte, 2) +
           ", which the board and the caller's terminal act on";
  bytes += static_cast<char>(*byte);
  return {};
}

}  // namespace

Field CentredField(std::string_view utf8, std::size_t width) {
  const auto text = Codepage::DecodeUtf8(utf8);
  if (!text) return {{}, "not valid UTF-8"};
  std::string name;
  for (char32_t c : *text) {
    if (std::string problem = ByteOf(c, name); !problem.empty()) return {{}, problem};
  }
  // Only now is the name known to be safe to repeat in the message.
  if (name.size() > width)
    return {{}, "\"" + std::string(utf8) + "\" is " + std::to_string(name.size()) + " characters long; at most " +
                    std::to_string(width) + " fit"};
  const std::size_t left = (width - name.size()) / 2;
  return {std::string(left, ' ') + name + std::string(width - left - name.size(), ' '), {}};
}

}  // namespace BoardNames
