// What one screen is made of, as a value. The three layouts turn it into
// the bytes of their files; the form, batch mode, the editor, the
// renderer's tests and the expected-screen builder all make a screen's
// bytes from this and nothing else, so no second copy of a layout exists.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "screenfile/screen_texts.h"

namespace Screen {

// A screen holds at most this many text lines, each of at most this many
// code page 437 cells.
inline constexpr int MaxLines = 15;
inline constexpr int LineWidth = 64;

// One text line as the layouts write it: 64 cells of code page 437 bytes,
// padded with blanks, and whether Escape ended it (the .RIP writes that
// line without the two blanks after its cells).
struct TextLine {
  std::string cells = std::string(LineWidth, ' ');
  bool endedByEscape = false;
};

// Everything but the lines that a screen's bytes depend on.
struct Content {
  std::string baseName;  // WELCOME2 … WELCOME9 or SFNWSLTR
  std::string dateStamp;  // MM-DD-YY
  std::string bbsNameField{DefaultBbsNameField};  // BbsNameWidth bytes
  std::string sysopNameField{DefaultSysopNameField};  // SysopNameWidth bytes
  std::string credit{CreditText};  // 42 bytes
  std::string ansiColourCode = "32";  // "32", "36", "31", "35", "33" or "37"
  bool addClearScreen = false;
  std::vector<TextLine> lines;  // 1 to MaxLines when written whole
};

// The three forms, in the order they are always written.
enum class Form { Bbs, Clr, Rip };
inline constexpr std::array<Form, 3> Forms = {Form::Bbs, Form::Clr, Form::Rip};

// ".BBS", ".CLR" or ".RIP".
std::string_view Extension(Form form);

// The two bytes that open every screen file's header.
inline constexpr std::string_view LeadIn = "\x02\x03";

// The pieces of one form, as the three moments of a form run write them:
// the header (the form feed when chosen and LeadIn included), one text
// line, the footer.
std::string Header(Form form, const Content& content);
std::string Line(Form form, const Content& content, const TextLine& line);
std::string Footer(Form form, const Content& content);

// One whole screen of a form: header, every line of content.lines, footer;
// byte for byte what a form run with the same answers and lines appends.
std::string WholeScreen(Form form, const Content& content);

// The most bytes a screen of these answers can take in a form, whatever
// its lines: the header, MaxLines of the longest line a layout makes of
// any cells, the footer. What a run must have room for before it starts.
std::size_t MostBytes(Form form, const Content& content);

}  // namespace Screen
