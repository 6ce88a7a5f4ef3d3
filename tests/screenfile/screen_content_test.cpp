// A screen's bytes made from a content value alone, with nothing but the
// screen-file layer and the platform linked: every piece of every form, and
// the whole screen, against the independent expected-screen builder.
#include "screenfile/screen_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "screenfile/screen_texts.h"
#include "tests/support/expected_screen.h"

namespace {

using Expected::Cells;

struct ContentCase {
  const char* name;
  Expected::Screen screen;  // every line in the content's one colour
  std::string colourCode;
};
void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.name; }

Screen::Content ContentOf(const ContentCase& c) {
  Screen::Content content;
  content.baseName = c.screen.baseName;
  content.dateStamp = c.screen.date;
  content.ansiColourCode = c.colourCode;
  content.addClearScreen = c.screen.clearScreen;
  for (const Expected::Line& line : c.screen.lines) content.lines.push_back({line.cells, line.endedByEscape});
  return content;
}

Expected::Screen MakeScreen(std::string baseName, std::string date, bool clearScreen, std::vector<Expected::Line> lines) {
  Expected::Screen screen;
  screen.baseName = std::move(baseName);
  screen.date = std::move(date);
  screen.credit = std::string(CreditText);
  screen.clearScreen = clearScreen;
  screen.lines = std::move(lines);
  return screen;
}

std::vector<Expected::Line> Numbered(int count, bool lastByEscape, const std::string& colourCode) {
  std::vector<Expected::Line> lines;
  for (int n = 1; n <= count; ++n) lines.push_back({Cells("Line " + std::to_string(n)), false, colourCode});
  lines.back().endedByEscape = lastByEscape;
  return lines;
}

class ContentForms : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentForms, EveryPieceAndTheWholeScreenAreTheExpectedBytes) {
  const ContentCase& c = GetParam();
  const Screen::Content content = ContentOf(c);
  for (std::size_t i = 0; i < Screen::Forms.size(); ++i) {
    const Screen::Form form = Screen::Forms[i];
    const Expected::Form& expected = Expected::Forms[i];
    SCOPED_TRACE(expected.extension);
    EXPECT_EQ(Screen::Extension(form), expected.extension);
    EXPECT_EQ(Screen::Header(form, content),
              (c.screen.clearScreen ? "\x0C" : "") + std::string(Screen::LeadIn) +
                  Expected::Joined(expected.header(c.screen)));
    for (std::size_t n = 0; n < content.lines.size(); ++n) {
      EXPECT_EQ(Screen::Line(form, content, content.lines[n]), expected.textRow(c.screen.lines[n]) + "\r\n")
          << "line " << n + 1;
    }
    EXPECT_EQ(Screen::Footer(form, content), Expected::Joined(expected.footer(c.screen)));
    EXPECT_EQ(Screen::WholeScreen(form, content), Expected::File(expected, c.screen));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentForms,
    ::testing::Values(
        ContentCase{"EscapeOnTheFirstLine", MakeScreen("WELCOME2", "03-07-95", false, {{Cells(""), true}}), "32"},
        ContentCase{"FifteenLinesByEnterKeepTheBlanks", MakeScreen("WELCOME9", "12-31-99", false, Numbered(15, false, "37")),
                    "37"},
        ContentCase{"EscapeOnLineFifteenWithClearScreen",
                    MakeScreen("WELCOME5", "01-01-00", true, Numbered(15, true, "36")), "36"},
        ContentCase{"NewsletterWithItsOwnCreditPlace",
                    MakeScreen("SFNWSLTR", "06-15-!!", true, Numbered(3, true, "31")), "31"},
        ContentCase{"ControlAndHighBytesUnchanged",
                    MakeScreen("WELCOME4", "02-28-02", false,
                               {{Cells(std::string("\0\x3B\x1A\x1B[0m\r\n\x80\xFF", 11)), false, "33"},
                                {std::string(63, '\xC4') + "\x1A", true, "33"}}),
                    "33"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string ReplacedAll(std::string bytes, const std::string& from, const std::string& to) {
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
  }
  return bytes;
}

// The two name fields and the credit stand where the content says, in
// every form, and nowhere else does anything change.
TEST(Content, TheNamesAndTheCreditAreTheContentsOwn) {
  Screen::Content standard;
  standard.baseName = "WELCOME3";
  standard.dateStamp = "07-04-01";
  standard.lines = {{}};
  Screen::Content own = standard;
  own.bbsNameField = "  The Cellar Door BBS \xB3 Node 1";
  own.sysopNameField = "  Sysop \x8E" "dith Kay   ";
  own.credit = std::string(42, '*');
  ASSERT_EQ(own.bbsNameField.size(), BbsNameWidth);
  ASSERT_EQ(own.sysopNameField.size(), SysopNameWidth);
  for (Screen::Form form : Screen::Forms) {
    std::string want = Screen::WholeScreen(form, standard);
    want = ReplacedAll(want, std::string(DefaultBbsNameField), own.bbsNameField);
    want = ReplacedAll(want, std::string(DefaultSysopNameField), own.sysopNameField);
    want = ReplacedAll(want, std::string(CreditText), own.credit);
    EXPECT_EQ(Screen::WholeScreen(form, own), want) << Screen::Extension(form);
  }
}

// A line handed over shorter or longer than its 64 cells is padded with
// blanks or cut, so the text box's right border stays in its column.
TEST(Content, ALineIsWrittenAsItsSixtyFourCells) {
  Screen::Content content;
  content.baseName = "WELCOME2";
  content.dateStamp = "03-07-95";
  const Screen::TextLine exact{Cells("short"), false};
  const Screen::TextLine shortLine{"short", false};
  const Screen::TextLine longLine{Cells("short") + "spilling over", false};
  for (Screen::Form form : Screen::Forms) {
    const std::string want = Screen::Line(form, content, exact);
    EXPECT_EQ(Screen::Line(form, content, shortLine), want) << Screen::Extension(form);
    EXPECT_EQ(Screen::Line(form, content, longLine), want) << Screen::Extension(form);
  }
}

// The most a screen can take, which the check holds a file-size limit
// against, is reached and never passed: fifteen lines of any bytes, the
// RIPscrip marks and the control range among them, with the clear choice
// and Escape on the last line or not.
TEST(Content, MostBytesIsTheLargestWholeScreen) {
  for (Screen::Form form : Screen::Forms) {
    Screen::Content content;
    content.baseName = "WELCOME2";
    content.dateStamp = "03-07-95";
    std::size_t largest = 0;
    for (const std::string& cells : {std::string(64, ' '), std::string(64, '!'), std::string(64, '|'),
                                    std::string(64, '\\'), std::string(64, '\x1b'), std::string(64, '\xff')}) {
      for (bool clear : {false, true}) {
        for (bool escape : {false, true}) {
          content.addClearScreen = clear;
          content.lines.assign(Screen::MaxLines, Screen::TextLine{cells, false});
          content.lines.back().endedByEscape = escape;
          largest = std::max(largest, Screen::WholeScreen(form, content).size());
        }
      }
    }
    content.addClearScreen = false;
    EXPECT_EQ(Screen::MostBytes(form, content), largest) << Screen::Extension(form);
  }
}

}  // namespace
