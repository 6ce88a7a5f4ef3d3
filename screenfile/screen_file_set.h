// The three screen files of a run, opened, written and closed at each of
// three moments: the headers, every text line, the footers.
#pragma once

#include <string_view>

namespace ScreenFileSet {

// The two bytes that open every screen file's header.
inline constexpr std::string_view LeadIn = "\x02\x03";

void WriteHeaders();
void AppendLine();
// Ends in ShowExitScreen.
[[noreturn]] void WriteFooters();

}  // namespace ScreenFileSet
