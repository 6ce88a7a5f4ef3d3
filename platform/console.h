// The 80 × 25 colour text console the program draws on and reads keys from.
//
// The console is a model of our own: cells of code page 437 bytes with DOS
// colours, a cursor and the current colours, changed byte by byte with DOS
// semantics. A backend shows the model and supplies keys: the terminal
// backend mirrors it to a real terminal, the headless one lets tests script
// keys and read the cells back. The model is shown only when the program
// waits (a key read or a Wait), so one paint costs one terminal write.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Console {

inline constexpr int Columns = 80;
inline constexpr int Rows = 25;

// The DOS colour numbers, by their DOS names. Text takes all sixteen (16 and
// above blink), the background the first eight.
enum Colour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};

struct Cell {
  char glyph = ' ';            // code page 437 byte
  std::uint8_t colour = 7;     // text colour 0–15
  std::uint8_t background = 0; // 0–7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  std::array<std::array<Cell, Columns>, Rows> cells{};  // [row-1][column-1]
  int column = 1;  // cursor, 1-based
  int row = 1;
  std::uint8_t colour = 7;
  std::uint8_t background = 0;
  bool blink = false;

  const Cell& At(int col, int r) const { return cells.at(static_cast<std::size_t>(r - 1)).at(static_cast<std::size_t>(col - 1)); }
  Cell& At(int col, int r) { return cells.at(static_cast<std::size_t>(r - 1)).at(static_cast<std::size_t>(col - 1)); }
};

// What ReadKeyCode asks of the backend: a DOS key code 0–255, a break, or
// a character the console cannot take (one code page 437 lacks).
inline constexpr int BreakKey = -1;
inline constexpr int RefusedKey = -2;
// What a key read with a time limit gives when no key came in that time.
inline constexpr int NoKey = -3;

// What shows the model and supplies keys. Present is called before every key
// read and every wait, and once more when the program ends.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Present(const Screen& screen) = 0;
  // Blocks for the next DOS key code (an extended key arrives as 0 then its
  // scan code on the next call), or BreakKey for Ctrl-C.
  virtual int ReadKey() = 0;
  // The same, but NoKey once the milliseconds pass without a key typed; a
  // key begun (an escape sequence under way) is read whole.
  virtual int ReadKeyWithin(int milliseconds) = 0;
  // Drops every key already typed but not yet read.
  virtual void DiscardKeys() = 0;
  virtual void Bell() = 0;           // byte 7 written to the console
  virtual void Tone(int hertz) = 0;  // StartTone above 18 Hz
  virtual void Sleep(int milliseconds) = 0;
  // Whether Ctrl-C has been pressed and not yet read: asked once after a
  // Sleep, so that a break during a wait takes effect at the next write.
  virtual bool BreakPressed() { return false; }
  // Presents the screen a last time, gives the terminal back, and writes
  // the message (if any) to standard output and the reason (if any) to
  // standard error. Nothing is shown or read after it.
  virtual void End(const Screen& screen, int exitCode, std::string_view message, std::string_view reason) = 0;
};

// The backend the console drives: main installs the terminal's, tests a
// headless one. Nothing is shown or read before one is installed.
void UseBackend(Backend* backend);
Backend* CurrentBackend();

// The model, for the backends and for tests. Reset blanks it, puts the
// cursor home in light grey on black and forgets a wait not yet asked about.
const Screen& Model();
void Reset();

void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetTextColour(int colour);
void SetBackground(int colour);
void ClearScreen();
// A refused character sounds the short tone and is not returned.
int ReadKeyCode();
// The same, but a refused character goes without a sound: for the
// questions, which ignore every key they do not take silently.
int ReadKeyCodeSilently();
// As ReadKeyCode, but NoKey when no key is typed within the milliseconds:
// for what can wait until the keys stop coming. A refused character
// sounds its tone and starts the time again.
int ReadKeyCodeWithin(int milliseconds);
void StartTone(int hertz);
void StopTone();
void Wait(int milliseconds);

// Console output: each byte with DOS semantics (7 bell, 8 left, 13 to
// column 1, 10 down, anything else a glyph).
void Write(std::string_view bytes);
void Write(char byte);
void WriteInteger(long value);
// Each byte as its glyph, the control range included, as a write straight
// into the text screen's memory shows it: for a screen's stored text.
void WriteGlyphs(std::string_view bytes);
void EndLine();  // CR LF

// The normal end: the last picture stays and the terminal is given back.
// Gives exitCode back, for main to end the program with.
int Finish(int exitCode);

// The console's own end, where a run-time error stop or the break ends the
// program at once: the last picture stays, the terminal is given back, then
// message goes to standard output and reason, a line that says why in
// words, to standard error. The one place below main that ends the process.
[[noreturn]] void EndProgram(int exitCode, std::string_view message = {}, std::string_view reason = {});
// The process's end itself, after the terminal is given back or abandoned:
// for EndProgram, and for the terminal backend's own ends (a signal, a
// hang-up, the break while the terminal takes no output).
[[noreturn]] void Exit(int exitCode);

}  // namespace Console
