// The terminal's output read as a terminal would: split into escape
// sequences and text with every byte no writer of ours means to send
// named, and the state the output leaves the terminal in (colours, modes,
// keypad, scrolling region) held against the terminal's defaults.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace e2e {

struct Sequence {
  std::size_t offset;
  char introducer;  // '[' CSI, ']' OSC, or the byte after ESC
  std::string parameters;
  std::string intermediates;
  char final = 0;
};

struct OutputReading {
  std::vector<Sequence> sequences;
  std::vector<std::string> problems;  // bytes no writer of ours means to send
};

// "0x1B": a byte named as the program's own messages name it.
inline std::string HexByte(unsigned char b) { return Codepage::ByteName(b); }

// Splits the output into escape sequences and text. Outside well-formed
// CSI and OSC sequences, the charset designations of sgr0, the keypad
// modes and the two-byte cursor moves of terminfo, only BEL, BS, LF, CR and SI may stand among the C0 bytes; the rest
// must be UTF-8 without C1 controls (U+0080–U+009F) or DEL.
inline OutputReading ReadOutput(std::string_view out) {
  OutputReading reading;
  auto problem = [&](std::size_t at, const std::string& what) {
    if (reading.problems.size() < 20) reading.problems.push_back("offset " + std::to_string(at) + ": " + what);
  };
  std::size_t i = 0;
  while (i < out.size()) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      if (i + 1 >= out.size()) {
        problem(i, "a lone ESC at the end");
        break;
      }
      const char second = out[i + 1];
      Sequence seq{i, second, "", "", 0};
      if (second == '[') {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3F) seq.parameters += out[j++];
        while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x2F) seq.intermediates += out[j++];
        if (j >= out.size() || out[j] < 0x40 || out[j] > 0x7E) {
          problem(i, "a broken CSI sequence");
          i = j;
          continue;
        }
        seq.final = out[j];
        reading.sequences.push_back(seq);
        i = j + 1;
      } else if (second == ']') {
        std::size_t j = i + 2;
        while (j < out.size() && out[j] != '\a' && !(out[j] == 0x1B && j + 1 < out.size() && out[j + 1] == '\\')) {
          seq.parameters += out[j++];
        }
        if (j >= out.size()) {
          problem(i, "an OSC sequence without its end");
          break;
        }
        reading.sequences.push_back(seq);
        i = j + (out[j] == '\a' ? 1 : 2);
      } else if ((second == '(' || second == ')') && i + 2 < out.size()) {
        seq.final = out[i + 2];
        reading.sequences.push_back(seq);
        i += 3;
      } else if (std::string_view("=>DEM78").find(second) != std::string_view::npos) {
        // Keypad modes; index, next line and reverse index (the cursor moves
        // of screen, tmux and PuTTY); cursor save and restore.
        reading.sequences.push_back(seq);
        i += 2;
      } else {
        problem(i, "ESC followed by " + HexByte(static_cast<unsigned char>(second)));
        i += 2;
      }
      continue;
    }
    if (b < 0x20) {
      // SI ends the sgr0 of the Linux console and the VT100 (back to the G0
      // character set).
      if (b != '\a' && b != '\b' && b != '\n' && b != '\r' && b != 0x0F) problem(i, "the control byte " + HexByte(b));
      ++i;
      continue;
    }
    if (b == 0x7F) {
      problem(i, "DEL");
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    // UTF-8, strictly.
    std::size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    if (length == 0 || i + length > out.size()) {
      problem(i, "not UTF-8: " + HexByte(b));
      ++i;
      continue;
    }
    // The code page's strict reader: no overlong form, no surrogate.
    const std::optional<std::u32string> one = Codepage::DecodeUtf8(out.substr(i, length));
    if (!one || one->size() != 1) {
      problem(i, "not UTF-8 from " + HexByte(b));
      ++i;
      continue;
    }
    const char32_t c = one->front();
    if (c >= 0x80 && c <= 0x9F) problem(i, "the C1 control U+00" + HexByte(static_cast<unsigned char>(c)).substr(2));
    i += length;
  }
  return reading;
}

inline ::testing::AssertionResult OnlyMeantBytes(std::string_view out) {
  const OutputReading reading = ReadOutput(out);
  if (reading.problems.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "the terminal received bytes no writer means to send:\n";
  for (const std::string& p : reading.problems) failure << "  " << p << "\n";
  return failure;
}

inline std::vector<std::string> Split(std::string_view text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(by, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The terminal as the output leaves it: the pen after every SGR, the DEC
// private modes, the keypad, the scrolling region; each must be back at the
// terminal's default once the program is done.
inline ::testing::AssertionResult TerminalGivenBack(std::string_view out) {
  const OutputReading reading = ReadOutput(out);
  bool foreground = false, background = false;  // a colour other than the default is set
  std::map<int, bool> attributes;               // SGR attribute number → on
  std::map<int, bool> modes;                    // DEC private mode → set
  bool keypadApplication = false, region = false;
  for (const Sequence& seq : reading.sequences) {
    if (seq.introducer == '=' || seq.introducer == '>') {
      keypadApplication = seq.introducer == '=';
      continue;
    }
    if (seq.introducer != '[' || !seq.intermediates.empty()) continue;
    if (seq.final == 'r' && (seq.parameters.empty() || seq.parameters[0] != '?')) {
      region = !seq.parameters.empty();
      continue;
    }
    if ((seq.final == 'h' || seq.final == 'l') && !seq.parameters.empty() && seq.parameters[0] == '?') {
      for (const std::string& p : Split(std::string_view(seq.parameters).substr(1), ';')) {
        if (!p.empty()) modes[std::stoi(p)] = seq.final == 'h';
      }
      continue;
    }
    if (seq.final != 'm' || (!seq.parameters.empty() && seq.parameters[0] >= '<')) continue;
    const std::vector<std::string> params = Split(seq.parameters, ';');
    for (std::size_t k = 0; k < params.size(); ++k) {
      const std::string head = params[k].substr(0, params[k].find(':'));
      const int n = head.empty() ? 0 : std::stoi(head);
      if (n == 0) {
        foreground = background = false;
        attributes.clear();
      } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
        foreground = true;
      } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
        background = true;
      } else if (n == 38 || n == 48) {
        (n == 38 ? foreground : background) = true;
        if (params[k].find(':') == std::string::npos && k + 1 < params.size()) {
          k += params[k + 1] == "5" ? 2 : params[k + 1] == "2" ? 4 : 1;
        }
      } else if (n == 39) {
        foreground = false;
      } else if (n == 49) {
        background = false;
      } else if (n == 22) {
        attributes.erase(1);
        attributes.erase(2);
      } else if (n >= 23 && n <= 29) {
        attributes.erase(n - 20);
      } else if (n >= 1 && n <= 9) {
        attributes[n] = true;
      }
    }
  }
  std::ostringstream left;
  if (foreground || background) left << "  colours are left set\n";
  for (const auto& [n, on] : attributes) left << "  SGR attribute " << n << " is left on\n";
  // Modes the program may touch, with the terminal's default.
  static const std::map<int, bool> Defaults = {{1, false},     {7, true},      {25, true},     {47, false},
                                               {1047, false},  {1049, false},  {1000, false},  {1002, false},
                                               {1003, false},  {1006, false},  {2004, false}};
  for (const auto& [mode, set] : modes) {
    auto d = Defaults.find(mode);
    if (d != Defaults.end() && d->second != set) left << "  DEC private mode " << mode << " is left " << (set ? "set" : "reset") << "\n";
  }
  if (keypadApplication) left << "  the keypad is left in application mode\n";
  if (region) left << "  a scrolling region is left set\n";
  if (left.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal is not given back:\n" << left.str();
}

}  // namespace e2e
