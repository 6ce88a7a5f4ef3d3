#include "platform/batch_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"

namespace BatchInput {
namespace {

constexpr char32_t Tab = 0x09;
constexpr char32_t NoBreakSpace = 0xA0;
// The longest character in UTF-8, and a line end.
constexpr std::size_t MaxCharacterBytes = 4;
constexpr std::size_t MaxLineEndBytes = 2;

// The bytes a character of a line is written as, or why it cannot be. A
// tab is kept as the editor keeps the Tab key.
std::string BytesOf(char32_t c, bool translit, std::string& line) {
  if (c == Tab) {
    line += static_cast<char>(Tab);
    return {};
  }
  // Code page 437's own characters stay; the no-break space too is
  // taken for the blank it stands for, not byte 0xFF.
  if (translit && (Codepage::ToTextByte(c).kind != Codepage::TextByte::Kind::Byte || c == NoBreakSpace)) {
    if (const std::string_view nearest = Codepage::Transliterated(c); !nearest.empty()) {
      line += nearest;
      return {};
    }
  }
  if (std::string refusal = Codepage::RefusalOf(c); !refusal.empty()) return refusal;
  line += static_cast<char>(Codepage::ToTextByte(c).byte);
  return {};
}

// A byte of code page 437 input: the screen's byte as it is, but for the
// control range, whose bytes the board and the caller's terminal act on.
std::string ByteOf(unsigned char byte, std::string& line) {
  if (byte < 0x20 && byte != Tab) return "the control byte " + Codepage::ByteName(byte);
  line += static_cast<char>(byte);
  return {};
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

// A DOS editor's end-of-file mark after the last line.
constexpr char EndOfFileMark = '\x1A';

// One input line as code page 437 bytes, with the first character that
// cannot be written; `count` is the characters it holds, each refused one
// counted once.
struct Converted {
  std::string bytes;
  std::string problem;
  std::size_t count = 0;
};
Converted Convert(std::string_view bytes, Limits limits) {
  Converted out;
  if (limits.cp437) {
    for (char c : bytes) {
      std::string problem = ByteOf(static_cast<unsigned char>(c), out.bytes);
      if (!problem.empty() && out.problem.empty()) out.problem = std::move(problem);
    }
    out.count = bytes.size();
    return out;
  }
  const auto characters = Codepage::DecodeUtf8(bytes);
  if (!characters) {
    out.problem = "not valid UTF-8";
    return out;
  }
  std::size_t refused = 0;
  for (char32_t c : *characters) {
    std::string problem = BytesOf(c, limits.translit, out.bytes);
    if (problem.empty()) continue;
    ++refused;
    if (out.problem.empty()) out.problem = std::move(problem);
  }
  out.count = out.bytes.size() + refused;
  return out;
}

// Parse, where `more` says the input went on past what was read: a refused
// last line may then be longer than what it shows.
Lines ParseRead(std::string_view input, Limits limits, bool more) {
  Lines out;
  if (!limits.cp437 && input.starts_with(ByteOrderMark)) input.remove_prefix(ByteOrderMark.size());
  if (limits.cp437 && !more && input.ends_with(EndOfFileMark)) input.remove_suffix(1);
  const auto most = static_cast<std::size_t>(limits.characters);
  const auto refuse = [&](int line, std::string reason, bool ofTheLine = false) {
    out.refusals.push_back(Refusal{line, std::move(reason), ofTheLine});
  };
  const std::string limit = "more than " + std::to_string(limits.lines) + " lines";
  // The line limit counted as the screen's lines: the lines so made with
  // --wrap, which may be more than the input's.
  const auto overflow = [&](int number) {
    if (limits.wrap)
      refuse(number, "makes screen line " + std::to_string(limits.lines + 1) + " once broken: " + limit, true);
    else
      refuse(number, limit);
  };
  for (int number = 1; !input.empty(); ++number) {
    if (static_cast<int>(out.lines.size()) >= limits.lines) {
      overflow(number);
      break;
    }
    const std::size_t end = input.find('\n');
    std::string_view bytes = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (end != std::string_view::npos && bytes.ends_with('\r')) bytes.remove_suffix(1);

    const Converted line = Convert(bytes, limits);
    const bool tooLong = line.count > most && !limits.wrap;
    if (!line.problem.empty()) refuse(number, line.problem);
    if (tooLong) {
      const bool cut = more && input.empty();
      refuse(number,
             "has " + std::string(cut ? "more than " : "") + std::to_string(line.count) + " characters, a line holds " +
                 std::to_string(most) + " (--wrap breaks it)",
             true);
    }
    if (!line.problem.empty() || tooLong) {
      out.lines.emplace_back();  // its place in the count of lines
      continue;
    }
    std::string_view rest = line.bytes;
    bool full = false;
    while (rest.size() > most && !full) {
      const Break at = BreakOf(rest, most);
      out.lines.emplace_back(rest.substr(0, at.end));
      rest.remove_prefix(at.next);
      full = static_cast<int>(out.lines.size()) >= limits.lines;
    }
    if (full) {
      overflow(number);
      break;
    }
    out.lines.emplace_back(rest);
  }
  return out;
}

}  // namespace

std::string DescribeAll(const std::vector<Refusal>& refusals) {
  std::string text;
  for (const Refusal& refusal : refusals) text += (text.empty() ? "" : "\n") + Describe(refusal);
  return text;
}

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
    failed.refusals.push_back(Refusal{0, std::strerror(errno)});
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
