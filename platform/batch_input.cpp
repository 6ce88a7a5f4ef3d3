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

Lines Refuse(Lines lines, int line, std::string reason, bool ofTheLine = false) {
  lines.refusal = Refusal{line, std::move(reason), ofTheLine};
  return lines;
}

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Where a line too long for the screen is broken: after the last blank that
// leaves at most `most` characters before it, which is dropped, or after
// `most` characters where there is none. A blank at the very start leaves
// nothing before it and does not count.
struct Break {
  std::size_t end;   // the piece is line[0, end)
  std::size_t next;  // the rest starts here
};
Break BreakOf(std::string_view line, std::size_t most) {
  const std::size_t blank = line.substr(0, most + 1).find_last_of(' ');
  if (blank == std::string_view::npos || blank == 0) return {most, most};
  return {blank, blank + 1};
}

// Parse, where `more` says the input went on past what was read: a refused
// last line may then be longer than what it shows.
Lines ParseRead(std::string_view input, Limits limits, bool more) {
  Lines out;
  if (input.starts_with(ByteOrderMark)) input.remove_prefix(ByteOrderMark.size());
  const auto most = static_cast<std::size_t>(limits.characters);
  for (int number = 1; !input.empty(); ++number) {
    if (static_cast<int>(out.lines.size()) >= limits.lines)
      return Refuse(std::move(out), number, "more than " + std::to_string(limits.lines) + " lines");
    const std::size_t end = input.find('\n');
    std::string_view bytes = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (end != std::string_view::npos && bytes.ends_with('\r')) bytes.remove_suffix(1);

    const auto characters = Codepage::DecodeUtf8(bytes);
    if (!characters) return Refuse(std::move(out), number, "not valid UTF-8");
    // The first fault in reading order is the one named.
    std::string line;
    for (char32_t c : *characters) {
      if (line.size() == most && !limits.wrap) {
        const bool cut = more && input.empty();
        return Refuse(std::move(out), number,
                      "has " + std::string(cut ? "more than " : "") + std::to_string(characters->size()) +
                          " characters, a line holds " + std::to_string(most),
                      true);
      }
      if (std::string problem = ByteOf(c, line); !problem.empty()) return Refuse(std::move(out), number, problem);
    }
    std::string_view rest = line;
    while (rest.size() > most) {
      if (static_cast<int>(out.lines.size()) >= limits.lines)
        return Refuse(std::move(out), number, "more than " + std::to_string(limits.lines) + " lines once broken");
      const Break at = BreakOf(rest, most);
      out.lines.emplace_back(rest.substr(0, at.end));
      rest.remove_prefix(at.next);
    }
    if (rest.size() < line.size() && static_cast<int>(out.lines.size()) >= limits.lines)
      return Refuse(std::move(out), number, "more than " + std::to_string(limits.lines) + " lines once broken");
    out.lines.emplace_back(rest);
  }
  return out;
}

}  // namespace

std::string Describe(const Refusal& refusal) {
  if (refusal.line <= 0) return "standard input: " + refusal.reason;
  return "standard input, line " + std::to_string(refusal.line) + (refusal.ofTheLine ? " " : ": ") + refusal.reason;
}

Lines Parse(std::string_view input, Limits limits) { return ParseRead(input, limits, false); }

Lines ReadStandardInput(Limits limits) {
  // The longest input that can be taken, and a little more: a prefix of
  // this length of anything longer already holds its first fault whole (a
  // line past the last, or a character past the last of a line), once a
  // character the cut may have split is dropped.
  // Broken lines each take one blank more at most, and a byte-order mark
  // may come first.
  const std::size_t most =
      ByteOrderMark.size() +
      static_cast<std::size_t>(limits.lines) *
          ((static_cast<std::size_t>(limits.characters) + 1) * MaxCharacterBytes + MaxLineEndBytes) +
      4 * MaxCharacterBytes;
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
  return ParseRead(input, limits, got == most);
}

}  // namespace BatchInput
