// A real terminal emulator (libvterm) for the tests: bytes in, the picture
// read back cell by cell. The pty session watches a program through one;
// a test can feed one the bytes a component builds.
//
// Besides the picture it keeps what a program's output must never do:
// every sequence and control byte libvterm does not know (its fallbacks
// report them), invalid UTF-8 (shown as U+FFFD), and a scroll of the
// screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vterm_keycodes.h>

#include "tests/support/picture.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

class Emulator {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    // The alternate screen switches as a terminal's does.
    bool alternateScreen = false;
    // Every cell starts with this glyph rather than blank, so that a cell
    // nothing has drawn stands out (U'\0': blank).
    char32_t fill = U'\0';
    // The terminal also speaks the keyboard protocol of kitty, foot and
    // others, which libvterm lacks: it answers ESC [ ? u with its flags and
    // keeps the stack that ESC [ > flags u pushes and ESC [ < n u pops.
    // Without it the protocol's sequences are ignored, as a terminal that
    // does not speak it ignores them.
    bool keyboardProtocol = false;
    // The terminal also has xterm's key modes, which libvterm lacks:
    // modifyOtherKeys (ESC [ > 4 ; level m, asked with ESC [ ? 4 m),
    // metaSendsEscape (mode 1036) and altSendsEscape (1039), with xterm's
    // saving and restoring of private modes (ESC [ ? n s, ESC [ ? n r).
    // Without it they are ignored, as a terminal without them does; the
    // question goes unanswered.
    bool xtermKeyModes = false;
    // modifyOtherKeys as the terminal's resources set it, before anything
    // changes it.
    int modifyOtherKeysResource = 0;
    // The answer to the secondary device attributes request (ESC [ > c) in
    // place of libvterm's own: another terminal's (PuTTY's ESC [ > 0 ; 136 ;
    // 0 c). Empty: libvterm's.
    std::string secondaryAttributes = {};
  };

  // xterm's key modes as the program has left them.
  struct KeyModes {
    int modifyOtherKeys = 0;
    bool metaSendsEscape = false;
    bool altSendsEscape = false;
    bool operator==(const KeyModes&) const = default;
  };

  explicit Emulator(Options options);
  Emulator(int columns, int rows) : Emulator(Options{columns, rows}) {}
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Bytes from the program, as a terminal reads them.
  void Feed(std::string_view bytes);
  // Where the terminal's own answers (to a cursor position query, say) and
  // its keys go.
  void OnOutput(std::function<void(std::string_view)> output) { output_ = std::move(output); }
  // The bytes this key sends in the modes the program has set.
  void Press(VTermKey key);
  void Resize(int columns, int rows);

  // Columns and rows count from 1.
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  char32_t GlyphAt(int column, int row) const;
  CellLook LookAt(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  Picture Snapshot() const;

  // The current pen: what an erase or the next glyph gets.
  CellLook Pen() const;
  bool CursorVisible() const { return cursorVisible_; }
  // Whether a glyph written at the last column wraps to the next row
  // (DEC auto-margins), found by replaying everything fed so far into a
  // fresh emulator and trying it there.
  bool AutoMargins() const;
  int Bells() const { return bells_; }
  int Scrolls() const { return scrolls_; }
  // Each sequence or control byte libvterm did not know, and each stretch
  // of invalid UTF-8, in words.
  std::vector<std::string> Faults() const;

  // The keyboard protocol's stack of flags, the latest last, and how often
  // the program asked for them.
  const std::vector<int>& KeyboardFlags() const { return keyboardFlags_; }
  int KeyboardQueries() const { return keyboardQueries_; }
  const KeyModes& XtermKeyModes() const { return keyModes_; }

 private:
  friend struct EmulatorCallbacks;
  void KeyboardProtocol(char leader, long argument);
  // A private-mode or key-modifier sequence of xterm's: its leader, its
  // parameters as written and its final byte.
  void XtermKeyMode(char leader, std::string_view parameters, char final);

  Options options_;
  int columns_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  std::function<void(std::string_view)> output_;
  std::string fed_;
  std::vector<std::string> unknown_;
  bool cursorVisible_ = true;
  int bells_ = 0;
  int scrolls_ = 0;
  std::vector<int> keyboardFlags_;
  int keyboardQueries_ = 0;
  KeyModes keyModes_;
  KeyModes savedKeyModes_;
  std::string sequence_;  // a CSI sequence begun and not yet ended
};

}  // namespace e2e
