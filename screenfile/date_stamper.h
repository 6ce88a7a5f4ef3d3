// Today's date as the MM-DD-YY text every header and the status bar show.
#pragma once

#include <cstdint>
#include <string>

namespace DateStamper {

// The stamp of the local date.
std::string Today();
// The same from a given date, for the table's sake (and its tests). Each
// piece a date leaves outside its table keeps what the call before set.
std::string StampFor(std::uint16_t year, std::uint16_t month, std::uint16_t day);

}  // namespace DateStamper
