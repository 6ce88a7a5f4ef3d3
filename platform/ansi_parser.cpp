#include "platform/ansi_parser.h"

#include <algorithm>
#include <utility>

#include "platform/dos_palette.h"

namespace Ansi {
namespace {

constexpr unsigned char Escape = 0x1B;
constexpr int LargestNumber = 9999;

bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }

}  // namespace

Step Parser::Take(unsigned char byte) {
  Step step;
  step.byte = byte;
  if (held_.empty()) {
    if (byte != Escape) return step;
    held_.assign(1, static_cast<char>(Escape));
    length_ = 1;
    step.kind = Step::Kind::Within;
    return step;
  }
  const bool tooLong = grammar_.longest > 0 && length_ >= grammar_.longest;
  const bool opens = length_ == 1 && byte == '[';
  const bool ends = length_ >= 2 && (IsFinal(byte) || (grammar_.extraFinal != 0 && byte == grammar_.extraFinal));
  const bool continues = length_ >= 2 && IsParameter(byte);
  if (tooLong || !(opens || ends || continues)) {
    step.kind = Step::Kind::Broken;
    last_ = std::exchange(held_, std::string());
    step.held = last_;
    length_ = 0;
    return step;
  }
  ++length_;
  if (ends) {
    step.kind = Step::Kind::Sequence;
    last_ = std::exchange(held_, std::string());
    step.parameters = std::string_view(last_).substr(2);
    step.final = static_cast<char>(byte);
    length_ = 0;
    return step;
  }
  if (opens || held_.size() < 2 + grammar_.keptParameters) held_ += static_cast<char>(byte);
  step.kind = Step::Kind::Within;
  return step;
}

std::string Parser::TakeHeld() {
  length_ = 0;
  return std::exchange(held_, std::string());
}

bool Numbers(std::string_view parameters, std::vector<int>& numbers) {
  numbers.clear();
  if (parameters.empty()) return true;
  int value = 0;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(LargestNumber, value * 10 + (c - '0'));
    } else {
      return false;
    }
  }
  numbers.push_back(value);
  return true;
}

void Rendition::Apply(const std::vector<int>& numbers) {
  if (numbers.empty()) *this = Rendition{};
  for (int p : numbers) {
    if (p == 0) *this = Rendition{};
    else if (p == 1) bold = true;
    else if (p == 5 || p == 6) blink = true;
    else if (p == 7) reverse = true;
    else if (p == 22) bold = false;
    else if (p == 25) blink = false;
    else if (p == 27) reverse = false;
    else if (p >= 30 && p <= 37) foreground = p - 30;
    else if (p == 39) foreground = 7;
    else if (p >= 40 && p <= 47) background = p - 40;
    else if (p == 49) background = 0;
  }
}

std::uint8_t Rendition::DosForeground() const {
  return static_cast<std::uint8_t>(DosPalette::DosColourOfPaletteIndex(reverse ? background : foreground) | (bold ? 8 : 0));
}

std::uint8_t Rendition::DosBackground() const {
  return static_cast<std::uint8_t>(DosPalette::DosColourOfPaletteIndex(reverse ? foreground : background));
}

}  // namespace Ansi
