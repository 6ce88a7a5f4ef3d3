// Build-time tool: turns Hershey vector fonts in the JHF text form
// (Debian's hershey-fonts-data) into C++ data for the RIPscrip renderer's
// stroked text. Each glyph stays in its JHF encoding, which is already
// compact: two bytes for the left and right edges, then two for each
// vertex, every coordinate a byte minus 'R', and " R" lifting the pen.
// Alongside each font go the top and the foot of its "H", which place the
// capital height and the baseline when a glyph is scaled.
//
//   hershey_font_generator OUT.cpp FONT.jhf …   (in RIPscrip's font order 1, 2, …)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& problem) {
  std::fprintf(stderr, "hershey_font_generator: %s\n", problem.c_str());
  std::exit(1);
}

// The glyphs of one file, in order: space first, then ASCII upwards. A
// glyph's line may be wrapped; its vertex count says how much to read.
std::vector<std::string> ReadGlyphs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path + ": cannot be read");
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text;
  for (char c : whole.str())
    if (c != '\r') text += c;
  std::vector<std::string> glyphs;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\n') {
      ++at;
      continue;
    }
    if (at + 8 > text.size()) Fail(path + ": a glyph cut short");
    const int count = std::atoi(text.substr(at + 5, 3).c_str());
    at += 8;
    std::string glyph;
    while (glyph.size() < static_cast<std::size_t>(2 * count) && at < text.size()) {
      if (text[at] != '\n') glyph += text[at];
      ++at;
    }
    if (count < 1 || glyph.size() != static_cast<std::size_t>(2 * count)) Fail(path + ": a glyph cut short");
    glyphs.push_back(glyph);
  }
  if (glyphs.size() < 95) Fail(path + ": fewer than the 95 printable ASCII glyphs");
  glyphs.resize(95);
  return glyphs;
}

std::string Literal(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    if (c == '"' || c == '\\' || c == '?') {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      out += octal;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) Fail("usage: hershey_font_generator OUT.cpp FONT.jhf …");
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Made at build time by hershey_font_generator from Debian's hershey-fonts-data; do not edit.\n"
      << "#include \"rip/rip_stroke_font.h\"\n\nnamespace RipStrokeFont {\n\nnamespace {\n\n";
  std::vector<std::string> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    const std::vector<std::string> glyphs = ReadGlyphs(path);
    const std::string& h = glyphs['H' - ' '];
    int top = 1000, foot = -1000;
    for (std::size_t v = 2; v + 1 < h.size(); v += 2) {
      if (h[v] == ' ' && h[v + 1] == 'R') continue;
      top = std::min(top, h[v + 1] - 'R');
      foot = std::max(foot, h[v + 1] - 'R');
    }
    if (top >= foot) Fail(path + ": the H has no height");
    const std::string name = "Glyphs" + std::to_string(i - 1);
    out << "const char* const " << name << "[95] = {\n";
    for (const std::string& glyph : glyphs) out << "    " << Literal(glyph) << ",\n";
    out << "};\n\n";
    const std::string file = path.substr(path.find_last_of('/') + 1);
    entries.push_back("{" + name + ", " + std::to_string(top) + ", " + std::to_string(foot) + ", " + Literal(file) +
                      "}");
  }
  out << "const Font Fonts[] = {\n";
  for (const std::string& entry : entries) out << "    " << entry << ",\n";
  out << "};\n\n}  // namespace\n\n"
      << "const Font* ForRipFont(int font) {\n"
      << "  if (font < 1 || font > " << entries.size() << ") return nullptr;\n"
      << "  return &Fonts[font - 1];\n}\n\n}  // namespace RipStrokeFont\n";
  return out ? 0 : 1;
}
