#include "platform/shown_text.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/codepage.h"

namespace ShownText {
namespace {

// The marks that turn the direction of the text after them, so that what
// a message shows is not what it says, and the byte-order mark, which
// shows as nothing at all and makes a word look like another.
constexpr std::array<char32_t, 12> HiddenMarks = {0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                                                  0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};

bool Printable(char32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
  return std::find(HiddenMarks.begin(), HiddenMarks.end(), code) == HiddenMarks.end();
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr std::string_view Letters = "abtnvfr";  // bytes 7 to 13
  if (byte >= 7 && byte <= 13) {
    out += '\\';
    out += Letters[byte - 7];
    return;
  }
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

bool ShellSafe(char c) {
  static constexpr std::string_view Marks = "%+,-./:=@^_";
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || byte >= 0x80 ||
         Marks.find(c) != std::string_view::npos;
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out;
  bool inPlain = false;    // inside '…'
  bool inEscaped = false;  // inside $'…'
  const auto enter = [&](bool plain) {
    if (plain ? inPlain : inEscaped) return;
    if (inPlain || inEscaped) out += '\'';
    out += plain ? "'" : "$'";
    inPlain = plain;
    inEscaped = !plain;
  };
  while (!text.empty()) {
    const Codepage::Utf8Character c = Codepage::FirstUtf8Character(text);
    if (c.length == 0 || !Printable(c.code)) {
      enter(false);
      const std::size_t length = std::max<std::size_t>(c.length, 1);
      for (std::size_t k = 0; k < length; ++k) AppendEscaped(out, static_cast<unsigned char>(text[k]));
      text.remove_prefix(length);
      continue;
    }
    enter(true);
    if (c.code == '\'') out += "'\\''";
    else out.append(text.substr(0, c.length));
    text.remove_prefix(c.length);
  }
  if (!inPlain && !inEscaped) return "''";
  return out + '\'';
}

namespace {

bool AllPrintable(std::string_view text) {
  for (std::string_view rest = text; !rest.empty();) {
    const Codepage::Utf8Character c = Codepage::FirstUtf8Character(rest);
    if (c.length == 0 || !Printable(c.code)) return false;
    rest.remove_prefix(c.length);
  }
  return true;
}

}  // namespace

std::string Name(std::string_view text) {
  // Bytes past ASCII pass only as printable UTF-8.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), ShellSafe) && AllPrintable(text);
  return plain ? std::string(text) : Quoted(text);
}

std::string Text(std::string_view text) { return AllPrintable(text) ? std::string(text) : Quoted(text); }

}  // namespace ShownText
