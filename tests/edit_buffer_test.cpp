// The screen editor's model: key scripts on given lines, and the lines, the
// cursor and the tones they leave.
#include "frontend/edit_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using EditBuffer::Effect;
using EditBuffer::Key;

// A script: characters as typed, and the editing keys by name.
struct Script {
  // Each key is a flag and a number. The flag is true for an extended key, whose number is then a
  // scan code, so {true, 75} is Left while {false, 75} is the letter K.
  std::vector<Key> keys;
  // Going through unsigned char keeps bytes above 127 positive: "\xDB" becomes 219, not a negative
  // code where char is signed.
  Script& Type(const std::string& text) {
    for (unsigned char c : text) keys.push_back({false, c});
    return *this;
  }
  Script& Code(int code, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back({false, code});
    return *this;
  }
  Script& Ext(int scan, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back({true, scan});
    return *this;
  }
};

constexpr int Backspace = 8, Enter = 13, CtrlN = 14, CtrlS = 19, CtrlY = 25, CtrlZ = 26, Escape = 27;
// These are scan codes and need Ext, not Code: AltBackspace and CtrlN are both 14, and the flag
// alone tells them apart.
constexpr int AltBackspace = 14, F2 = 60, F3 = 61, F4 = 62, Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77,
              End = 79, Down = 80, PageDown = 81, Insert = 82, Delete = 83;

// The text must fit in 64 characters; a longer one would make the unsigned subtraction wrap and
// the padding string throw.
std::string Cells(const std::string& text) { return text + std::string(64 - text.size(), ' '); }
std::vector<std::string> AllCells(const std::vector<std::string>& texts) {
  std::vector<std::string> cells;
  for (const std::string& t : texts) cells.push_back(Cells(t));
  return cells;
}
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}
// With no blank cell at its end, this line has no room for an insertion.
const std::string Full(64, 'x');

struct KeyCase {
  const char* name;
  std::vector<std::string> given;
  Script script;
  std::vector<std::string> lines;  // texts, padded to 64 cells when compared
  // Both count from 0. Column 64 is a valid place for the cursor, just after the last cell.
  int line, column;
  // How many keys of the script must return Effect::Refused; the default demands that none does.
  int refusals = 0;
};

std::vector<KeyCase> Cases() {
  std::vector<KeyCase> cases;
  auto add = [&](const char* name, std::vector<std::string> given, Script script, std::vector<std::string> lines,
                 int line, int column, int refusals = 0) {
    cases.push_back({name, std::move(given), std::move(script), std::move(lines), line, column, refusals});
  };
  const std::vector<std::string> three = {"alpha", "beta gamma", "delta"};
  add("arrows stay inside the lines", three, Script().Ext(Left).Ext(Up).Ext(Down, 5).Ext(Right, 70), three, 2, 64);
  add("home and end go to the text's ends", three, Script().Ext(Down).Ext(End), three, 1, 10);
  add("end after moving right past the text", three, Script().Ext(Right, 20).Ext(End), three, 0, 5);
  add("page keys go to the first and the last line", three, Script().Ext(Right, 3).Ext(PageDown), three, 2, 3);
  add("page up from the last line", three, Script().Ext(PageDown).Ext(PageUp).Ext(Home), three, 0, 0);
  add("insert moves the rest right", three, Script().Ext(Right, 2).Type("XY"), {"alXYpha", "beta gamma", "delta"}, 0,
      4);
  add("overtype replaces", three, Script().Ext(Insert).Ext(Right).Type("XY"), {"aXYha", "beta gamma", "delta"}, 0,
      3);
  // A refused character does not move the cursor either, so both letters are refused at column 3.
  add("insert at a full line is refused", {Full}, Script().Ext(Right, 3).Type("ab"), {Full}, 0, 3, 2);
  // End goes to 64 and Left to 63; "a" replaces that cell and moves on to 64, where "b" finds no
  // cell.
  add("overtype at a full line goes on to its end", {Full}, Script().Ext(Insert).Ext(End).Ext(Left).Type("ab"),
      {Full.substr(0, 63) + "a"}, 0, 64, 1);
  add("typing past column 64 is refused", {"ab"}, Script().Ext(Right, 64).Type("c"), {"ab"}, 0, 64, 1);
  add("delete closes up", three, Script().Ext(Delete, 2), {"pha", "beta gamma", "delta"}, 0, 0);
  add("delete at the text's end is refused", three, Script().Ext(End).Ext(Delete), three, 0, 5, 1);
  // The first Delete blanks cell 63, which makes 63 the text's end, so the second is refused.
  add("delete at the last cell of a full line", {Full}, Script().Ext(End).Ext(Left).Ext(Delete).Ext(Delete),
      {Full.substr(0, 63)}, 0, 63, 1);
  add("backspace at column 1 is refused", three, Script().Ext(Down).Code(Backspace), three, 1, 0, 1);
  add("backspace erases the character before", three, Script().Ext(End).Code(Backspace, 2), {"alp", "beta gamma",
      "delta"}, 0, 3);
  // Column 8 lies beyond the five letters of "alpha", so there is nothing to erase, yet the key
  // counts as accepted.
  add("backspace past the text only moves", three, Script().Ext(Right, 8).Code(Backspace), three, 0, 7);
  add("backspace at the end of a full line", {Full}, Script().Ext(End).Code(Backspace), {Full.substr(0, 63)}, 0, 63);
  add("enter goes to column 1 of the next line", three, Script().Ext(Right, 3).Code(Enter), three, 1, 0);
  add("enter on the last line adds one", three, Script().Ext(PageDown).Code(Enter).Type("e"),
      {"alpha", "beta gamma", "delta", "e"}, 3, 1);
  add("enter on the 15th line is refused", Numbered(15), Script().Ext(PageDown).Code(Enter), Numbered(15), 14, 0, 1);
  add("ctrl+n inserts an empty line above", three, Script().Ext(Down).Ext(End).Code(CtrlN),
      {"alpha", "", "beta gamma", "delta"}, 1, 0);
  add("ctrl+n on a full screen is refused", Numbered(15), Script().Code(CtrlN), Numbered(15), 0, 0, 1);
  add("ctrl+y deletes the line", three, Script().Ext(Down).Code(CtrlY), {"alpha", "delta"}, 1, 0);
  // The cursor's line is gone and none follows it, so the cursor goes up from 2 to 1; in the case
  // before, "delta" moved up under it.
  add("ctrl+y on the last line", three, Script().Ext(PageDown).Code(CtrlY), {"alpha", "beta gamma"}, 1, 0);
  add("ctrl+y on the one line left empties it", {"only"}, Script().Code(CtrlY).Code(CtrlY), {""}, 0, 0, 1);
  // Nine changes are made: "a", Delete, Ctrl+Y, Ctrl+N, Enter's new line, two letters, F3 and F4.
  // PageDown takes no undo step, and each "z" takes its own. Nine Ctrl+Z therefore reach the
  // start, and Alt+Backspace is the one refusal.
  add("undo back to the start", three,
      Script().Type("a").Ext(Delete).Code(CtrlY).Code(CtrlN).Ext(PageDown).Code(Enter).Type("zz").Ext(F3).Ext(F4)
          .Code(CtrlZ, 9).Ext(AltBackspace),
      three, 0, 0, 1);
  add("undo puts the cursor where the change was", three,
      Script().Ext(Down).Ext(Right, 4).Type("!").Ext(PageUp).Code(CtrlZ), three, 1, 4);
  add("a character of the control range is text", {""}, Script().Code(1).Code(9).Type("\xDB"), {"\x01\t\xDB"}, 0, 3);
  // Scan code 59 must not fall through to text, where 59 is a semicolon.
  add("an extended key with no meaning is refused", three, Script().Ext(59), three, 0, 0, 1);
  return cases;
}

// Every case starts from a fresh buffer with the cursor where Open puts it. No script holds F2,
// Ctrl+S or Escape, so Save or Leave from any key is a failure.
TEST(EditBuffer, KeyScriptsLeaveTheseLinesAndCursor) {
  for (const KeyCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    EditBuffer::Buffer buffer = EditBuffer::Open(c.given, 0, false);
    int refusals = 0;
    for (const Key& key : c.script.keys) {
      const Effect effect = EditBuffer::Apply(buffer, key);
      if (effect == Effect::Refused) ++refusals;
      EXPECT_NE(effect, Effect::Save);
      EXPECT_NE(effect, Effect::Leave);
    }
    // Lines in the buffer are held at their full 64 cells, so the expected texts are padded before
    // comparing.
    EXPECT_EQ(buffer.text.lines, AllCells(c.lines));
    EXPECT_EQ(buffer.line, c.line);
    EXPECT_EQ(buffer.column, c.column);
    EXPECT_EQ(refusals, c.refusals);
  }
}

// F3 steps through colours 0 to 5 and wraps: 4, 5, 0. F4 flips the clear flag, so pressing it
// twice restores it.
TEST(EditBuffer, ColourAndClearAreChangesOfTheScreen) {
  EditBuffer::Buffer buffer = EditBuffer::Open({"x"}, 4, false);
  EXPECT_FALSE(buffer.Unsaved());
  EditBuffer::Apply(buffer, {true, F3});
  EXPECT_EQ(buffer.text.colour, 5);
  EditBuffer::Apply(buffer, {true, F3});
  EXPECT_EQ(buffer.text.colour, 0);
  EditBuffer::Apply(buffer, {true, F4});
  EXPECT_TRUE(buffer.text.clear);
  EXPECT_TRUE(buffer.Unsaved());
  // Back to what was opened is nothing to save, however it got there.
  for (int i = 0; i < 4; ++i) EditBuffer::Apply(buffer, {true, F3});
  EditBuffer::Apply(buffer, {true, F4});
  EXPECT_FALSE(buffer.Unsaved());
}

TEST(EditBuffer, SaveAndLeaveKeysChangeNothing) {
  EditBuffer::Buffer buffer = EditBuffer::Open({"x"}, 0, false);
  EXPECT_EQ(EditBuffer::Apply(buffer, {true, F2}), Effect::Save);
  EXPECT_EQ(EditBuffer::Apply(buffer, {false, CtrlS}), Effect::Save);
  EXPECT_EQ(EditBuffer::Apply(buffer, {false, Escape}), Effect::Leave);
  // A key that leaves an undo entry without a change would cost the user an Ctrl+Z that does
  // nothing.
  EXPECT_TRUE(buffer.undo.empty());
}

// An empty list still opens as one blank line, which gives the cursor a line to stand on. Too much
// is cut, not rejected: 17 lines to 15, 70 characters to 64, colour 9 to 5.
TEST(EditBuffer, OpenCutsToTheScreensSizeAndKeepsOneLine) {
  EXPECT_EQ(EditBuffer::Open({}, 0, false).text.lines, AllCells({""}));
  std::vector<std::string> many = Numbered(17);
  many[0] = std::string(70, 'y');
  const EditBuffer::Buffer buffer = EditBuffer::Open(many, 9, true);
  EXPECT_EQ(buffer.text.lines.size(), 15u);
  EXPECT_EQ(buffer.text.lines[0], std::string(64, 'y'));
  EXPECT_EQ(buffer.text.colour, 5);
}

}  // namespace
