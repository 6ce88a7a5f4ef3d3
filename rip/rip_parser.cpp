#include "rip/rip_parser.h"

namespace RipParser {

namespace {

constexpr char Soh = '\x01';
constexpr char Stx = '\x02';

bool IsLevelDigit(char c) { return c >= '1' && c <= '9'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes a board sends that take no place on the line: the screen files'
// form feed, lead-in and closing byte. A command line may still start
// after them.
bool TakesNoColumn(char c) { return c == '\f' || c == '\x02' || c == '\x03' || c == '\x10' || c == '\r'; }

class Scanner {
 public:
  Scanner(std::string_view bytes, const Sink& sink) : bytes_(bytes), sink_(sink) {}

  void Run() {
    std::size_t textStart = 0;
    bool lineStart = true;
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_];
      // ESC [ 1 ! turns RIPscrip off, so that command lines are shown as
      // text, and ESC [ 2 ! on again; the sequences go on to the text
      // window, which shows nothing of them.
      if (c == '\x1B' && Peek(1) == '[' && (Peek(2) == '1' || Peek(2) == '2') && Peek(3) == '!') {
        enabled_ = Peek(2) == '2';
      }
      const bool bang = c == '!' && lineStart;
      const bool header = c == Soh || c == Stx;
      if (enabled_ && (bang || header) && Peek(1) == '|') {
        FlushText(textStart, at_);
        ++at_;  // the "!" or the header byte; the "|" opens the first command
        CommandLine();
        textStart = at_;
        lineStart = true;
        continue;
      }
      if (c == '\n') {
        lineStart = true;
      } else if (!TakesNoColumn(c)) {
        lineStart = false;
      }
      ++at_;
    }
    FlushText(textStart, at_);
  }

 private:
  char Peek(std::size_t ahead) const {
    return at_ + ahead < bytes_.size() ? bytes_[at_ + ahead] : '\0';
  }

  void FlushText(std::size_t from, std::size_t to) {
    if (to > from && sink_.text) sink_.text(bytes_.substr(from, to - from));
  }

  // A line ending at at_ (LF, or CR LF): its length, 0 when none stands there.
  std::size_t LineEndAt(std::size_t at) const {
    if (at < bytes_.size() && bytes_[at] == '\n') return 1;
    if (at + 1 < bytes_.size() && bytes_[at] == '\r' && bytes_[at + 1] == '\n') return 2;
    return 0;
  }

  // From a "|" to the end of the line (its line end consumed), one command
  // per unescaped "|"; a backslash before the line end joins the next line.
  void CommandLine() {
    bool open = false;
    Command command;
    bool inName = false;
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_];
      if (const std::size_t end = LineEndAt(at_)) {
        at_ += end;
        break;
      }
      if (c == '\\') {
        if (const std::size_t end = LineEndAt(at_ + 1)) {
          at_ += 1 + end;  // continuation: the command goes on on the next line
          continue;
        }
        const char next = Peek(1);
        if (next == '|' || next == '!' || next == '\\') {
          if (open) Append(command, inName, next);
          at_ += 2;
          continue;
        }
      }
      if (c == '|') {
        if (open) Finish(command, inName);
        command = Command{};
        open = true;
        inName = true;
        ++at_;
        continue;
      }
      if (open) Append(command, inName, c);
      ++at_;
    }
    if (open) Finish(command, inName);
  }

  void Append(Command& command, bool& inName, char c) {
    if (!inName) {
      command.arguments += c;
      return;
    }
    command.name += c;
    // Level digits, then the letter: any byte that is no digit.
    if (!IsDigit(c)) inName = false;
  }

  void Finish(const Command& command, bool inName) {
    const std::string& name = command.name;
    if (name.empty()) {
      Problem("a \"|\" with no command letter");
      return;
    }
    if (inName) {
      Problem("a command of level digits and no letter");
      return;
    }
    if (name.size() > 1 && !IsLevelDigit(name[0])) {
      Problem("a command level that does not start with a digit 1 to 9");
      return;
    }
    if (name.size() - 1 > MaxLevelDigits) {
      Problem("a command level of more than nine digits");
      return;
    }
    if (sink_.command) sink_.command(command);
  }

  void Problem(std::string_view what) {
    if (sink_.problem) sink_.problem(what);
  }

  std::string_view bytes_;
  const Sink& sink_;
  std::size_t at_ = 0;
  bool enabled_ = true;
};

}  // namespace

void Parse(std::string_view bytes, const Sink& sink) { Scanner(bytes, sink).Run(); }

std::optional<int> MegaNum(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    if (value > (1 << 24)) return std::nullopt;  // no parameter is that wide
    value = value * 36 + digit;
  }
  return value;
}

}  // namespace RipParser
