// The three layouts on their own: the length of every row they write, the
// picture the .BBS and .CLR files draw, its colours and its borders.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/expected_screen.h"
#include "tests/support/emulator.h"
#include "platform/codepage.h"
#include "screenfile/ansi_layout.h"
#include "screenfile/plain_layout.h"
#include "screenfile/rip_layout.h"
#include "screenfile/screen_content.h"
#include "screenfile/screen_texts.h"

namespace {

// One layout operation; the header and the footer take no line.
using Operation = std::string (*)(const Screen::Content&, const Screen::TextLine&);
// Gives a header or footer function the signature of a text line, so that all three parts of a
// screen fit in one list. The function is a template argument, not a captured value, because an
// Operation is a plain function pointer and could not carry a capture.
template <std::string (*Moment)(const Screen::Content&)>
std::string WithoutLine(const Screen::Content& content, const Screen::TextLine&) {
  return Moment(content);
}

// Counts bytes, not columns: escape sequences count in full. The last row needs its CR LF as well.
std::vector<std::size_t> RowLengths(std::string_view bytes) {
  std::vector<std::size_t> lengths;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      // ADD_FAILURE records the failure and goes on, so the break is needed: end is npos here, end
      // + 2 would wrap round to 1, and the loop would run on with false lengths.
      ADD_FAILURE() << "a row without CR LF: " << bytes;
      break;
    }
    lengths.push_back(end);
    bytes.remove_prefix(end + 2);
  }
  return lengths;
}

// Holds the two arguments every operation takes. A test changes them and then calls WrittenBy,
// which passes the same pair to each operation, so all text rows of one screen carry the same
// line.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content.baseName = "WELCOME2";
    content.dateStamp = "03-07-95";
    SetLine("", false);
  }
  // Sets the colour along with the text, though the colour belongs to the content: a later call
  // without a third argument puts it back to 32. typed has its own length, so 0 bytes in it are
  // kept.
  void SetLine(std::string_view typed, bool endedByEscape, const char* colourCode = "32") {
    line = {Expected::Cells(typed), endedByEscape};
    content.ansiColourCode = colourCode;
  }
  // What the operations give, one after the other.
  std::string WrittenBy(const std::vector<Operation>& operations) const {
    std::string bytes;
    for (Operation operation : operations) bytes += operation(content, line);
    return bytes;
  }
  Screen::Content content;
  Screen::TextLine line;
};

// ---- row lengths ----

struct RowCase {
  // The lengths are stated by hand, and both the layout and the expected-screen builder are held
  // against them, so the two cannot drift together unnoticed.
  const char* name;
  std::string baseName;
  bool endedByEscape;
  Operation operation;
  std::vector<std::size_t> lengths;  // each row without its CR LF
  std::function<Expected::Rows(const Expected::Screen&)> expectedRows;
};
// Prints the name alone; the function pointer and the std::function would tell a reader of a
// failure nothing.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

// Adds WithParamInterface and not TestWithParam, which derives from testing::Test itself and would
// give the class that base twice.
class RowLengthsTest : public LayoutTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowLengthsTest, EveryRowHasItsLength) {
  const RowCase& c = GetParam();
  content.baseName = c.baseName;
  // Cells that are not blanks, the 0 of an extended key among them.
  SetLine(std::string("typed \0\x3B text \x1A\xFF", 16), c.endedByEscape);
  // The typed text has 16 bytes, among them 0, 26 and 255. None of them may end, shorten or widen
  // the row, which has to keep the length stated for it.
  EXPECT_EQ(RowLengths(WrittenBy({c.operation})), c.lengths);

  Expected::Screen screen;
  screen.baseName = c.baseName;
  screen.credit = std::string(CreditText);
  std::vector<std::size_t> built;
  for (const std::string& row : c.expectedRows(screen)) built.push_back(row.size());
  EXPECT_EQ(built, c.lengths) << "the expected rows disagree with their stated lengths";
}

// Wraps one expected text row as a list, the form in which the table compares headers and footers
// too. Its text is empty because the length must not depend on it; how the line ended can count,
// as the RIP rows show with 73 against 71.
Expected::Rows TextRow(std::string (*row)(const Expected::Line&), bool endedByEscape) {
  return {row({Expected::Cells(""), endedByEscape})};
}

// The plain header's first row has 76 bytes because its last box ends in column 76. The ANSI rows
// run well past 80 because their sequences count as bytes but take no column. The two ANSI footers
// have equal lengths: the credit only moves by one column between them, and the line around it
// makes up for that.
INSTANTIATE_TEST_SUITE_P(
    Table, RowLengthsTest,
    ::testing::Values(
        RowCase{"PlainHeader", "WELCOME2", false, WithoutLine<PlainLayout::Header>, {76, 79, 79, 79, 79}, Expected::BbsHeader},
        RowCase{"PlainTextLine", "WELCOME2", false, PlainLayout::Line, {79},
                [](const auto&) { return TextRow(Expected::BbsTextRow, false); }},
        RowCase{"PlainTextLineEndedByEscape", "WELCOME2", true, PlainLayout::Line, {79},
                [](const auto&) { return TextRow(Expected::BbsTextRow, true); }},
        RowCase{"PlainFooter", "WELCOME2", false, WithoutLine<PlainLayout::Footer>, {79, 79, 80}, Expected::BbsFooter},
        RowCase{"AnsiHeader", "WELCOME2", false, WithoutLine<AnsiLayout::Header>, {148, 218, 167, 104, 116}, Expected::ClrHeader},
        RowCase{"AnsiTextLine", "WELCOME2", false, AnsiLayout::Line, {125},
                [](const auto&) { return TextRow(Expected::ClrTextRow, false); }},
        RowCase{"AnsiTextLineEndedByEscape", "WELCOME2", true, AnsiLayout::Line, {125},
                [](const auto&) { return TextRow(Expected::ClrTextRow, true); }},
        RowCase{"AnsiFooterWelcome", "WELCOME2", false, WithoutLine<AnsiLayout::Footer>, {130, 104, 114}, Expected::ClrFooter},
        RowCase{"AnsiFooterNewsletter", "SFNWSLTR", false, WithoutLine<AnsiLayout::Footer>, {130, 104, 114}, Expected::ClrFooter},
        RowCase{"RipHeader",
                "WELCOME2",
                false,
                WithoutLine<RipLayout::Header>,
                {18, 13, 69, 74, 77, 71, 47, 78, 69, 55},
                Expected::RipHeader},
        RowCase{"RipTextLine", "WELCOME2", false, RipLayout::Line, {73},
                [](const auto&) { return TextRow(Expected::RipTextRow, false); }},
        RowCase{"RipTextLineEndedByEscape", "WELCOME2", true, RipLayout::Line, {71},
                [](const auto&) { return TextRow(Expected::RipTextRow, true); }},
        RowCase{"RipFooter", "WELCOME2", false, WithoutLine<RipLayout::Footer>, {1}, Expected::RipFooter}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the picture ----

// Cells nothing writes keep this glyph, which no layout uses.
constexpr char32_t NotDrawn = U'\u2573';

using e2e::Picture;

// Shows a file as the caller's ANSI terminal would (libvterm): its bytes as
// code page 437 glyphs, its sequences as they are; LeadIn, form feed and
// 0x10 take no column.
Picture Paint(std::string_view bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    // A sequence is copied byte for byte, since its Escape would otherwise be translated as a
    // character and the terminal would not obey it.
    if (byte == '\x1B' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // The search starts behind the bracket because '[' itself lies between '@' and '~' and would
      // pass for the final byte. If the bytes run out first, substr takes what is left and the
      // outer loop ends.
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
      shown += bytes.substr(i, end - i + 1);
      i = end;
    } else if (byte == '\r' || byte == '\n') {
      shown += byte;
    } else if (byte != '\x02' && byte != '\x03' && byte != '\x0C' && byte != '\x10') {
      // The cast matters for the box glyphs, whose bytes lie above 127 and would be negative where
      // char is signed.
      shown += Codepage::ToUtf8(static_cast<unsigned char>(byte));
    }
  }
  // Filling the screen with a glyph of its own lets the tests tell a blank that was written from a
  // cell the cursor skipped.
  e2e::Emulator terminal({.columns = 80, .rows = 25, .fill = NotDrawn});
  terminal.Feed(shown);
  // An EXPECT, because ASSERT returns without a value and cannot stand in a function that gives
  // back a picture.
  EXPECT_EQ(terminal.Faults(), std::vector<std::string>{});
  return terminal.Snapshot();
}

bool Written(const e2e::Cell& cell) { return cell.glyph != NotDrawn; }

// The rows down to the last one anything was written on.
std::size_t RowsPainted(const Picture& picture) {
  // Rows count from 1, so 0 means an empty screen. A gap further up does not matter; the last
  // written row decides.
  std::size_t rows = 0;
  for (int row = 1; row <= picture.Rows(); ++row) {
    for (int column = 1; column <= picture.Columns(); ++column) {
      if (Written(picture.At(column, row))) rows = static_cast<std::size_t>(row);
    }
  }
  return rows;
}

// A row's glyphs as code page 437 bytes; a cell nothing wrote is a blank.
std::string Glyphs(const Picture& picture, std::size_t row) {
  // The text has one byte for each column, so column c always stands at index c - 1 and can be cut
  // out with substr. A glyph the code page lacks becomes '?', which keeps the columns behind it in
  // place.
  std::string text;
  for (int column = 1; column <= picture.Columns(); ++column) {
    const e2e::Cell& cell = picture.At(column, static_cast<int>(row));
    text += Written(cell) ? static_cast<char>(Codepage::FromUnicode(cell.glyph).value_or('?')) : ' ';
  }
  return text;
}

// The header gives 5 rows and the footer 3, so a screen with n text lines is n + 8 rows tall: 11
// for 3 lines, 23 for 15.
std::vector<Operation> WholeScreen(Operation header, Operation line, Operation footer, int lines) {
  std::vector<Operation> operations{header};
  for (int n = 0; n < lines; ++n) operations.push_back(line);
  operations.push_back(footer);
  return operations;
}

const std::vector<Operation> PlainScreen(int lines) {
  return WholeScreen(WithoutLine<PlainLayout::Header>, PlainLayout::Line, WithoutLine<PlainLayout::Footer>, lines);
}
const std::vector<Operation> AnsiScreen(int lines) {
  return WholeScreen(WithoutLine<AnsiLayout::Header>, AnsiLayout::Line, WithoutLine<AnsiLayout::Footer>, lines);
}

// The name matters: with SFNWSLTR the credit stands in the same columns in both forms, while
// another name moves it by one in the colour form. Cells the colour form skips match the plain
// form's blanks, as Glyphs turns both into spaces.
TEST_F(LayoutTest, TheColourScreenDrawsThePlainPicture) {
  content.baseName = "SFNWSLTR";
  SetLine("The same words in both files", false);
  const Picture plain = Paint(WrittenBy(PlainScreen(3)));
  const Picture colour = Paint(WrittenBy(AnsiScreen(3)));
  ASSERT_EQ(RowsPainted(plain), 11u);
  ASSERT_EQ(RowsPainted(colour), RowsPainted(plain));
  for (std::size_t row = 1; row <= RowsPainted(plain); ++row) {
    EXPECT_EQ(Glyphs(colour, row), Glyphs(plain, row)) << "row " << row;
  }
}

struct Colour {
  int foreground;
  int background;
  bool bold;
};
// The numbers are the last digits of the ANSI colour codes: 36 sets Cyan, 6, as the foreground.
// Bold is kept apart and does not raise the number to 8 or more.
constexpr int Black = 0, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6, White = 7;
constexpr Colour BoldMagentaOnMagenta{Magenta, Magenta, true}, BoldBlueOnBlue{Blue, Blue, true},
    BlackOnBlue{Black, Blue, false}, BoldYellowOnBlue{Yellow, Blue, true}, BoldBlackOnBlack{Black, Black, true},
    BlackOnMagenta{Black, Magenta, false}, WhiteOnMagenta{White, Magenta, false}, BoldCyanOnBlue{Cyan, Blue, true};

// first and last both belong to the run and count from 1: {6, 8, 73} covers 66 columns of the text
// row.
struct ColourRun {
  std::size_t row;  // 1–5 header, 6 the one text row, 7–9 footer
  int first, last;
  Colour colour;
};

// The raised look: left and top edges bold on their own colour, right and
// bottom edges and shadows black.
const std::vector<ColourRun> ColourTable = {
    {1, 3, 33, BoldBlueOnBlue},        {1, 34, 34, BlackOnBlue},          {1, 40, 60, BoldBlueOnBlue},
    {1, 61, 61, BlackOnBlue},          {1, 67, 75, BoldBlueOnBlue},       {1, 76, 76, BlackOnBlue},
    {2, 1, 2, BoldMagentaOnMagenta},   {2, 3, 3, BoldBlueOnBlue},         {2, 4, 33, BoldYellowOnBlue},
    {2, 34, 34, BlackOnBlue},          {2, 35, 35, BoldBlackOnBlack},     {2, 36, 39, BoldMagentaOnMagenta},
    {2, 40, 40, BoldBlueOnBlue},       {2, 41, 60, BoldYellowOnBlue},     {2, 61, 61, BlackOnBlue},
    {2, 62, 62, BoldBlackOnBlack},     {2, 63, 66, BoldMagentaOnMagenta}, {2, 67, 67, BoldBlueOnBlue},
    {2, 68, 75, BoldYellowOnBlue},     {2, 76, 76, BlackOnBlue},          {2, 77, 77, BoldBlackOnBlack},
    {2, 78, 78, BoldMagentaOnMagenta}, {2, 79, 79, BlackOnMagenta},       {3, 1, 2, BoldMagentaOnMagenta},
    {3, 3, 3, BoldBlueOnBlue},         {3, 4, 34, BlackOnBlue},           {3, 35, 39, BlackOnMagenta},
    {3, 40, 40, BoldBlueOnBlue},       {3, 41, 61, BlackOnBlue},          {3, 62, 66, BlackOnMagenta},
    {3, 67, 67, BoldBlueOnBlue},       {3, 68, 76, BlackOnBlue},          {3, 77, 79, BlackOnMagenta},
    {4, 1, 3, BoldMagentaOnMagenta},   {4, 4, 79, BlackOnMagenta},        {5, 1, 5, BoldMagentaOnMagenta},
    {5, 6, 73, BoldBlueOnBlue},        {5, 74, 74, BlackOnBlue},          {5, 75, 79, BlackOnMagenta},
    {6, 1, 5, BoldMagentaOnMagenta},   {6, 6, 7, BoldBlueOnBlue},         {6, 8, 73, BoldCyanOnBlue},
    {6, 74, 74, BlackOnBlue},          {6, 75, 79, BlackOnMagenta},       {7, 1, 5, BoldMagentaOnMagenta},
    {7, 6, 6, BoldBlueOnBlue},         {7, 7, 74, BlackOnBlue},           {7, 75, 79, BlackOnMagenta},
    {8, 1, 6, BoldMagentaOnMagenta},   {8, 7, 79, BlackOnMagenta},        {9, 1, 1, BoldMagentaOnMagenta},
    {9, 2, 19, BlackOnMagenta},        {9, 20, 61, WhiteOnMagenta},       {9, 62, 79, BlackOnMagenta},
};

// The table is checked in both directions: its cells must be written in their colours, and the
// cells outside it must be untouched. A change to the layout that writes one more blank therefore
// fails here, though the screen would look much the same.
TEST_F(LayoutTest, TheColourScreenHasItsColoursAndLeavesTheGapsUnwritten) {
  content.baseName = "SFNWSLTR";
  SetLine("cyan words", false, "36");
  const Picture picture = Paint(WrittenBy(AnsiScreen(1)));
  ASSERT_EQ(RowsPainted(picture), 9u);
  // The braces start every cell at false. Rows and columns count from 1 in the table and from 0
  // here, hence the - 1 on both.
  std::array<std::array<bool, 80>, 9> covered{};
  for (const ColourRun& run : ColourTable) {
    for (int column = run.first; column <= run.last; ++column) {
      const e2e::Cell& cell = picture.At(column, static_cast<int>(run.row));
      covered[run.row - 1][static_cast<std::size_t>(column - 1)] = true;
      EXPECT_TRUE(Written(cell) && cell.look.foreground == run.colour.foreground &&
                  cell.look.background == run.colour.background && cell.look.bold == run.colour.bold)
          << "row " << run.row << " column " << column << ": written " << Written(cell) << ", "
          << cell.look.foreground << " on " << cell.look.background << (cell.look.bold ? " bold" : "");
    }
  }
  // Every other cell is skipped by cursor moves; column 80 is never written.
  for (std::size_t row = 1; row <= 9; ++row) {
    for (std::size_t column = 1; column <= 80; ++column) {
      if (!covered[row - 1][column - 1]) {
        EXPECT_FALSE(Written(picture.At(static_cast<int>(column), static_cast<int>(row))))
            << "row " << row << " column " << column;
      }
    }
  }
}

// creditColumn is the column, counted from 1, of the credit's first character; the tee before it
// stands one column further left.
struct CreditCase {
  const char* baseName;
  int creditColumn;
};
void PrintTo(const CreditCase& c, std::ostream* out) { *out << c.baseName; }

class CreditPlaceTest : public LayoutTest, public ::testing::WithParamInterface<CreditCase> {};

// Only the exact name SFNWSLTR has the credit where the .BBS has it.
TEST_P(CreditPlaceTest, StandsInTheColumnsOfItsForm) {
  content.baseName = GetParam().baseName;
  const int at = GetParam().creditColumn;
  // The footer is painted alone, so its last row is row 3 of the picture.
  const std::string footer = WrittenBy({WithoutLine<AnsiLayout::Footer>});
  const std::string row = Glyphs(Paint(footer), 3);
  // The credit is 42 characters long and 44 with its two tees. At column 20 the left tee is in
  // column 19, index 18, and the credit covers columns 20 to 61.
  EXPECT_EQ(row.substr(static_cast<std::size_t>(at - 2), 44),
            Expected::Bytes("┤") + std::string(CreditText) + Expected::Bytes("├"));
  EXPECT_EQ(row.substr(0, static_cast<std::size_t>(at - 2)),
            Expected::Bytes("└") + Expected::Run(at - 3, "─"));
  // At column 20 this part begins at index 62, column 63: 16 dashes reach column 78, the corner
  // stands in 79, and the blank is column 80, which nothing writes.
  EXPECT_EQ(row.substr(static_cast<std::size_t>(at + 42)), Expected::Run(78 - (at + 42), "─") + Expected::Bytes("┘ "));
  // Checked on the bytes, because the picture shows neither the colour reset nor the 0x10, which
  // Paint leaves out.
  EXPECT_TRUE(footer.ends_with(Expected::Bytes("┘␛[0m") + "\x10\r\n"));
}

// The last three names differ from SFNWSLTR by case, by a missing letter and by one too many, so a
// comparison that ignores case or looks at the beginning alone would fail.
INSTANTIATE_TEST_SUITE_P(Table, CreditPlaceTest,
                         ::testing::Values(CreditCase{"SFNWSLTR", 20}, CreditCase{"WELCOME2", 19},
                                           CreditCase{"WELCOME9", 19}, CreditCase{"sfnwsltr", 19},
                                           CreditCase{"SFNWSLT", 19}, CreditCase{"SFNWSLTRS", 19}),
                         [](const auto& info) { return std::string(info.param.baseName); });

// Where the glyphs of the plain picture must stand, from the picture's own
// geometry: the frame, the boxes on its top edge and the text box.
struct Border {
  // Rows and columns are both inclusive, and each row in the range must show the same glyphs.
  std::size_t firstRow, lastRow;
  int first, last;
  std::string glyphs;  // in the notation; one glyph repeated, or one per column
};

// A line of 64 letters fills columns 8 to 71 of the text box, so its right border is checked
// against a full line. The 15 lines take rows 6 to 20.
TEST_F(LayoutTest, ThePlainBordersLineUp) {
  SetLine(std::string(64, 'w'), false);
  const Picture picture = Paint(WrittenBy(PlainScreen(15)));
  ASSERT_EQ(RowsPainted(picture), 23u) << "with 15 text rows the screen is 23 rows tall";
  using Expected::Bytes;
  const std::vector<Border> borders = {
      // The three header boxes over rows 1 to 3, with their shadows.
      {1, 1, 3, 3, "┌"}, {1, 1, 34, 34, "┐"}, {1, 1, 40, 40, "┌"}, {1, 1, 61, 61, "┐"},
      {1, 1, 67, 67, "┌"}, {1, 1, 76, 76, "┐"}, {2, 2, 3, 3, "│"}, {2, 2, 34, 34, "│"},
      {2, 2, 40, 40, "│"}, {2, 2, 61, 61, "│"}, {2, 2, 67, 67, "│"}, {2, 2, 76, 76, "│"},
      {3, 3, 3, 3, "└"}, {3, 3, 34, 35, "┘█"}, {3, 3, 40, 40, "└"}, {3, 3, 61, 62, "┘█"},
      {3, 3, 67, 67, "└"}, {3, 3, 76, 77, "┘█"}, {4, 4, 4, 35, "▀"}, {4, 4, 41, 62, "▀"},
      {4, 4, 68, 77, "▀"},
      // The frame: top edge on row 2, sides from row 2, bottom edge on row 23.
      {2, 2, 1, 2, "┌─"}, {2, 2, 35, 39, "─"}, {2, 2, 62, 66, "─"}, {2, 2, 77, 79, "──┐"},
      {3, 22, 1, 1, "│"}, {3, 22, 79, 79, "│"}, {23, 23, 1, 1, "└"}, {23, 23, 79, 79, "┘"},
      // The text box from row 5 to row 21, its shadow in column 75 and on row 22.
      {5, 5, 6, 6, "┌"}, {5, 5, 7, 73, "─"}, {5, 5, 74, 74, "┐"}, {6, 20, 6, 7, "│ "},
      {6, 20, 8, 71, "w"}, {6, 20, 72, 75, "  │█"}, {21, 21, 6, 6, "└"}, {21, 21, 7, 73, "─"},
      {21, 21, 74, 75, "┘█"}, {22, 22, 7, 75, "▀"},
  };
  for (const Border& border : borders) {
    // Converted before its size is used: a box glyph has three bytes in UTF-8 but one in the code
    // page, so only now does the size count glyphs.
    std::string want = Bytes(border.glyphs);
    const std::size_t width = static_cast<std::size_t>(border.last - border.first + 1);
    // One glyph stands for the whole run: {5, 5, 7, 73, "─"} grows to 67 dashes.
    if (want.size() == 1) want = std::string(width, want[0]);
    // Stops on a table entry whose glyphs do not fill its columns, before it is taken for a fault
    // in the layout.
    ASSERT_EQ(want.size(), width);
    for (std::size_t row = border.firstRow; row <= border.lastRow; ++row) {
      EXPECT_EQ(Glyphs(picture, row).substr(static_cast<std::size_t>(border.first - 1), width), want)
          << "row " << row << " columns " << border.first << " to " << border.last;
    }
  }
}

// ---- the RIPscrip header ----

std::vector<std::string> Lines(std::string_view bytes) {
  // Splits at CR LF and copies each line, so the result stays valid when the bytes passed in were
  // a temporary. A last piece without CR LF is left out.
  std::vector<std::string> lines;
  for (std::size_t end; (end = bytes.find("\r\n")) != std::string_view::npos; bytes.remove_prefix(end + 2)) {
    lines.emplace_back(bytes.substr(0, end));
  }
  return lines;
}

TEST_F(LayoutTest, TheRipHeaderChangesWithTheDateAloneAndOnlyOnItsLine) {
  content.baseName = "SFNWSLTR";
  const std::string newsletter = WrittenBy({WithoutLine<RipLayout::Header>});
  content.baseName = "WELCOME5";
  // The header must not depend on the base name: newsletter and welcome screen get the same bytes.
  EXPECT_EQ(WrittenBy({WithoutLine<RipLayout::Header>}), newsletter);

  content.dateStamp = "12-31-99";
  const std::vector<std::string> before = Lines(newsletter);
  const std::vector<std::string> after = Lines(WrittenBy({WithoutLine<RipLayout::Header>}));
  ASSERT_EQ(after.size(), 10u);
  for (std::size_t line = 0; line < after.size(); ++line) {
    if (line == 6) continue;
    EXPECT_EQ(after[line], before[line]) << "line " << line + 1;
  }
  // The date stands twice in the line, in colour 00 and again in 0E. RIPscrip counts in base 36,
  // so E6 to E9 and 0O to 0Q place the second copy 3 to the right and 2 down. Both copies have to
  // follow the date stamp.
  EXPECT_EQ(after[6], "!|Y03000100|c00|@E60O12-31-99|c0E|@E90Q12-31-99");
}

}  // namespace
