#include "view/screen_model.h"

#include <algorithm>
#include <string>

#include "platform/dos_palette.h"

namespace ScreenModel {
namespace {

constexpr char Escape = 0x1B;
// Longer than any sequence a screen uses; an ESC [ that runs on further is
// no sequence, and shows as its glyphs.
constexpr std::size_t LongestSequence = 32;
constexpr int LargestNumber = 9999;
constexpr int TabWidth = 8;

// The length of the CSI sequence at the start of bytes (ESC '[' … final),
// or 0 when it is cut off, holds a byte no sequence holds, or runs too long.
std::size_t SequenceLength(std::string_view bytes) {
  for (std::size_t i = 2; i < bytes.size() && i < LongestSequence; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (c < 0x20 || c > 0x3F) return 0;
  }
  return 0;
}

// The numbers of "1;;35": {1, 0, 35}; none for "". Empty when the
// parameters hold anything but digits and ';'.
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

int First(const std::vector<int>& numbers, int fallback) {
  return numbers.empty() || numbers[0] == 0 ? fallback : numbers[0];
}

class Reader {
 public:
  Reading Take(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && !reading_.cut;) {
      if (bytes[i] == Escape && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        if (const std::size_t length = SequenceLength(bytes.substr(i)); length > 0) {
          Sequence(bytes.substr(i + 2, length - 3), bytes[i + length - 1]);
          i += length;
          continue;
        }
      }
      Byte(static_cast<unsigned char>(bytes[i]));
      ++i;
    }
    if (!screen_.rows.empty() || reading_.screens.empty()) reading_.screens.push_back(std::move(screen_));
    return std::move(reading_);
  }

 private:
  void Byte(unsigned char byte) {
    switch (byte) {
      case 0x02:
      case 0x03:
      case 0x10:
        return;
      case '\r':
        column_ = 0;
        return;
      case '\n':
        ++row_;
        return;
      case '\b':
        column_ = std::max(0, column_ - 1);
        return;
      case '\t':
        column_ = std::min(Columns - 1, (column_ / TabWidth + 1) * TabWidth);
        return;
      case 0x0C:
        NewScreen();
        return;
      default:
        Put(byte);
    }
  }

  void Put(unsigned char byte) {
    Row* row = RowAt(row_);
    if (row == nullptr) return;
    (*row)[static_cast<std::size_t>(column_)] = Cell{byte, Foreground(), Background(), blink_};
    if (++column_ < Columns) return;
    if (autowrap_) {
      column_ = 0;
      ++row_;
    } else {
      column_ = Columns - 1;
    }
  }

  void Sequence(std::string_view parameters, char final) {
    if (final == 'h' || final == 'l') {
      // ANSI.SYS spells autowrap ESC [ = 7 h, a VT100 ESC [ ? 7 h.
      if (parameters == "?7" || parameters == "=7") autowrap_ = final == 'h';
      return;
    }
    std::vector<int>& n = numbers_;
    if (!Numbers(parameters, n)) return;
    const int count = First(n, 1);
    switch (final) {
      case 'A': row_ = std::max(0, row_ - count); break;
      case 'B': row_ = std::min(MaxRows, row_ + count); break;
      case 'C': column_ = std::min(Columns - 1, column_ + count); break;
      case 'D': column_ = std::max(0, column_ - count); break;
      case 'H':
      case 'f':
        row_ = First(n, 1) - 1;
        column_ = std::min(Columns, n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
        break;
      case 's': saved_ = {column_, row_}; break;
      case 'u': column_ = saved_.first; row_ = saved_.second; break;
      case 'm': Rendition(n); break;
      case 'J': EraseScreen(n.empty() ? 0 : n[0]); break;
      case 'K': EraseLine(n.empty() ? 0 : n[0]); break;
      default: break;  // a sequence a caller's terminal ignores
    }
  }

  void Rendition(const std::vector<int>& n) {
    if (n.empty()) Reset();
    for (int p : n) {
      if (p == 0) Reset();
      else if (p == 1) bold_ = true;
      else if (p == 5 || p == 6) blink_ = true;
      else if (p == 7) reverse_ = true;
      else if (p == 22) bold_ = false;
      else if (p == 25) blink_ = false;
      else if (p == 27) reverse_ = false;
      else if (p >= 30 && p <= 37) foreground_ = DosPalette::DosColourOfPaletteIndex(p - 30);
      else if (p == 39) foreground_ = 7;
      else if (p >= 40 && p <= 47) background_ = DosPalette::DosColourOfPaletteIndex(p - 40);
      else if (p == 49) background_ = 0;
    }
  }

  void Reset() {
    foreground_ = 7;
    background_ = 0;
    bold_ = blink_ = reverse_ = false;
  }

  // The colours a cell is drawn in: the attribute byte ANSI.SYS builds,
  // reverse swapping the two before bold brightens the text.
  std::uint8_t Foreground() const {
    return static_cast<std::uint8_t>((reverse_ ? background_ : foreground_) | (bold_ ? 8 : 0));
  }
  std::uint8_t Background() const { return static_cast<std::uint8_t>(reverse_ ? foreground_ : background_); }

  Cell Blank() const { return Cell{' ', 7, Background(), false}; }

  void EraseScreen(int how) {
    if (how == 2) {
      NewScreen();
      return;
    }
    const int rows = static_cast<int>(screen_.rows.size());
    if (how == 0) {
      EraseLine(0);
      for (int r = row_ + 1; r < rows; ++r) screen_.rows[static_cast<std::size_t>(r)].fill(Blank());
    } else if (how == 1) {
      for (int r = 0; r < std::min(row_, rows); ++r) screen_.rows[static_cast<std::size_t>(r)].fill(Blank());
      EraseLine(1);
    }
  }

  void EraseLine(int how) {
    // Erasing in black makes no row that was not there.
    if (row_ >= static_cast<int>(screen_.rows.size()) && Background() == 0) return;
    Row* row = RowAt(row_);
    if (row == nullptr) return;
    const int from = how == 0 ? column_ : 0;
    const int to = how == 1 ? column_ + 1 : Columns;
    std::fill(row->begin() + from, row->begin() + to, Blank());
  }

  void NewScreen() {
    rowsBefore_ += static_cast<int>(screen_.rows.size());
    if (!screen_.rows.empty()) reading_.screens.push_back(std::move(screen_));
    screen_ = {};
    column_ = row_ = 0;
  }

  // The row, made with the rows above it; nothing past the limit.
  Row* RowAt(int row) {
    if (row >= static_cast<int>(screen_.rows.size())) {
      const int added = row + 1 - static_cast<int>(screen_.rows.size());
      if (rowsBefore_ + static_cast<int>(screen_.rows.size()) + added > MaxRows) {
        reading_.cut = true;
        return nullptr;
      }
      screen_.rows.resize(static_cast<std::size_t>(row + 1), Row{});
    }
    return &screen_.rows[static_cast<std::size_t>(row)];
  }

  Reading reading_;
  Screen screen_;
  int rowsBefore_ = 0;
  int column_ = 0, row_ = 0;
  std::pair<int, int> saved_{0, 0};
  int foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  bool autowrap_ = true;
  std::vector<int> numbers_;
};

}  // namespace

Reading Read(std::string_view bytes) { return Reader().Take(bytes); }

}  // namespace ScreenModel
