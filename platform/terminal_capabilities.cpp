#include "platform/terminal_capabilities.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <variant>

// Last: its capability macros (bell, lines, columns …) would rewrite
// ordinary names in the headers above.
#include <term.h>

namespace TerminalCapabilities {
namespace {

using namespace std::string_view_literals;

using ScreenWriter::Capabilities;

using Member = std::variant<int Capabilities::*, bool Capabilities::*, std::string Capabilities::*>;
using Value = std::variant<int, bool, std::string_view>;

struct Field {
  const char* terminfo;
  Member member;
  Value xterm;  // of the member's type
};

// Parameterised strings stay in terminfo's notation: the writer expands them.
const Field Fields[] = {
    {"colors", &Capabilities::colours, 16},
    {"bce", &Capabilities::backColourErase, false},
    {"am", &Capabilities::autoMargins, true},
    {"xenl", &Capabilities::wrapPending, true},
    {"cup", &Capabilities::cursorAddress, "\x1b[%i%p1%d;%p2%dH"sv},
    {"cuu1", &Capabilities::cursorUp, "\x1b[A"sv},
    {"cud1", &Capabilities::cursorDown, "\n"sv},
    {"cub1", &Capabilities::cursorLeft, "\b"sv},
    {"cuf1", &Capabilities::cursorRight, "\x1b[C"sv},
    {"cuu", &Capabilities::parmUp, "\x1b[%p1%dA"sv},
    {"cud", &Capabilities::parmDown, "\x1b[%p1%dB"sv},
    {"cub", &Capabilities::parmLeft, "\x1b[%p1%dD"sv},
    {"cuf", &Capabilities::parmRight, "\x1b[%p1%dC"sv},
    {"cr", &Capabilities::carriageReturn, "\r"sv},
    {"ech", &Capabilities::eraseChars, "\x1b[%p1%dX"sv},
    {"setaf", &Capabilities::foreground, "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m"sv},
    {"setab", &Capabilities::background, "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m"sv},
    {"sgr0", &Capabilities::attributesOff, "\x1b[m"sv},
    {"bold", &Capabilities::bold, "\x1b[1m"sv},
    {"blink", &Capabilities::blink, "\x1b[5m"sv},
    {"clear", &Capabilities::clearScreen, "\x1b[H\x1b[2J"sv},
    {"ed", &Capabilities::clearToEnd, "\x1b[J"sv},
    {"rmam", &Capabilities::marginsOff, "\x1b[?7l"sv},
    {"smam", &Capabilities::marginsOn, "\x1b[?7h"sv},
    {"cnorm", &Capabilities::cursorNormal, "\x1b[?25h"sv},
    // Not sent to a terminal of unknown type: its cursor keys are read in
    // both of their forms anyway.
    {"smkx", &Capabilities::keypadOn, ""sv},
    {"rmkx", &Capabilities::keypadOff, ""sv},
};

// Where a field's value comes from: the loaded entry, or the table.
struct FromEntry {
  int operator()(const Field& f, int) const { return std::max(0, ::tigetnum(f.terminfo)); }
  bool operator()(const Field& f, bool) const { return ::tigetflag(f.terminfo) > 0; }
  std::string operator()(const Field& f, const std::string&) const { return String(f.terminfo); }
};

struct FromTable {
  int operator()(const Field& f, int) const { return std::get<int>(f.xterm); }
  bool operator()(const Field& f, bool) const { return std::get<bool>(f.xterm); }
  std::string operator()(const Field& f, const std::string&) const {
    return std::string(std::get<std::string_view>(f.xterm));
  }
};

template <typename Source>
Capabilities Load(Source source) {
  Capabilities caps;
  for (const Field& field : Fields) {
    std::visit([&](auto member) { caps.*member = source(field, caps.*member); }, field.member);
  }
  return caps;
}

}  // namespace

Capabilities FromTerminfo() { return Load(FromEntry{}); }

Capabilities XtermLike() { return Load(FromTable{}); }

std::optional<Capabilities> OfType(const char* terminalType) {
  TERMINAL* const before = cur_term;
  int error = 0;
  if (::setupterm(terminalType, STDOUT_FILENO, &error) != 0) {
    if (before != nullptr) ::set_curterm(before);
    return std::nullopt;
  }
  Capabilities caps = FromTerminfo();
  TERMINAL* const loaded = ::set_curterm(before);
  ::del_curterm(loaded);
  return caps;
}

std::string String(const char* name) {
  const char* s = ::tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1))) return {};
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p != '\0' && *p != '>') ++p;
      if (*p == '\0') break;
      continue;
    }
    out += *p;
  }
  return out;
}

}  // namespace TerminalCapabilities
