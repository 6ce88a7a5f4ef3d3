// --show's rows: UTF-8 glyphs and SGR colours only, each row ending in the
// default colours, whatever sequences the file held.
#include "view/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/screen_model.h"
#include "tests/support/scratch_folder.h"

namespace {

struct TextCase {
  const char* what;
  std::string bytes;
  std::string shown;
};

TEST(ScreenText, RowsComeOutAsGlyphsAndColoursOnly) {
  const std::vector<TextCase> cases = {
      {"light grey on black is the terminal's default", "\x02\x03\xDA\xC4\xBF Caf\x82\r\n", "┌─┐ Café\n"},
      {"byte 0 is a blank, trailing blanks are left off", std::string("a\0b   \r\n", 8), "a b\n"},
      {"a colour names both, bright as 90–97, and ends with the row",
       "\x1B[1;33;44mAB\x1B[0;31mC", "\x1B[0;93;44mAB\x1B[0;31;40mC\x1B[0m\n"},
      {"blink", "\x1B[5;32mA", "\x1B[0;32;40;5mA\x1B[0m\n"},
      {"back to the default inside a row", "\x1B[44mA\x1B[0mB", "\x1B[0;37;44mA\x1B[0mB\n"},
      {"a coloured blank is kept", "\x1B[44m \x1B[0m", "\x1B[0;37;44m \x1B[0m\n"},
      {"cursor moves become blanks and rows", "\x1B[3Cx\x1B[2;2Hy", "   x\n y\n"},
      {"sequences of the file never come out", "A\x1B[?7l\x1B[3J\x1B[6n\x1B[2JB", "A\nB\n"},
      {"each screen after the one before", "\x0C" "one\r\n\x0C" "two\r\n", "one\ntwo\n"},
      {"an empty file shows nothing", "", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ScreenText::Of(ScreenModel::Read(c.bytes)), c.shown) << c.what;
}

}  // namespace
