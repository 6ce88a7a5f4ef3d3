// Today's date as the MM-DD-YY text every header and the status bar show.
#pragma once

#include <cstdint>
#include <string>

namespace DateStamper {

// How the year piece is written. The table's own marks every year after
// 2002 "!!", as stored screens and the board have it; TwoDigits gives
// every year from 1000 to 9999 its last two digits, for a SysOp who wants
// today's year in the box.
enum class YearForm { Table, TwoDigits };

// The stamp of the local date.
std::string Today(YearForm yearForm = YearForm::Table);
// The same from a given date, for the table's sake (and its tests). Each
// piece a date leaves outside its table keeps what the call before set.
std::string StampFor(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                     YearForm yearForm = YearForm::Table);

}  // namespace DateStamper
