#include "view/terminal_picture.h"

#include <chafa.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace TerminalPicture {
namespace {

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr int MostColumns = 80;
constexpr auto AnswerWait = std::chrono::milliseconds(200);
constexpr const char* LibraryName = "libchafa.so.0";

// libchafa, and the GLib under it, loaded only when a picture is drawn:
// GLib's start-up code then runs in no other run of the program (the form
// and the batch runs never need it, and a clock preloaded for tests is
// upset by it).
struct Chafa {
  decltype(&chafa_canvas_config_new) configNew;
  decltype(&chafa_canvas_config_unref) configUnref;
  decltype(&chafa_canvas_config_set_canvas_mode) setCanvasMode;
  decltype(&chafa_canvas_config_set_geometry) setGeometry;
  decltype(&chafa_canvas_config_set_cell_geometry) setCellGeometry;
  decltype(&chafa_canvas_config_set_pixel_mode) setPixelMode;
  decltype(&chafa_canvas_config_set_optimizations) setOptimizations;
  decltype(&chafa_canvas_new) canvasNew;
  decltype(&chafa_canvas_unref) canvasUnref;
  decltype(&chafa_canvas_draw_all_pixels) drawAllPixels;
  decltype(&chafa_canvas_print) print;
  decltype(&chafa_canvas_set_raw_colors_at) setRawColorsAt;
  decltype(&chafa_canvas_set_char_at) setCharAt;
  decltype(&chafa_term_db_get_default) termDbGetDefault;
  decltype(&chafa_term_db_get_fallback_info) termDbGetFallbackInfo;
  decltype(&chafa_term_info_unref) termInfoUnref;
  decltype(&g_string_free) stringFree;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

const Chafa* LoadChafa() {
  static const Chafa* loaded = [] () -> const Chafa* {
    void* library = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Chafa c;
    const bool all = Find(library, "chafa_canvas_config_new", c.configNew) &&
                     Find(library, "chafa_canvas_config_unref", c.configUnref) &&
                     Find(library, "chafa_canvas_config_set_canvas_mode", c.setCanvasMode) &&
                     Find(library, "chafa_canvas_config_set_geometry", c.setGeometry) &&
                     Find(library, "chafa_canvas_config_set_cell_geometry", c.setCellGeometry) &&
                     Find(library, "chafa_canvas_config_set_pixel_mode", c.setPixelMode) &&
                     Find(library, "chafa_canvas_config_set_optimizations", c.setOptimizations) &&
                     Find(library, "chafa_canvas_new", c.canvasNew) && Find(library, "chafa_canvas_unref", c.canvasUnref) &&
                     Find(library, "chafa_canvas_draw_all_pixels", c.drawAllPixels) &&
                     Find(library, "chafa_canvas_print", c.print) &&
                     Find(library, "chafa_canvas_set_raw_colors_at", c.setRawColorsAt) &&
                     Find(library, "chafa_canvas_set_char_at", c.setCharAt) &&
                     Find(library, "chafa_term_db_get_default", c.termDbGetDefault) &&
                     Find(library, "chafa_term_db_get_fallback_info", c.termDbGetFallbackInfo) &&
                     Find(library, "chafa_term_info_unref", c.termInfoUnref) &&
                     Find(library, "g_string_free", c.stringFree);
    return all ? &c : nullptr;
  }();
  return loaded;
}

// The kitty graphics query (a one-pixel picture, only asked about), then
// the device attributes request, which every terminal answers, and answers
// after the query: its answer ends the wait.
constexpr std::string_view Question = "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\\x1B[c";
constexpr std::string_view KittyYes = "\x1B_Gi=31;OK";
constexpr std::string_view Tidy = "\r\x1B[K";

// The device attributes answer, ESC [ ? 62 ; 4 ; … c, once it is whole:
// whether it lists attribute 4.
bool AnswerComplete(std::string_view answers, bool& sixels) {
  const std::size_t start = answers.find("\x1B[?");
  if (start == std::string_view::npos) return false;
  const std::size_t end = answers.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view list = answers.substr(start + 3, end - start - 3);
  sixels = false;
  while (!list.empty()) {
    const std::size_t semicolon = list.find(';');
    if (list.substr(0, semicolon) == "4") sixels = true;
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
  return true;
}

// The terminal's modes, raw while it answers; every signal held off till
// they are back, so none ends the program with the terminal raw.
class RawWhileAsking {
 public:
  explicit RawWhileAsking(int fd) : fd_(fd) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &signals_);
    ok_ = ::tcgetattr(fd_, &saved_) == 0;
    if (!ok_) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ok_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawWhileAsking() {
    ::tcsetattr(fd_, TCSANOW, &saved_);
    sigprocmask(SIG_SETMASK, &signals_, nullptr);
  }
  RawWhileAsking(const RawWhileAsking&) = delete;
  RawWhileAsking& operator=(const RawWhileAsking&) = delete;
  bool Ok() const { return ok_; }

 private:
  int fd_;
  termios saved_{};
  sigset_t signals_{};
  bool ok_ = false;
};

int NearestDosColour(DosPalette::Rgb c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const DosPalette::Rgb& d = DosPalette::Colours[static_cast<std::size_t>(i)];
    const long distance = (c.red - d.red) * (c.red - d.red) + (c.green - d.green) * (c.green - d.green) +
                          (c.blue - d.blue) * (c.blue - d.blue);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The palette index most of the pixels in [x0, x1) × [y0, y1) hold.
std::uint8_t Majority(const Image& image, int x0, int x1, int y0, int y1) {
  std::array<int, 16> count{};
  for (int y = y0; y < std::max(y1, y0 + 1) && y < image.height; ++y)
    for (int x = x0; x < std::max(x1, x0 + 1) && x < image.width; ++x)
      ++count[image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] & 15u];
  return static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

// Half blocks, each half in the colour most of its pixels have, as the
// terminal palette index that shows that DOS colour. Set cell by cell
// rather than left to chafa's matching, whose colours for the 16-colour
// palette are not the terminal's (it gives the DOS blue as bright blue).
void PutHalfBlocks(const Chafa& c, ChafaCanvas* canvas, const Image& image, int columns, int rows) {
  std::array<int, 16> terminal{};
  for (std::size_t i = 0; i < 16; ++i)
    terminal[i] = DosPalette::PaletteIndexOfDosColour(NearestDosColour(image.palette[i]));
  for (int row = 0; row < rows; ++row) {
    const int top = row * 2 * image.height / (2 * rows);
    const int middle = (row * 2 + 1) * image.height / (2 * rows);
    const int bottom = (row * 2 + 2) * image.height / (2 * rows);
    for (int column = 0; column < columns; ++column) {
      const int x0 = column * image.width / columns;
      const int x1 = (column + 1) * image.width / columns;
      const int upper = terminal[Majority(image, x0, x1, top, middle)];
      const int lower = terminal[Majority(image, x0, x1, middle, bottom)];
      c.setCharAt(canvas, column, row, 0x2584);  // ▄: the text colour is the lower half
      c.setRawColorsAt(canvas, column, row, lower, upper);
    }
  }
}

}  // namespace

Way Ask(int fd) {
  if (::isatty(fd) != 1) return Way::Cells;
  RawWhileAsking raw(fd);
  if (!raw.Ok()) return Way::Cells;
  if (::write(fd, Question.data(), Question.size()) != static_cast<ssize_t>(Question.size())) return Way::Cells;
  std::string answers;
  bool sixels = false;
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  while (!AnswerComplete(answers, sixels)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(n));
  }
  // A terminal that knows no APC string prints the query instead: the
  // line it stands on, the program's own, is cleared again.
  (void)!::write(fd, Tidy.data(), Tidy.size());
  if (answers.find(KittyYes) != std::string::npos) return Way::Kitty;
  return sixels ? Way::Sixels : Way::Cells;
}

std::string Draw(const Image& image, Way way, int columns) {
  const Chafa* loaded = LoadChafa();
  if (loaded == nullptr || image.width <= 0 || image.height <= 0) return {};
  const Chafa& c = *loaded;
  columns = std::clamp(columns, 1, MostColumns);
  const gint rows =
      std::max(1, (image.height * columns * CellWidth / image.width + CellHeight - 1) / CellHeight);
  ChafaCanvasConfig* config = c.configNew();
  ChafaCanvas* canvas = nullptr;
  if (way == Way::Cells) {
    c.setCanvasMode(config, CHAFA_CANVAS_MODE_INDEXED_16);
    // No repeat or cursor-skip sequences: colours and glyphs only.
    c.setOptimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
    c.setGeometry(config, columns, rows);
    canvas = c.canvasNew(config);
    // A canvas takes cells set one by one only once it has been drawn.
    const std::uint8_t black[3] = {0, 0, 0};
    c.drawAllPixels(canvas, CHAFA_PIXEL_RGB8, black, 1, 1, 3);
    PutHalfBlocks(c, canvas, image, columns, rows);
  } else {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    for (std::size_t i = 0; i < image.pixels.size() && 3 * i + 2 < rgb.size(); ++i) {
      const DosPalette::Rgb& colour = image.palette[image.pixels[i] & 15u];
      rgb[3 * i] = colour.red;
      rgb[3 * i + 1] = colour.green;
      rgb[3 * i + 2] = colour.blue;
    }
    c.setCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    c.setPixelMode(config, way == Way::Sixels ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY);
    c.setCellGeometry(config, CellWidth, CellHeight);
    c.setGeometry(config, columns, rows);
    canvas = c.canvasNew(config);
    c.drawAllPixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), image.width, image.height, image.width * 3);
  }
  ChafaTermInfo* info = c.termDbGetFallbackInfo(c.termDbGetDefault());
  GString* printed = c.print(canvas, info);
  std::string out(printed->str, printed->len);
  c.stringFree(printed, TRUE);
  c.termInfoUnref(info);
  c.canvasUnref(canvas);
  c.configUnref(config);
  out += "\x1B[0m\n";
  return out;
}

}  // namespace TerminalPicture
