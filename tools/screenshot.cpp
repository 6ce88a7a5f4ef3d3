// Takes the pictures of the program for the README from a real run.
//
//   screenshot VANTREL OUTDIR [FAKETIME]
//
// Starts VANTREL in a fresh 80 x 25 pseudo-terminal, in a scratch directory,
// on a fake clock at FAKETIME (default 2026-12-22 12:00:00), and types a run
// as a person would: welcome screen 5, light cyan text, no clear-screen
// byte, two lines of welcome text with box glyphs, and half of line 3. The
// emulated screen at that moment goes to OUTDIR/screen.CLR, an ANSI screen
// file of its 80 x 25 cells in their DOS colours. Then Escape
// ends the screen, and the WELCOME5.CLR that the run wrote is copied to
// OUTDIR. Exit code 0 when both files are written, 1 otherwise.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/dos_palette.h"
#include "tests/support/form_driver.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using e2e::PtySession;

constexpr int Columns = 80;
constexpr int Rows = 25;

// The typed run. Each line is UTF-8, as a terminal sends it; every
// character is one code page 437 cell.
constexpr char Target = '5';
constexpr char Colour = '1';  // light cyan
constexpr char Clear = 'N';
constexpr std::string_view Lines[] = {
    "\u2550\u2550\u2550\u2561 Welcome to the Harbour Light BBS! \u255E\u2550\u2550\u2550",
    "\u25A0 New callers: answer N at the login for an account.",
};
// Line 3, typed no further than this before the picture is taken.
constexpr std::string_view Unfinished = "\u25A0 The file areas are o";

using e2e::TextColumn;
using e2e::TextRow;

// DOS colour number of a terminal palette index: ANSI numbers red first,
// DOS numbers blue first.
int DosColourOfPaletteIndex(int index, int fallback) {
  if (index < 0 || index > 15) return fallback;
  return DosPalette::DosColourOfPaletteIndex(index);
}

unsigned char AttributeOf(const e2e::CellLook& look) {
  int foreground = DosColourOfPaletteIndex(look.foreground, 7);
  int background = DosColourOfPaletteIndex(look.background, 0);
  // On a terminal of eight colours brightness comes as bold.
  if (look.bold && look.foreground >= 0 && look.foreground < 8) foreground |= 8;
  int attribute = (background & 7) << 4 | foreground;
  if (look.blink) attribute |= 0x80;
  return static_cast<unsigned char>(attribute);
}

// The screen as an ANSI screen file that vantrel --render draws: each row
// placed by a cursor position (a row of 80 cells ends at the next one), each
// change of colours as one SGR.
std::string ScreenFile(const PtySession& s) {
  std::string out;
  int current = -1;
  for (int row = 1; row <= Rows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= Columns; ++column) {
      const int attribute = AttributeOf(s.LookAt(column, row));
      if (attribute != current) {
        out += "\x1b[0;" + std::string(attribute & 8 ? "1;" : "") + std::to_string(30 + DosPalette::PaletteIndexOfDosColour(attribute & 7)) + ";" +
               std::to_string(40 + DosPalette::PaletteIndexOfDosColour((attribute >> 4) & 7)) + (attribute & 0x80 ? ";5" : "") + "m";
        current = attribute;
      }
      out += static_cast<char>(Codepage::FromUnicode(s.GlyphAt(column, row)).value_or('?'));
    }
  }
  return out + "\x1b[0m";
}

// A step of the typed run, or what it waited for in vain and the screen.
bool Done(const ::testing::AssertionResult& step) {
  if (!step) std::cerr << "screenshot: " << step.message() << "\n";
  return static_cast<bool>(step);
}

int Main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: " << argv[0] << " VANTREL OUTDIR [FAKETIME]\n";
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]);
  const std::filesystem::path outDir = argv[2];
  const std::string fakeTime = argc == 4 ? argv[3] : "2026-12-22 12:00:00";
  std::filesystem::create_directories(outDir);

  e2e::ScratchDirectory work;
  PtySession::Options options;
  options.argv = {program};
  options.workingDirectory = work.Path();
  options.columns = Columns;
  options.rows = Rows;
  options.fakeTime = fakeTime;
  PtySession s(options);

  // The questions, answered and the lines typed as the tests' form driver
  // does it: each key once the one before it is echoed.
  if (!Done(e2e::AnswerSetup(s, Target, std::nullopt, Colour, Clear)) || !Done(e2e::AwaitEditor(s))) return 1;
  int line = 1;
  for (std::string_view text : Lines) {
    if (!Done(e2e::TypeKeyByKey(s, text, TextColumn, TextRow(line))) || !Done(e2e::EndLine(s, line))) return 1;
    ++line;
  }
  if (!Done(e2e::TypeKeyByKey(s, Unfinished, TextColumn, TextRow(line)))) return 1;
  s.Pump(100ms);  // anything still on its way

  const std::string screen = (outDir / "screen.CLR").string();
  e2e::WriteFileBytes(screen, ScreenFile(s));
  std::cout << screen << "\n";

  // Escape saves the line in progress and ends the screen.
  s.Send("\x1b");
  auto status = s.WaitForExit(10s);
  if (!status) {
    std::cerr << "screenshot: the program did not end after Escape\n" << s.Dump();
    return 1;
  }
  if (status->signalled || status->code != 0) {
    std::cerr << "screenshot: the program ended with " << status->Describe() << "\n" << s.Dump();
    return 1;
  }
  const std::string name = std::string("WELCOME") + Target + ".CLR";
  auto clr = e2e::ReadFileBytes(work / name);
  if (!clr) {
    std::cerr << "screenshot: the run wrote no " << name << "\n";
    return 1;
  }
  const std::string copy = (outDir / name).string();
  e2e::WriteFileBytes(copy, *clr);
  std::cout << copy << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "screenshot: " << e.what() << "\n";
    return 1;
  }
}
