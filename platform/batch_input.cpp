#include "platform/batch_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/codepage.h"

namespace BatchInput {
namespace {

constexpr unsigned char Tab = 0x09;
// The longest character in UTF-8, and a line end.
constexpr std::size_t MaxCharacterBytes = 4;
constexpr std::size_t MaxLineEndBytes = 2;

struct Decoded {
  char32_t character = 0;
  std::size_t length = 0;  // 0: no valid UTF-8 character starts here
};

// One character, held to the strict form: no over-long forms, no
// surrogates, nothing beyond U+10FFFF, no sequence cut short.
Decoded DecodeUtf8(std::string_view in) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;  // where the second byte may lie
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (in.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = at(i);
    if ((b & 0xC0) != 0x80 || (i == 1 && (b < low || b > high))) return {};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, length};
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The length of the line end at `in`, or 0 if none starts there.
std::size_t LineEndAt(std::string_view in) {
  if (in.starts_with("\n")) return 1;
  if (in.starts_with("\r\n")) return 2;
  return 0;
}

Lines Refuse(Lines lines, int line, std::string reason) {
  lines.refusal = Refusal{line, std::move(reason)};
  return lines;
}

}  // namespace

Lines Parse(std::string_view input, Limits limits) {
  Lines out;
  while (!input.empty()) {
    const int number = static_cast<int>(out.lines.size()) + 1;
    if (number > limits.lines) return Refuse(std::move(out), number, "more than " + std::to_string(limits.lines) + " lines");
    std::string line;
    std::size_t end = 0;
    while (!input.empty() && (end = LineEndAt(input)) == 0) {
      const Decoded d = DecodeUtf8(input);
      if (d.length == 0) return Refuse(std::move(out), number, "not UTF-8");
      const std::string_view shown = input.substr(0, d.length);
      input.remove_prefix(d.length);
      if (d.character == Tab) {
        line += static_cast<char>(Tab);
      } else if (IsControl(d.character)) {
        return Refuse(std::move(out), number, "a control character (" + CodePoint(d.character) + ")");
      } else {
        const auto byte = Codepage::FromUnicode(d.character);
        if (!byte) {
          return Refuse(std::move(out), number,
                        "'" + std::string(shown) + "' (" + CodePoint(d.character) + ") is not in code page 437");
        }
        // The glyphs of code page 437's control range (☺ … ▼) stand for
        // bytes the editor takes as keys (◘ Backspace, ♪ Enter, ← Escape):
        // the keyboard refuses them as text, and so does a batch run.
        if (*byte < 0x20) {
          return Refuse(std::move(out), number,
                        "'" + std::string(shown) + "' (" + CodePoint(d.character) +
                            ") stands for a control byte of code page 437");
        }
        line += static_cast<char>(*byte);
      }
      if (static_cast<int>(line.size()) > limits.characters) {
        return Refuse(std::move(out), number, "more than " + std::to_string(limits.characters) + " characters");
      }
    }
    input.remove_prefix(end);
    out.lines.push_back(std::move(line));
  }
  return out;
}

Lines ReadStandardInput(Limits limits) {
  // The longest input that can be taken, and a character more: a prefix of
  // this length of anything longer already holds its first fault (a line
  // past the last, or a character past the last of a line), complete.
  const std::size_t most = static_cast<std::size_t>(limits.lines) *
                               (static_cast<std::size_t>(limits.characters) * MaxCharacterBytes + MaxLineEndBytes) +
                           MaxCharacterBytes;
  std::string input(most, '\0');
  std::size_t got = 0;
  while (got < most) {
    const ssize_t n = ::read(STDIN_FILENO, input.data() + got, most - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input left non-blocking by whoever started us.
      pollfd wait{STDIN_FILENO, POLLIN, 0};
      ::poll(&wait, 1, -1);
      continue;
    }
    Lines failed;
    failed.refusal = Refusal{0, std::strerror(errno)};
    return failed;
  }
  input.resize(got);
  return Parse(input, limits);
}

}  // namespace BatchInput
