// rip_pictures FOLDER: every NAME.RIP there drawn by the renderer and
// compared pixel by pixel with NAME.png beside it (640 × 350, the picture a
// RIP terminal draws of the same file). One line a file, worst first: the
// share of equal pixels, and the first command after which more than 15%
// of the screen is wrong for good (each wrong pixel blamed on the last
// command that changed it), where to look first, and the wrong pixels by
// the kind of command that last drew them. A measurement to read.
//
// With a second folder, each file's three pictures are written there as
// NAME.png, one above the other: the terminal's, this drawing, and the
// pixels that differ in white.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rip/rip_picture.h"
#include "tests/support/png_picture.h"
#include "view/png_file.h"

namespace {

constexpr std::size_t Pixels = static_cast<std::size_t>(Rip::Width) * Rip::Height;
constexpr std::size_t NotDrawn = static_cast<std::size_t>(-1);

struct Result {
  std::string name;
  double equal = 0;  // share of equal pixels
  std::string culprit;
  std::string byCommand;  // the wrong pixels by the command that last drew them
  double millis = 0;
  std::string problem;
};

std::string Printable(std::string_view text, std::size_t most) {
  std::string out;
  for (unsigned char c : text.substr(0, most)) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
  if (text.size() > most) out += "...";
  return out;
}

void WriteSideBySide(const std::filesystem::path& out, const Rip::Picture& mine, const e2e::PngPicture& theirs) {
  PngFile::Palette palette{};
  for (std::size_t i = 0; i < 16; ++i) palette[i] = {mine.palette[i].red, mine.palette[i].green, mine.palette[i].blue};
  auto nearest = [&](const std::uint8_t* rgb) {
    for (std::uint8_t i = 0; i < 16; ++i)
      if (palette[i].red == rgb[0] && palette[i].green == rgb[1] && palette[i].blue == rgb[2]) return i;
    return std::uint8_t{15};
  };
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (!file) return;
  PngFile::Write(file, Rip::Width, 3 * Rip::Height, palette, [&](int y, std::uint8_t* row) {
    const int panel = y / Rip::Height, py = y % Rip::Height;
    for (int x = 0; x < Rip::Width; ++x) {
      const std::size_t i = static_cast<std::size_t>(py) * Rip::Width + x;
      const std::uint8_t theirsAt = nearest(&theirs.rgb[3 * i]);
      const Rip::Rgb m = mine.palette[mine.pixels[i]];
      const bool same = m.red == theirs.rgb[3 * i] && m.green == theirs.rgb[3 * i + 1] && m.blue == theirs.rgb[3 * i + 2];
      row[x] = panel == 0 ? theirsAt : panel == 1 ? mine.pixels[i] : same ? nearest((const std::uint8_t[]){0, 0, 0}) : nearest((const std::uint8_t[]){255, 255, 255});
    }
  });
  std::fclose(file);
}

std::filesystem::path sideBySide;

Result Measure(const std::filesystem::path& rip, const std::filesystem::path& png) {
  Result result;
  result.name = rip.stem().string();
  std::ifstream in(rip, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const e2e::PngPicture reference = e2e::ReadPng(png);
  if (!reference.problem.empty() || reference.width != Rip::Width || reference.height != Rip::Height) {
    result.problem = "no 640 x 350 picture: " + reference.problem;
    return result;
  }

  std::vector<std::string> commands;
  std::vector<std::size_t> lastChange(Pixels, NotDrawn);
  std::vector<std::uint8_t> before(Pixels, 0);
  const auto start = std::chrono::steady_clock::now();
  const Rip::Picture picture =
      Rip::Draw(bytes, [&](std::string_view letters, std::string_view arguments, const Rip::Picture& now) {
        const std::size_t index = commands.size();
        commands.push_back("|" + Printable(letters, 4) + Printable(arguments, 40));
        for (std::size_t i = 0; i < Pixels; ++i)
          if (now.pixels[i] != before[i]) {
            before[i] = now.pixels[i];
            lastChange[i] = index;
          }
      });
  result.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  // Each wrong pixel of the end picture counts against the command that
  // last changed it; the first command by which they pass 15% is named.
  std::vector<std::size_t> blamed(commands.size() + 1, 0);  // [0]: never drawn
  std::size_t equal = 0;
  for (std::size_t i = 0; i < Pixels; ++i) {
    const Rip::Rgb mine = picture.palette[picture.pixels[i]];
    const std::uint8_t* theirs = &reference.rgb[3 * i];
    if (mine.red == theirs[0] && mine.green == theirs[1] && mine.blue == theirs[2]) {
      ++equal;
    } else {
      ++blamed[lastChange[i] == NotDrawn ? 0 : lastChange[i] + 1];
    }
  }
  result.equal = static_cast<double>(equal) / Pixels;
  std::vector<std::pair<std::size_t, std::string>> byLetters;
  auto add = [&](const std::string& letters, std::size_t n) {
    for (auto& entry : byLetters)
      if (entry.second == letters) {
        entry.first += n;
        return;
      }
    byLetters.push_back({n, letters});
  };
  add("never drawn", blamed[0]);
  for (std::size_t k = 1; k < blamed.size(); ++k) {
    const std::string& command = commands[k - 1];
    const std::size_t letter = command.find_first_not_of("|0123456789");
    add(command.substr(0, letter == std::string::npos ? command.size() : letter + 1), blamed[k]);
  }
  std::sort(byLetters.rbegin(), byLetters.rend());
  for (std::size_t i = 0; i < byLetters.size() && i < 4 && byLetters[i].first > 0; ++i) {
    char part[64];
    std::snprintf(part, sizeof part, "%s%s %.1f%%", i ? ", " : "", byLetters[i].second.c_str(),
                  100.0 * static_cast<double>(byLetters[i].first) / Pixels);
    result.byCommand += part;
  }
  if (!sideBySide.empty()) WriteSideBySide(sideBySide / (result.name + ".png"), picture, reference);
  std::size_t wrong = 0;
  for (std::size_t k = 0; k < blamed.size(); ++k) {
    wrong += blamed[k];
    if (wrong * 100 > Pixels * 15) {
      char share[32];
      std::snprintf(share, sizeof share, "%.1f%%", 100.0 * static_cast<double>(blamed[k]) / Pixels);
      result.culprit = k == 0 ? "pixels never drawn (" + std::string(share) + ")"
                              : "command " + std::to_string(k) + " " + commands[k - 1] + " (" + share + " its own)";
      break;
    }
  }
  for (const std::string& problem : picture.problems) result.problem += (result.problem.empty() ? "" : "; ") + problem;
  return result;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: rip_pictures FOLDER [SIDE-BY-SIDE-FOLDER] (NAME.RIP beside NAME.png)\n");
    return 2;
  }
  if (argc == 3) sideBySide = argv[2];
  std::vector<Result> results;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    const std::filesystem::path rip = entry.path();
    std::string extension = rip.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::toupper);
    if (extension != ".RIP") continue;
    std::filesystem::path png = rip;
    png.replace_extension(".png");
    if (!std::filesystem::exists(png)) continue;
    results.push_back(Measure(rip, png));
  }
  std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.equal < b.equal; });
  int within1 = 0, within5 = 0;
  for (const Result& r : results) {
    within1 += r.equal >= 0.99;
    within5 += r.equal >= 0.95;
    std::printf("%-12s %7.3f%% %7.1f ms  %s\n", r.name.c_str(), 100 * r.equal, r.millis,
                r.culprit.empty() ? "-" : ("wrong after " + r.culprit).c_str());
    if (!r.byCommand.empty()) std::printf("%-12s   wrong pixels last drawn by: %s\n", "", r.byCommand.c_str());
    if (!r.problem.empty()) std::printf("%-12s   notes: %s\n", "", r.problem.c_str());
  }
  std::printf("%zu files: %d within 1%% of pixels, %d within 5%%\n", results.size(), within1, within5);
  return 0;
}
