#include "platform/batch_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"

namespace BatchInput {
namespace {

constexpr char32_t Tab = 0x09;
// The longest character in UTF-8, and a line end.
constexpr std::size_t MaxCharacterBytes = 4;
constexpr std::size_t MaxLineEndBytes = 2;

// The byte a character of a line is written as, or why it cannot be. A
// tab is kept as the editor keeps the Tab key.
std::string ByteOf(char32_t c, std::string& line) {
  if (c == Tab) {
    line += static_cast<char>(Tab);
    return {};
  }
  if (std::string refusal = Codepage::RefusalOf(c); !refusal.empty()) return refusal;
  line += static_cast<char>(Codepage::ToTextByte(c).byte);
  return {};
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
    const std::size_t end = input.find('\n');
    std::string_view bytes = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (end != std::string_view::npos && bytes.ends_with('\r')) bytes.remove_suffix(1);

    const auto characters = Codepage::DecodeUtf8(bytes);
    if (!characters) return Refuse(std::move(out), number, "not valid UTF-8");
    // The first fault in reading order is the one named.
    std::string line;
    for (char32_t c : *characters) {
      if (line.size() == static_cast<std::size_t>(limits.characters))
        return Refuse(std::move(out), number, "more than " + std::to_string(limits.characters) + " characters");
      if (std::string problem = ByteOf(c, line); !problem.empty()) return Refuse(std::move(out), number, problem);
    }
    out.lines.push_back(std::move(line));
  }
  return out;
}

Lines ReadStandardInput(Limits limits) {
  // The longest input that can be taken, and a little more: a prefix of
  // this length of anything longer already holds its first fault whole (a
  // line past the last, or a character past the last of a line), once a
  // character the cut may have split is dropped.
  const std::size_t most = static_cast<std::size_t>(limits.lines) *
                               (static_cast<std::size_t>(limits.characters) * MaxCharacterBytes + MaxLineEndBytes) +
                           2 * MaxCharacterBytes;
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
  if (got == most) {
    while (!input.empty() && (static_cast<unsigned char>(input.back()) & 0xC0) == 0x80) input.pop_back();
    if (!input.empty()) input.pop_back();
  }
  return Parse(input, limits);
}

}  // namespace BatchInput
