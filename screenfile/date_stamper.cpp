#include "screenfile/date_stamper.h"

#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace DateStamper {
namespace {

// Each piece keeps its last value: a date outside a table leaves it as the
// build before set it (empty before the first).
std::string MonthText;
std::string DayText;
std::string YearText;

// Months and days by their two-digit texts, value 1 first.
constexpr std::array<std::string_view, 31> TwoDigitTexts = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};

struct YearRow {
  std::uint16_t first;
  std::uint16_t last;
  std::string_view text;
};

// Tried from the top. Only 1990 to 2002 show their last two digits; an
// earlier year shows "??", a later one "!!".
constexpr std::array<YearRow, 15> YearTable = {{
    {1000, 1989, "??"},
    {1990, 1990, "90"},
    {1991, 1991, "91"},
    {1992, 1992, "92"},
    {1993, 1993, "93"},
    {1994, 1994, "94"},
    {1995, 1995, "95"},
    {1996, 1996, "96"},
    {1997, 1997, "97"},
    {1998, 1998, "98"},
    {1999, 1999, "99"},
    {2000, 2000, "00"},
    {2001, 2001, "01"},
    {2002, 2002, "02"},
    {2003, 9999, "!!"},
}};

// Sets piece to the text of value when value is 1 to limit.
void SetTwoDigits(std::string& piece, std::uint16_t value, std::uint16_t limit) {
  if (value >= 1 && value <= limit) piece = TwoDigitTexts[value - 1];
}

// The years the table covers, from its first row to its last.
constexpr std::uint16_t FirstYear = YearTable.front().first;
constexpr std::uint16_t LastYear = YearTable.back().last;

void SetYear(std::uint16_t year, YearForm yearForm) {
  if (yearForm == YearForm::TwoDigits) {
    if (year < FirstYear || year > LastYear) return;
    const int lastTwo = year % 100;
    YearText = {static_cast<char>('0' + lastTwo / 10), static_cast<char>('0' + lastTwo % 10)};
    return;
  }
  for (const YearRow& row : YearTable) {
    if (year >= row.first && year <= row.last) {
      YearText = row.text;
      return;
    }
  }
}

}  // namespace

std::string StampFor(std::uint16_t year, std::uint16_t month, std::uint16_t day, YearForm yearForm) {
  SetTwoDigits(MonthText, month, 12);
  // Every day 1 to 31 is taken, whatever the month's length.
  SetTwoDigits(DayText, day, 31);
  SetYear(year, yearForm);
  return MonthText + "-" + DayText + "-" + YearText;
}

std::string Today(YearForm yearForm) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Should the date be unknown, every piece stays as it was.
  if (localtime_r(&now, &local) == nullptr) return StampFor(0, 0, 0, yearForm);
  return StampFor(static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
                  static_cast<std::uint16_t>(local.tm_mday), yearForm);
}

}  // namespace DateStamper
