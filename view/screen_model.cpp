#include "view/screen_model.h"

#include <algorithm>
#include <string>

#include "platform/ansi_parser.h"

namespace ScreenModel {
namespace {

// Longer than any sequence a screen uses; an ESC [ that runs on further is
// no sequence, and shows as its glyphs.
constexpr std::size_t LongestSequence = 32;
constexpr int TabWidth = 8;

int First(const std::vector<int>& numbers, int fallback) {
  return numbers.empty() || numbers[0] == 0 ? fallback : numbers[0];
}

class Reader {
 public:
  Reading Take(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && !reading_.cut; ++i) Feed(static_cast<unsigned char>(bytes[i]));
    // A sequence the file cuts off shows as its glyphs.
    for (char byte : parser_.TakeHeld()) {
      if (reading_.cut) break;
      Byte(static_cast<unsigned char>(byte));
    }
    if (!screen_.rows.empty() || reading_.screens.empty()) reading_.screens.push_back(std::move(screen_));
    return std::move(reading_);
  }

 private:
  void Feed(unsigned char byte) {
    const Ansi::Step step = parser_.Take(byte);
    switch (step.kind) {
      case Ansi::Step::Kind::Text:
        Byte(byte);
        return;
      case Ansi::Step::Kind::Within:
        return;
      case Ansi::Step::Kind::Sequence:
        Sequence(step.parameters, step.final);
        return;
      case Ansi::Step::Kind::Broken:
        break;
    }
    // No sequence after all: the Escape shows as its glyph, the bytes after
    // it as theirs, and the byte that broke it off is read afresh.
    const std::string held(step.held);
    for (char c : held) {
      if (reading_.cut) return;
      Byte(static_cast<unsigned char>(c));
    }
    if (!reading_.cut) Feed(byte);
  }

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
    (*row)[static_cast<std::size_t>(column_)] = Cell{byte, Foreground(), Background(), rendition_.blink};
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
    if (!Ansi::Numbers(parameters, n)) return;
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
      case 'm': rendition_.Apply(n); break;
      case 'J': EraseScreen(n.empty() ? 0 : n[0]); break;
      case 'K': EraseLine(n.empty() ? 0 : n[0]); break;
      default: break;  // a sequence a caller's terminal ignores
    }
  }

  std::uint8_t Foreground() const { return rendition_.DosForeground(); }
  std::uint8_t Background() const { return rendition_.DosBackground(); }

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
  Ansi::Parser parser_{Ansi::Grammar{LongestSequence, LongestSequence, 0}};
  Ansi::Rendition rendition_;
  bool autowrap_ = true;
  std::vector<int> numbers_;
};

}  // namespace

Reading Read(std::string_view bytes) { return Reader().Take(bytes); }

}  // namespace ScreenModel
