#include "screenfile/date_stamper.h"
#include "frontend/program_driver.h"
namespace DateStamper {
void BuildDateStamp() { RunState.DateStamp = "01-01-!!"; }
void BuildDateStampFrom(std::uint16_t, std::uint16_t, std::uint16_t) {}
}  // namespace DateStamper
