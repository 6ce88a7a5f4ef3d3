// --show's translation of screen-file bytes for a terminal: glyphs as
// UTF-8, the escape sequences a caller's terminal knows passed on and no
// others, the board's control bytes left out.
#include "platform/screen_show.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

struct ShowCase {
  std::string what;
  std::string bytes;
  bool toTerminal;
  // Expected UTF-8 output. Text in the default colours carries no SGR.
  std::string shown;
};

TEST(ScreenShow, TranslatesAsACallersTerminalShows) {
  const std::vector<ShowCase> cases = {
      {"box glyphs and accents", "\xDA\xC4\xBF Caf\x82", false, "┌─┐ Café"},
      {"control-range glyphs", "\x01\x07\x08\x09\x1A\x7F", false, "☺•◘○→⌂"},
      {"byte 0 shows as a blank", std::string("a\0b", 3), false, "a b"},
      {"line ends keep their meaning", "one\r\ntwo\r\n", false, "one\r\ntwo\r\n"},
      {"the board's control bytes are not drawn", "\x02\x03" "A\x10\r\n", false, "A\r\n"},
      {"form feed dropped in a pipe", "\x0C\x02\x03X", false, "X"},
      {"form feed clears a terminal", "\x0C\x02\x03X", true, "\x1B[2J\x1B[HX"},
      {"colours pass, then are put back", "\x1B[0;1;33;44mA\x1B[0m", false, "\x1B[0;1;33;44mA\x1B[0m\x1B[0m"},
      {"cursor moves and autowrap pass", "\x1B[?7h\x1B[255D\x1B[2Cx", true, "\x1B[?7h\x1B[255D\x1B[2Cx\x1B[0m"},
      {"erasing passes", "\x1B[2J\x1B[K\x1B[1;1H", false, "\x1B[2J\x1B[K\x1B[1;1H\x1B[0m"},
      // What a caller's terminal does not know goes nowhere near the SysOp's.
      {"a report request is dropped", "\x1B[6nA", true, "A"},
      {"a screen switch is dropped", "\x1B[?1049hA", true, "A"},
      {"a window operation is dropped", "\x1B[8;1;1tA", true, "A"},
      {"a sequence with odd bytes is dropped", "\x1B[1 qA", false, "A"},
      {"an escape without '[' shows its glyph", "\x1B]0;title\x07", true, "←]0;title•"},
      {"a sequence cut off at the end shows as glyphs", "A\x1B[1;3", false, "A←[1;3"},
      {"a run too long to be a sequence shows as glyphs", "\x1B[" + std::string(40, '1') + "m", false,
       "←[" + std::string(40, '1') + "m"},
      {"a control byte inside a sequence ends it as glyphs", "\x1B[1\x07m", false, "←[1•m"},
      {"nothing", "", true, ""},
  };
  for (const ShowCase& c : cases) EXPECT_EQ(ScreenShow::Translate(c.bytes, c.toTerminal), c.shown) << c.what;
}

}  // namespace
