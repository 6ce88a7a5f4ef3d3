#include "frontend/board_names.h"

#include "platform/codepage.h"
#include "platform/shown_text.h"

namespace BoardNames {
namespace {

// The byte for one character, or why there is none: what no text may hold,
// and the three characters that would break the name's RIPscrip text.
std::string ByteOf(char32_t c, std::string& bytes) {
  if (c == '|' || c == '!' || c == '\\')
    return ShownText::Quoted(Codepage::EncodeUtf8(c)) + " cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file";
  if (std::string refusal = Codepage::RefusalOf(c); !refusal.empty()) return refusal;
  bytes += static_cast<char>(Codepage::ToTextByte(c).byte);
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
  if (name.size() > width)
    return {{}, ShownText::Quoted(utf8) + " is " + std::to_string(name.size()) + " characters long; at most " +
                    std::to_string(width) + " fit"};
  const std::size_t left = (width - name.size()) / 2;
  return {std::string(left, ' ') + name + std::string(width - left - name.size(), ' '), {}};
}

}  // namespace BoardNames
