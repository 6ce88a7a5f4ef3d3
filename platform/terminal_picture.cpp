#include "platform/terminal_picture.h"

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
  decltype(&chafa_canvas_config_set_symbol_map) setSymbolMap;
  decltype(&chafa_canvas_config_set_optimizations) setOptimizations;
  decltype(&chafa_canvas_new) canvasNew;
  decltype(&chafa_canvas_unref) canvasUnref;
  decltype(&chafa_canvas_draw_all_pixels) drawAllPixels;
  decltype(&chafa_canvas_print) print;
  decltype(&chafa_canvas_set_raw_colors_at) setRawColorsAt;
  decltype(&chafa_canvas_get_colors_at) getColorsAt;
  decltype(&chafa_symbol_map_new) symbolMapNew;
  decltype(&chafa_symbol_map_unref) symbolMapUnref;
  decltype(&chafa_symbol_map_add_by_tags) symbolMapAddByTags;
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
                     Find(library, "chafa_canvas_config_set_symbol_map", c.setSymbolMap) &&
                     Find(library, "chafa_canvas_config_set_optimizations", c.setOptimizations) &&
                     Find(library, "chafa_canvas_new", c.canvasNew) && Find(library, "chafa_canvas_unref", c.canvasUnref) &&
                     Find(library, "chafa_canvas_draw_all_pixels", c.drawAllPixels) &&
                     Find(library, "chafa_canvas_print", c.print) &&
                     Find(library, "chafa_canvas_set_raw_colors_at", c.setRawColorsAt) &&
                     Find(library, "chafa_canvas_get_colors_at", c.getColorsAt) &&
                     Find(library, "chafa_symbol_map_new", c.symbolMapNew) &&
                     Find(library, "chafa_symbol_map_unref", c.symbolMapUnref) &&
                     Find(library, "chafa_symbol_map_add_by_tags", c.symbolMapAddByTags) &&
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

// The RGB chafa's own 16-colour palette gives an index: the picture is
// handed over in those, so that chafa's matching can only pick the index
// the terminal shows the DOS colour with.
std::array<std::uint32_t, 16> ChafaPalette(const Chafa& c) {
  ChafaCanvasConfig* config = c.configNew();
  c.setCanvasMode(config, CHAFA_CANVAS_MODE_INDEXED_16);
  c.setGeometry(config, 1, 1);
  ChafaCanvas* canvas = c.canvasNew(config);
  std::array<std::uint32_t, 16> rgb{};
  for (int i = 0; i < 16; ++i) {
    c.setRawColorsAt(canvas, 0, 0, i, i);
    gint foreground = 0, background = 0;
    c.getColorsAt(canvas, 0, 0, &foreground, &background);
    rgb[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(foreground);
  }
  c.canvasUnref(canvas);
  c.configUnref(config);
  return rgb;
}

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
  ::write(fd, Tidy.data(), Tidy.size());
  if (answers.find(KittyYes) != std::string::npos) return Way::Kitty;
  return sixels ? Way::Sixels : Way::Cells;
}

std::string Draw(const Image& image, Way way, int columns) {
  const Chafa* loaded = LoadChafa();
  if (loaded == nullptr || image.width <= 0 || image.height <= 0) return {};
  const Chafa& c = *loaded;
  columns = std::clamp(columns, 1, MostColumns);
  std::array<std::uint32_t, 16> rgb{};
  if (way == Way::Cells) {
    const std::array<std::uint32_t, 16> chafa = ChafaPalette(c);
    for (std::size_t i = 0; i < 16; ++i)
      rgb[i] = chafa[static_cast<std::size_t>(DosPalette::PaletteIndexOfDosColour(NearestDosColour(image.palette[i])))];
  } else {
    for (std::size_t i = 0; i < 16; ++i)
      rgb[i] = static_cast<std::uint32_t>(image.palette[i].red << 16 | image.palette[i].green << 8 | image.palette[i].blue);
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (std::size_t i = 0; i < image.pixels.size() && 3 * i + 2 < pixels.size(); ++i) {
    const std::uint32_t colour = rgb[image.pixels[i] & 15u];
    pixels[3 * i] = static_cast<std::uint8_t>(colour >> 16);
    pixels[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
    pixels[3 * i + 2] = static_cast<std::uint8_t>(colour);
  }

  ChafaCanvasConfig* config = c.configNew();
  ChafaSymbolMap* symbols = nullptr;
  const gint height = (image.height * columns * CellWidth / image.width + CellHeight - 1) / CellHeight;
  if (way == Way::Cells) {
    c.setCanvasMode(config, CHAFA_CANVAS_MODE_INDEXED_16);
    symbols = c.symbolMapNew();
    c.symbolMapAddByTags(symbols, CHAFA_SYMBOL_TAG_VHALF);
    c.setSymbolMap(config, symbols);
    // No repeat or cursor-skip sequences: colours and glyphs only.
    c.setOptimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
  } else {
    c.setCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    c.setPixelMode(config, way == Way::Sixels ? CHAFA_PIXEL_MODE_SIXELS : CHAFA_PIXEL_MODE_KITTY);
    c.setCellGeometry(config, CellWidth, CellHeight);
  }
  c.setGeometry(config, columns, std::max(1, height));
  ChafaCanvas* canvas = c.canvasNew(config);
  c.drawAllPixels(canvas, CHAFA_PIXEL_RGB8, pixels.data(), image.width, image.height, image.width * 3);
  ChafaTermInfo* info = c.termDbGetFallbackInfo(c.termDbGetDefault());
  GString* printed = c.print(canvas, info);
  std::string out(printed->str, printed->len);
  c.stringFree(printed, TRUE);
  c.termInfoUnref(info);
  c.canvasUnref(canvas);
  if (symbols != nullptr) c.symbolMapUnref(symbols);
  c.configUnref(config);
  out += "\x1B[0m\n";
  return out;
}

}  // namespace TerminalPicture
