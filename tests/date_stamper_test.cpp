// The date stamp: each piece looked up in its table, and a value outside a
// table leaving that piece as the build before set it.
#include "screenfile/date_stamper.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using DateStamper::YearForm;

// Each date with the table's year and with every year's last two digits.
struct DateCase {
  std::uint16_t year, month, day;
  const char* stamp;
  const char* twoDigitStamp;
};
void PrintTo(const DateCase& c, std::ostream* out) { *out << c.year << "-" << c.month << "-" << c.day; }

class DateTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTable, GivesItsStamp) {
  const DateCase& c = GetParam();
  EXPECT_EQ(DateStamper::StampFor(c.year, c.month, c.day), c.stamp);
  EXPECT_EQ(DateStamper::StampFor(c.year, c.month, c.day, YearForm::TwoDigits), c.twoDigitStamp);
  // The one form leaves nothing behind that the other would show.
  EXPECT_EQ(DateStamper::StampFor(c.year, c.month, c.day, YearForm::Table), c.stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DateTable,
    ::testing::Values(DateCase{1995, 3, 7, "03-07-95", "03-07-95"}, DateCase{1999, 12, 31, "12-31-99", "12-31-99"},
                      DateCase{2000, 1, 1, "01-01-00", "01-01-00"}, DateCase{2001, 7, 4, "07-04-01", "07-04-01"},
                      DateCase{2002, 2, 28, "02-28-02", "02-28-02"}, DateCase{2002, 10, 9, "10-09-02", "10-09-02"},
                      DateCase{1985, 1, 2, "01-02-??", "01-02-85"}, DateCase{1000, 11, 30, "11-30-??", "11-30-00"},
                      DateCase{1989, 12, 31, "12-31-??", "12-31-89"}, DateCase{1990, 1, 31, "01-31-90", "01-31-90"},
                      DateCase{2003, 1, 1, "01-01-!!", "01-01-03"}, DateCase{2024, 6, 15, "06-15-!!", "06-15-24"},
                      DateCase{2026, 12, 22, "12-22-!!", "12-22-26"}, DateCase{2100, 3, 1, "03-01-!!", "03-01-00"},
                      DateCase{9999, 12, 31, "12-31-!!", "12-31-99"}, DateCase{1996, 5, 5, "05-05-96", "05-05-96"},
                      // A day is not held against the month's length.
                      DateCase{1997, 2, 31, "02-31-97", "02-31-97"}),
    [](const auto& info) {
      return std::to_string(info.param.year) + "_" + std::to_string(info.param.month) + "_" +
             std::to_string(info.param.day);
    });

TEST(DateStamper, EveryYearOfTheTableShowsItsLastTwoDigits) {
  for (std::uint16_t year = 1990; year <= 2002; ++year) {
    const std::string digits = std::to_string(year).substr(2);
    EXPECT_EQ(DateStamper::StampFor(year, 8, 16), "08-16-" + digits) << year;
  }
}

struct Step {
  std::uint16_t year, month, day;
  const char* stamp;
  YearForm form = YearForm::Table;
};

TEST(DateStamper, AValueOutsideItsTableKeepsThatPiece) {
  const Step steps[] = {
      {1995, 3, 7, "03-07-95"},
      {999, 13, 0, "03-07-95"},
      {10000, 0, 32, "03-07-95"},
      {65535, 65535, 65535, "03-07-95"},
      {2024, 13, 15, "03-15-!!"},
      {1991, 12, 0, "12-15-91"},
      {0, 1, 1, "01-01-91"},
      // Every year's own digits still only from 1000 to 9999.
      {999, 2, 2, "02-02-91", YearForm::TwoDigits},
      {10000, 3, 3, "03-03-91", YearForm::TwoDigits},
      {2026, 0, 0, "03-03-26", YearForm::TwoDigits},
      {0, 4, 4, "04-04-26", YearForm::TwoDigits},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(DateStamper::StampFor(step.year, step.month, step.day, step.form), step.stamp) << step.year << "-" << step.month << "-" << step.day;
  }
}

// In a fresh process, where no build has set a piece yet.
TEST(DateStamperFirstBuild, PiecesStartEmpty) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::exit(DateStamper::StampFor(0, 13, 32) == "--" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The stamp of the local date, month first, for a date past 2002.
std::string LocalStamp(YearForm form) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, form == YearForm::Table ? "%m-%d-!!" : "%m-%d-%y", &local);
  return text;
}

TEST(DateStamper, BuildsFromTheLocalDate) {
  for (YearForm form : {YearForm::Table, YearForm::TwoDigits}) {
    const std::string before = LocalStamp(form);
    const std::string stamp = DateStamper::Today(form);
    const std::string after = LocalStamp(form);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;
    EXPECT_EQ(stamp.size(), 8u);
  }
}

}  // namespace
