// The BBS name and the SysOp name a SysOp gives in UTF-8, made into the
// code page 437 fields of fixed width that every screen file carries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace BoardNames {

// A field ready to write, or the reason the name cannot stand in one.
struct Field {
  std::string bytes;    // width code page 437 bytes when problem is empty
  std::string problem;  // why the name is refused, for a message
};

// The name centred in width cells: (width - length) div 2 blanks on the
// left, the rest on the right. Refused: a name longer than width, one that
// is not UTF-8, a character code page 437 lacks, a control character (or a
// glyph that code page 437 keeps on a control byte, which the board or the
// caller's terminal would act on), and "|", "!" or "\", which start or
// escape a RIPscrip command inside the .RIP's text parameters.
Field CentredField(std::string_view utf8, std::size_t width);

}  // namespace BoardNames
