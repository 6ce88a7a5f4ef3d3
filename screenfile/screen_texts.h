// The fixed texts every screen file carries.
#pragma once

#include <algorithm>
#include <string_view>

inline constexpr std::string_view BbsNameField = "          This BBS            ";
inline constexpr std::string_view SysopNameField = "    Your SysOp      ";
// Stands inside RIPscrip text parameters too, so it must hold no command
// character of that language.
inline constexpr std::string_view CreditText = "VANTREL 3.2 - board screens made with care";

static_assert(BbsNameField.size() == 30);
static_assert(SysopNameField.size() == 20);
static_assert(CreditText.size() == 42);
static_assert(std::none_of(CreditText.begin(), CreditText.end(),
                           [](char c) { return c == '|' || c == '!' || c == '\\'; }));
