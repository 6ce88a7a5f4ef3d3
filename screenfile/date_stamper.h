// Today's date as the MM-DD-YY text every header and the status bar show.
#pragma once

#include <cstdint>

namespace DateStamper {

// Reads the local date once and sets DateStamp.
void BuildDateStamp();
// The same from a given date, for the table's sake (and its tests).
void BuildDateStampFrom(std::uint16_t year, std::uint16_t month, std::uint16_t day);

}  // namespace DateStamper
