#include "frontend/board_names.h"

#include "platform/codepage.h"
#include "platform/shown_text.h"

namespace BoardNames {
namespace {

// The byte for one character, or why there is none.
std::string ByteOf(char32_t c, std::string& bytes) {
  using Kind = Codepage::TextByte::Kind;
  const Codepage::TextByte text = Codepage::ToTextByte(c);
  if (text.kind == Kind::Control) return "a control character (" + Codepage::CodePointName(c) + ") cannot stand in a name";
  if (c == '|' || c == '!' || c == '\\')
    return ShownText::Quoted(Codepage::EncodeUtf8(c)) + " cannot stand in a name: it starts or escapes a RIPscrip command in the .RIP file";
  if (text.kind == Kind::Missing)
    return "code page 437 has no " + ShownText::Quoted(Codepage::EncodeUtf8(c)) + " (" + Codepage::CodePointName(c) + ")";
  // The house (0x7F) is DEL to the board as well.
  if (text.kind == Kind::ControlGlyph || text.byte == 0x7F)
    return ShownText::Quoted(Codepage::EncodeUtf8(c)) + " would be written as the control byte " + Codepage::ByteName(text.byte) +
           ", which the board and the caller's terminal act on";
  bytes += static_cast<char>(text.byte);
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
