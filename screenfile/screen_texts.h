// The texts every screen file carries. The two name fields are the
// defaults of a screen's name fields, which a SysOp may set (BoardNames);
// the widths stay, so every file keeps its length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "vantrel_version.h"

inline constexpr std::size_t BbsNameWidth = 30;
inline constexpr std::size_t SysopNameWidth = 20;
inline constexpr std::string_view DefaultBbsNameField = "          This BBS            ";
inline constexpr std::string_view DefaultSysopNameField = "    Your SysOp      ";
// The author credit of the licence. It stands inside RIPscrip text
// parameters too, so it must hold no command character of that language.
inline constexpr std::string_view CreditText = "VANTREL " VANTREL_VERSION " - (c) 2026 The VANTREL authors";

static_assert(DefaultBbsNameField.size() == BbsNameWidth);
static_assert(DefaultSysopNameField.size() == SysopNameWidth);
static_assert(CreditText.size() == 42);
static_assert(std::none_of(CreditText.begin(), CreditText.end(),
                           [](char c) { return c == '|' || c == '!' || c == '\\'; }));
