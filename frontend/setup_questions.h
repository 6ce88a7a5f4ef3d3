// The setup questions' texts and where they stand on the form: the dialog
// writes them from here, and the tests look for them by the same values.
#pragma once

#include <string_view>

namespace SetupQuestions {

inline constexpr std::string_view Target = "Enter Number Of WELCOME Screen 2-9 Or Enter N For SFNWSLTR:  ";
inline constexpr std::string_view Exists = "File Exists... Overwrite/Append/Restart/Exit? [O/A/R/E]  ";
// The colour question: this, the six swatches "0=█" … "5=█", then ColourEnd.
inline constexpr std::string_view Colour = "Enter Foreground Color (ANSI/RIP Screens) (";
inline constexpr int SwatchesWidth = 6 * 3;
inline constexpr std::string_view ColourEnd = "):  ";
inline constexpr std::string_view Clear = "Add Clear Screen Character To Beginning?  [Y/N]  ";

// Every question starts in this column; the first on row FirstRow, each
// next one two rows below the one before.
inline constexpr int Column = 6;
inline constexpr int FirstRow = 5;
inline constexpr int RowStep = 2;

// The rows, with and without the file-exists question before the colour.
inline constexpr int TargetRow = FirstRow;
inline constexpr int ExistsRow = FirstRow + RowStep;
constexpr int ColourRow(bool existed) { return FirstRow + (existed ? 2 : 1) * RowStep; }
constexpr int ClearRow(bool existed) { return ColourRow(existed) + RowStep; }

// The column each answer is echoed in: right after its question.
inline constexpr int TargetEcho = Column + static_cast<int>(Target.size());
inline constexpr int ExistsEcho = Column + static_cast<int>(Exists.size());
inline constexpr int ColourEcho = Column + static_cast<int>(Colour.size()) + SwatchesWidth + static_cast<int>(ColourEnd.size());
inline constexpr int ClearEcho = Column + static_cast<int>(Clear.size());

}  // namespace SetupQuestions
