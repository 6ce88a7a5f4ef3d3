// The console model → the fewest terminal bytes.
//
// The writer remembers the frame it last sent and, for the next one, builds
// only what changed: the cheapest cursor move to each changed cell, an SGR
// only where the colours change, erase-characters for runs of blanks, every
// glyph as its UTF-8 character. It builds bytes and writes none, so that the
// terminal sends each frame with one write() and a test can read the bytes
// without a terminal.
//
// The picture stands at the top left of the terminal, whatever its size;
// the cells right of column 80 and below row 25 stay as the first clear left
// them, in the terminal's default colours.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace ScreenWriter {

// What the terminal can do, loaded by TerminalCapabilities (one table gives
// each field's terminfo name). Parameterised strings are kept in terminfo's
// notation (tiparm expands them) and without padding; an empty string is a
// capability the terminal lacks.
struct Capabilities {
  int colours = 0;               // colors
  bool backColourErase = false;  // bce: erased cells take the current background
  bool autoMargins = true;       // am
  bool wrapPending = false;      // xenl: after the last column the cursor waits on its row
  std::string cursorAddress;     // cup (required)
  std::string cursorUp, cursorDown, cursorLeft, cursorRight;  // cuu1 cud1 cub1 cuf1
  std::string parmUp, parmDown, parmLeft, parmRight;          // cuu cud cub cuf
  std::string carriageReturn;                                 // cr
  std::string eraseChars;                                     // ech
  std::string foreground, background;                         // setaf setab
  std::string attributesOff, bold, blink;                     // sgr0 bold blink
  std::string clearScreen;                                    // clear
  std::string clearToEnd;                                     // ed
  std::string marginsOff, marginsOn;                          // rmam smam
  std::string cursorNormal;                                   // cnorm
  std::string keypadOn, keypadOff;                            // smkx rmkx (sent by the terminal backend)
};

class Writer {
 public:
  explicit Writer(Capabilities caps);

  // Once at start: auto-margins off, so that column 80 never wraps.
  std::string Begin();

  // The bytes that bring the terminal from the last frame to this one, and
  // the cursor to the model's cursor. The first frame (and the first after
  // Invalidate or Notice) clears the terminal in its default colours and
  // paints every cell.
  std::string Frame(const Console::Screen& screen);

  // Clears the terminal in its default colours and shows text at the top
  // left; the next frame paints everything again.
  std::string Notice(std::string_view text);

  // At the end: default colours, auto-margins back, the cursor visible.
  std::string Finish();

  // After the end, wherever the cursor was left: column 1 of the row below
  // the picture, the terminal scrolling one line if it has no such row.
  std::string BelowPicture() const;

  // A beep, sent with the next frame.
  void Bell() { bell_ = true; }

  // The terminal's contents are no longer known (resized, continued after a
  // stop): the next frame paints everything again.
  void Invalidate() { painted_ = false; }

 private:
  // The terminal's attributes as colour numbers of the terminal, -1 for its
  // default colour.
  struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool operator==(const Pen&) const = default;
  };

  Pen PenFor(const Console::Cell& cell) const;
  std::string PenChange(const Pen& want) const;
  void SetPen(const Console::Cell& cell);
  std::string MoveBytes(int row, int column) const;
  std::size_t RightCost(int n) const;
  void MoveTo(int row, int column);
  void PaintRows(const Console::Screen& screen, bool fresh, int lastRow, int lastColumn);
  void PaintRow(const Console::Screen& screen, int row, bool fresh, int lastColumn = Console::Columns);
  int NextChange(const Console::Screen& screen, int row, int from, bool fresh, int lastColumn = Console::Columns) const;
  struct Place {
    int row, column;
  };
  std::optional<Place> BlankTail(const Console::Screen& screen, bool fresh) const;
  std::optional<Place> FirstChange(const Console::Screen& screen) const;
  void EraseFrom(Place from, const Console::Cell& blank);
  void Put(const Console::Cell& cell, int row, int column);
  void Reset();

  Capabilities caps_;
  bool combinedSgr_ = false;  // colour strings are plain SGR: several go in one
  std::array<std::string, 16> foregroundSgr_;  // the full sequence, or its parameters when combined
  std::array<std::string, 8> backgroundSgr_;
  std::string boldSgr_, blinkSgr_;
  bool canErase_ = false;
  bool canEraseToEnd_ = false;  // ed, in the current background
  bool lastColumnKeepsRow_ = true;  // writing column 80 leaves the cursor on its row
  bool skipCorner_ = false;         // writing column 80 of row 25 would scroll

  std::array<std::array<Console::Cell, Console::Columns>, Console::Rows> shown_{};
  bool painted_ = false;
  bool bell_ = false;
  Pen pen_;
  bool penKnown_ = false;
  int row_ = 1, column_ = 1;
  bool rowKnown_ = false, columnKnown_ = false;
  std::string out_;
};

}  // namespace ScreenWriter
