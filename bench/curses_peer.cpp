// The curses peer: the same setup screen painted the way most curses
// programs are written — initscr, colour pairs set up front, keypad on with a
// 25 ms Escape delay, every glyph placed with add_wch and shown by refresh.
// It answers the benchmark's script like the program does: three setup keys
// (target, colour, clear-screen), a repaint with the writing status bar, then
// up to 15 lines of 64 characters typed on rows 6 to 20 from column 7, each
// echoed as it comes; Escape ends it at any point. It writes no files: it is
// only the yardstick for what the terminal side of such a program costs.
#include <curses.h>

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "frontend/setup_questions.h"
#include "platform/console.h"
#include "vantrel_version.h"

namespace {

using enum Console::Colour;

// DOS colour number → curses colour (the bright ones are the upper eight).
constexpr short CursesColour[16] = {COLOR_BLACK,     COLOR_BLUE,     COLOR_GREEN,     COLOR_CYAN,
                                    COLOR_RED,       COLOR_MAGENTA,  COLOR_YELLOW,    COLOR_WHITE,
                                    8 + COLOR_BLACK, 8 + COLOR_BLUE, 8 + COLOR_GREEN, 8 + COLOR_CYAN,
                                    8 + COLOR_RED,   8 + COLOR_MAGENTA, 8 + COLOR_YELLOW, 8 + COLOR_WHITE};

// Every text-on-background combination the screen uses, one pair each.
struct PairColours {
  int text, background;
};
constexpr PairColours Pairs[] = {
    {Black, LightGrey}, {LightGrey, Black}, {White, Blue},  {Blue, LightGrey}, {DarkGrey, Black},
    {Yellow, Red},      {LightGreen, Red},  {LightCyan, Red},  {LightRed, Red},   {LightMagenta, Red},
    {White, Red},       {LightGreen, Blue}, {LightCyan, Blue}, {LightRed, Blue},  {LightMagenta, Blue},
    {Yellow, Blue},
};

short PairOf(int text, int background) {
  for (short i = 0; i < static_cast<short>(sizeof Pairs / sizeof Pairs[0]); ++i) {
    if (Pairs[i].text == text && Pairs[i].background == background) return static_cast<short>(i + 1);
  }
  return 0;
}

void SetUpPairs() {
  start_color();
  for (short i = 0; i < static_cast<short>(sizeof Pairs / sizeof Pairs[0]); ++i) {
    init_pair(static_cast<short>(i + 1), CursesColour[Pairs[i].text], CursesColour[Pairs[i].background]);
  }
}

// Puts each glyph of text from (column, row), 1-based, in the given colours.
void Put(int column, int row, const wchar_t* text, int colour, int background) {
  const short pair = PairOf(colour, background);
  for (int i = 0; text[i] != L'\0'; ++i) {
    const wchar_t glyph[2] = {text[i], L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, A_NORMAL, pair, nullptr);
    mvadd_wch(row - 1, column - 1 + i, &cell);
  }
}

void PutRepeated(int column, int row, wchar_t glyph, int count, int colour, int background) {
  for (int i = 0; i < count; ++i) {
    const wchar_t one[2] = {glyph, L'\0'};
    Put(column + i, row, one, colour, background);
  }
}

void PaintScreen() {
  PutRepeated(1, 24, L' ', 80, Black, LightGrey);
  PutRepeated(1, 25, L' ', 80, LightGrey, Black);
  const std::wstring name = L"  VANTREL", version = L"Version " VANTREL_VERSION L"  ";
  const std::wstring title = name + std::wstring(80 - name.size() - version.size(), L' ') + version;
  Put(1, 1, title.c_str(), Black, LightGrey);
  for (int row = 2; row <= 23; ++row) PutRepeated(1, row, L'▒', 80, LightGrey, Black);

  Put(3, 3, L"■", White, Blue);
  PutRepeated(4, 3, L'─', 25, White, Blue);
  Put(29, 3, L"┤", White, Blue);
  Put(30, 3, L"≡ WELCOME/SFNWSLTR ≡", Blue, LightGrey);
  Put(50, 3, L"├", White, Blue);
  PutRepeated(51, 3, L'─', 25, White, Blue);
  Put(76, 3, L"■", White, Blue);
  for (int row = 4; row <= 20; ++row) {
    Put(3, row, L"│", White, Blue);
    PutRepeated(4, row, L' ', 72, White, Blue);
    Put(76, row, L"│", White, Blue);
    Put(77, row, L"▒▒", DarkGrey, Black);
  }
  Put(3, 21, L"■", White, Blue);
  PutRepeated(4, 21, L'─', 72, White, Blue);
  Put(76, 21, L"■", White, Blue);
  Put(77, 21, L"▒▒", DarkGrey, Black);
  PutRepeated(5, 22, L'▒', 74, DarkGrey, Black);
}

void PaintSetupStatusBar() {
  Put(3, 24, L" 15 Lines Max │ Press < ENTER > to save a line!  │ VANTREL " VANTREL_VERSION L" by its authors", Black, LightGrey);
}

void PaintWritingStatusBar() {
  Put(3, 24, L"< ESC=Exit >  │ Date:  01-01-!!  │ Saved:  WELCOME3  │     Your SysOp      ", Black, LightGrey);
}

// Writes text at the cursor in yellow on red and leaves the cursor after it.
void Say(const wchar_t* text) {
  int row, column;
  getyx(stdscr, row, column);
  Put(column + 1, row + 1, text, Yellow, Red);
  move(row, column + static_cast<int>(std::wcslen(text)));
}

// The same for the program's own question texts (plain ASCII).
void Say(std::string_view ascii) { Say(std::wstring(ascii.begin(), ascii.end()).c_str()); }

void AskColour() {
  move(6, 5);
  Say(SetupQuestions::Colour);
  for (int n = 0; n <= 5; ++n) {
    const wchar_t digit[3] = {static_cast<wchar_t>(L'0' + n), L'=', L'\0'};
    Say(digit);
    int row, column;
    getyx(stdscr, row, column);
    Put(column + 1, row + 1, L"█", 10 + n, Red);
    move(row, column + 1);
  }
  Say(SetupQuestions::ColourEnd);
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  // terminfo names only the keypad-transmit form of the cursor keys (ESC O D
  // on xterm); a terminal outside that mode sends ESC [ D, so take both.
  define_key("\x1b[D", KEY_LEFT);
  define_key("\x1b[C", KEY_RIGHT);
  define_key("\x1b[A", KEY_UP);
  define_key("\x1b[B", KEY_DOWN);
  SetUpPairs();

  PaintScreen();
  PaintSetupStatusBar();
  move(4, 5);
  Say(SetupQuestions::Target);
  refresh();

  int answered = 0;   // setup keys taken so far
  int line = 1;       // text line being typed, 1 to 15
  int typed = 0;      // characters on it
  bool refused = false;
  const int editColour = 11;
  for (;;) {
    wint_t key;
    const int kind = get_wch(&key);
    if (kind == ERR) continue;
    const bool extended = kind == KEY_CODE_YES;
    if (!extended && key == 27) break;

    if (answered < 3) {
      if (extended) continue;
      const wchar_t k = static_cast<wchar_t>(key);
      const bool accepted = answered == 0   ? (k >= L'2' && k <= L'9') || k == L'N' || k == L'n'
                            : answered == 1 ? k >= L'0' && k <= L'5'
                                            : k == L'Y' || k == L'y' || k == L'N' || k == L'n';
      if (!accepted) continue;
      const wchar_t echo[2] = {answered == 2 ? static_cast<wchar_t>(std::towupper(k)) : k, L'\0'};
      Say(echo);
      ++answered;
      if (answered == 1) {
        AskColour();
      } else if (answered == 2) {
        move(8, 5);
        Say(SetupQuestions::Clear);
      } else {
        PaintScreen();
        PaintWritingStatusBar();
        move(5, 6);
      }
      refresh();
      continue;
    }

    const int row = 5 + line;
    if (!extended && (key == L'\r' || key == L'\n')) {
      if (typed == 64 && !refused) {
        beep();
        refused = true;
      } else {
        if (++line > 15) break;
        typed = 0;
        refused = false;
        move(5 + line - 1, 6);
      }
    } else if ((extended && key == KEY_BACKSPACE) || (!extended && (key == 8 || key == 127))) {
      if (typed > 0) {
        --typed;
        Put(7 + typed, row, L" ", editColour, Blue);
        move(row - 1, 6 + typed);
      }
    } else if (typed == 64) {
      beep();
      refused = true;
    } else if (extended) {
      // A key without a character shows as a blank and its scan-code letter.
      const wchar_t scan = key == KEY_LEFT ? L'K' : key == KEY_RIGHT ? L'M' : key == KEY_UP ? L'H' : key == KEY_DOWN ? L'P' : L'?';
      const wchar_t cells[3] = {L' ', scan, L'\0'};
      Put(7 + typed, row, typed < 63 ? cells : L" ", editColour, Blue);
      typed += typed < 63 ? 2 : 1;
      move(row - 1, 6 + typed);
    } else if (key >= 32) {
      const wchar_t glyph[2] = {static_cast<wchar_t>(key), L'\0'};
      Put(7 + typed, row, glyph, editColour, Blue);
      ++typed;
      move(row - 1, 6 + typed);
    }
    refresh();
  }
  endwin();
  return 0;
}
