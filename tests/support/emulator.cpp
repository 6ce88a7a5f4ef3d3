#include "tests/support/emulator.h"

#include <optional>
#include <utility>
#include <vector>

#include <vterm.h>

#include "platform/codepage.h"

namespace e2e {

namespace {

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      out += '<';
      out += Codepage::ByteName(b);
      out += '>';
    }
  }
  return out;
}

}  // namespace

// libvterm calls these; each hands on to the emulator it was given.
struct EmulatorCallbacks {
  static Emulator& Of(void* user) { return *static_cast<Emulator*>(user); }

  static int Control(unsigned char control, void* user) {
    Of(user).unknown_.push_back("control byte " + Codepage::ByteName(control));
    return 1;
  }
  static int Escape(const char* bytes, size_t length, void* user) {
    Of(user).unknown_.push_back("ESC " + Printable(std::string_view(bytes, length)));
    return 1;
  }
  static int Csi(const char* leader, const long args[], int count, const char* intermediates, char command,
                 void* user) {
    // The keyboard protocol's sequences are read by Feed itself: libvterm
    // hands on only some of them.
    if (command == 'u' && leader != nullptr && intermediates == nullptr) return 1;
    // So are xterm's key modes, and its saving and restoring of modes.
    if (leader != nullptr && intermediates == nullptr &&
        ((command == 'm' && (leader[0] == '>' || leader[0] == '?')) ||
         (leader[0] == '?' && (command == 's' || command == 'r')))) {
      return 1;
    }
    std::string text = "CSI ";
    if (leader != nullptr) text += leader;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ";";
      if (!CSI_ARG_IS_MISSING(args[i])) text += std::to_string(CSI_ARG(args[i]));
    }
    if (intermediates != nullptr) text += intermediates;
    text += command;
    Of(user).unknown_.push_back(text);
    return 1;
  }
  static int Osc(const char* command, size_t length, void* user) {
    Of(user).unknown_.push_back("OSC " + Printable(std::string_view(command, length)));
    return 1;
  }
  static int Dcs(const char* command, size_t length, void* user) {
    Of(user).unknown_.push_back("DCS " + Printable(std::string_view(command, length)));
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) Of(user).cursorVisible_ = value->boolean != 0;
    return 1;
  }
  static int Bell(void* user) {
    ++Of(user).bells_;
    return 1;
  }
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++Of(user).scrolls_;
    return 1;
  }
  static void Output(const char* bytes, size_t length, void* user) {
    Emulator& emulator = Of(user);
    if (!emulator.output_) return;
    std::string_view answer(bytes, length);
    if (!emulator.options_.secondaryAttributes.empty() && answer.starts_with("\x1b[>") && answer.ends_with('c'))
      answer = emulator.options_.secondaryAttributes;
    emulator.output_(answer);
  }
};

namespace {

const VTermParserCallbacks Fallbacks = {
    nullptr,  // text: libvterm prints every character
    EmulatorCallbacks::Control,
    EmulatorCallbacks::Escape,
    EmulatorCallbacks::Csi,
    EmulatorCallbacks::Osc,
    EmulatorCallbacks::Dcs,
    nullptr,
};

const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, EmulatorCallbacks::TermProp, EmulatorCallbacks::Bell, nullptr,
    EmulatorCallbacks::PushLine, nullptr,
};

}  // namespace

Emulator::Emulator(Options options) : options_(options), columns_(options.columns), rows_(options.rows) {
  keyModes_.modifyOtherKeys = options_.modifyOtherKeysResource;
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &EmulatorCallbacks::Output, this);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &Fallbacks, this);
  vterm_screen_enable_altscreen(screen_, options_.alternateScreen ? 1 : 0);
  vterm_screen_reset(screen_, 1);
  if (options_.fill != U'\0') {
    // Row by row, each from column 1, so that nothing wraps or scrolls.
    const std::string glyph = Utf8Of(options_.fill);
    for (int row = 1; row <= rows_; ++row) {
      std::string line = "\x1b[" + std::to_string(row) + ";1H";
      for (int column = 1; column <= columns_; ++column) line += glyph;
      vterm_input_write(vt_, line.data(), line.size());
    }
    const std::string home = "\x1b[H";
    vterm_input_write(vt_, home.data(), home.size());
  }
}

Emulator::~Emulator() { vterm_free(vt_); }

void Emulator::KeyboardProtocol(char leader, long argument) {
  switch (leader) {
    case '?':
      ++keyboardQueries_;
      if (options_.keyboardProtocol && output_) {
        output_("\x1b[?" + std::to_string(keyboardFlags_.empty() ? 0 : keyboardFlags_.back()) + "u");
      }
      return;
    case '>':
      if (options_.keyboardProtocol) keyboardFlags_.push_back(argument < 0 ? 0 : static_cast<int>(argument));
      return;
    case '<':
      for (long n = argument < 1 ? 1 : argument; n > 0 && !keyboardFlags_.empty(); --n) keyboardFlags_.pop_back();
      return;
    case '=':
      if (options_.keyboardProtocol) {
        if (keyboardFlags_.empty()) keyboardFlags_.push_back(0);
        keyboardFlags_.back() = argument < 0 ? 0 : static_cast<int>(argument);
      }
      return;
    default:
      unknown_.push_back(std::string("CSI ") + leader + "u");
  }
}

void Emulator::XtermKeyMode(char leader, std::string_view parameters, char final) {
  std::vector<long> numbers;
  for (std::size_t from = 0; from <= parameters.size();) {
    std::size_t end = parameters.find(';', from);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string_view field = parameters.substr(from, end - from);
    numbers.push_back(field.empty() || field.size() > 6 || field.find_first_not_of("0123456789") != std::string_view::npos
                          ? -1
                          : std::stol(std::string(field)));
    from = end + 1;
  }
  if (final == 'm') {
    if (numbers.empty() || numbers[0] != 4) return;
    if (leader == '?') {
      if (options_.xtermKeyModes && output_) output_("\x1b[>4;" + std::to_string(keyModes_.modifyOtherKeys) + "m");
    } else if (options_.xtermKeyModes) {
      // Without a level, back to the resource's.
      keyModes_.modifyOtherKeys =
          numbers.size() > 1 && numbers[1] >= 0 ? static_cast<int>(numbers[1]) : options_.modifyOtherKeysResource;
    }
    return;
  }
  if (!options_.xtermKeyModes) return;
  for (long mode : numbers) {
    bool KeyModes::*flag = mode == 1036 ? &KeyModes::metaSendsEscape : mode == 1039 ? &KeyModes::altSendsEscape : nullptr;
    if (flag == nullptr) continue;
    if (final == 'h') keyModes_.*flag = true;
    if (final == 'l') keyModes_.*flag = false;
    if (final == 's') savedKeyModes_.*flag = keyModes_.*flag;
    if (final == 'r') keyModes_.*flag = savedKeyModes_.*flag;
  }
}

void Emulator::Feed(std::string_view bytes) {
  fed_.append(bytes);
  // Each keyboard protocol sequence is acted on where it ends, so that an
  // answer keeps its place among libvterm's own.
  std::size_t from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      sequence_.assign(1, '\x1b');
      continue;
    }
    if (sequence_.empty()) continue;
    sequence_ += static_cast<char>(b);
    if (sequence_.size() == 2) {
      if (b != '[') sequence_.clear();
      continue;
    }
    if (b >= 0x30 && b <= 0x3F && sequence_.size() < 16) continue;
    if (b == 'u' && std::string_view("?<>=").find(sequence_[2]) != std::string_view::npos) {
      vterm_input_write(vt_, bytes.data() + from, i + 1 - from);
      from = i + 1;
      const std::string digits = sequence_.substr(3, sequence_.size() - 4);
      const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
                          digits.size() < 6;
      KeyboardProtocol(sequence_[2], number ? std::stol(digits) : -1);
    } else if ((b == 'm' && (sequence_[2] == '>' || sequence_[2] == '?')) ||
               (sequence_[2] == '?' && std::string_view("hlsr").find(static_cast<char>(b)) != std::string_view::npos)) {
      vterm_input_write(vt_, bytes.data() + from, i + 1 - from);
      from = i + 1;
      XtermKeyMode(sequence_[2], std::string_view(sequence_).substr(3, sequence_.size() - 4), static_cast<char>(b));
    }
    sequence_.clear();
  }
  vterm_input_write(vt_, bytes.data() + from, bytes.size() - from);
}

void Emulator::Press(VTermKey key) { vterm_keyboard_key(vt_, key, VTERM_MOD_NONE); }

void Emulator::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

char32_t Emulator::GlyphAt(int column, int row) const {
  VTermScreenCell cell{};
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return U'\0';
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

namespace {

// A palette index, DefaultColour, or -2 for an RGB colour outside the palette.
int IndexOf(VTermState* state, const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return DefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
  // A colour sent as RGB counts as the palette entry it equals.
  for (int i = 0; i < 256; ++i) {
    VTermColor entry;
    vterm_state_get_palette_color(state, i, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green && entry.rgb.blue == colour.rgb.blue)
      return i;
  }
  return -2;
}

}  // namespace

CellLook Emulator::LookAt(int column, int row) const {
  VTermScreenCell cell{};
  CellLook look;
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return look;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  look.foreground = IndexOf(state_, cell.fg, true);
  look.background = IndexOf(state_, cell.bg, false);
  look.bold = cell.attrs.bold;
  look.blink = cell.attrs.blink;
  if (cell.attrs.reverse) std::swap(look.foreground, look.background);
  return look;
}

int Emulator::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

int Emulator::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

Picture Emulator::Snapshot() const {
  Picture picture(columns_, rows_);
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c) picture.At(c, r) = Cell{GlyphAt(c, r), LookAt(c, r)};
  }
  picture.cursorColumn = CursorColumn();
  picture.cursorRow = CursorRow();
  return picture;
}

CellLook Emulator::Pen() const {
  VTermValue value;
  CellLook pen;
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
  pen.foreground = IndexOf(state_, value.color, true);
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
  pen.background = IndexOf(state_, value.color, false);
  vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &value);
  pen.bold = value.boolean != 0;
  vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &value);
  pen.blink = value.boolean != 0;
  return pen;
}

bool Emulator::AutoMargins() const {
  Options fresh = options_;
  fresh.fill = U'\0';
  Emulator replay(fresh);
  replay.Feed(fed_);
  // Two glyphs from the last column of row 1: without the margins the
  // second takes the first one's place.
  replay.Feed("\x1b[1;" + std::to_string(columns_) + "Hab");
  return replay.GlyphAt(columns_, 1) == U'a';
}

std::vector<std::string> Emulator::Faults() const {
  std::vector<std::string> faults = unknown_;
  if (!Codepage::DecodeUtf8(fed_)) faults.push_back("invalid UTF-8");
  if (scrolls_ > 0) faults.push_back("the screen scrolled " + std::to_string(scrolls_) + " times");
  return faults;
}

}  // namespace e2e
