// The names a screen goes by wherever one is named (--screen, --edit,
// --text, --show, --render): the form's first answer (2 to 9, N) and the
// screen's own name (WELCOME2 … WELCOME9, SFNWSLTR), each in any case. One
// table, so that every way in takes the same names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ScreenNames {

struct Entry {
  char key;                   // the form's answer to "which screen"
  std::string_view baseName;  // the three files' name
};

inline constexpr std::array<Entry, 9> Table = {{{'2', "WELCOME2"},
                                                {'3', "WELCOME3"},
                                                {'4', "WELCOME4"},
                                                {'5', "WELCOME5"},
                                                {'6', "WELCOME6"},
                                                {'7', "WELCOME7"},
                                                {'8', "WELCOME8"},
                                                {'9', "WELCOME9"},
                                                {'N', "SFNWSLTR"}}};

// The form's key a name stands for ("5", "n", "welcome5", "SFNWSLTR"), or
// none. A one-letter n keeps its case, as the form echoes it.
std::optional<char> KeyOf(std::string_view name);

// The screen's name for a key: "2" … "9", N or n.
std::string BaseNameFor(char key);

// What a refusal asks for instead.
inline constexpr std::string_view Choices = "say 2 to 9 or WELCOME2 to WELCOME9, or N or SFNWSLTR";

}  // namespace ScreenNames
