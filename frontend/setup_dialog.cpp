#include "frontend/setup_dialog.h"

#include <string>
#include <string_view>

#include "frontend/run_state.h"
#include "frontend/screen_names.h"
#include "frontend/setup_questions.h"
#include "platform/console.h"
#include "platform/dos_keys.h"
#include "platform/glyphs.h"
#include "screenfile/screen_file_set.h"

namespace SetupDialog {
namespace {

using enum Console::Colour;
// Every question after the first starts this far right of column 1, at
// the start of the row the one before left the cursor on.
constexpr int Indent = SetupQuestions::Column - 1;

// The last key read, kept as the dialog's own variable.
int key = 0;

// Only a to z: a code page 437 letter above 127 is no answer to any question.
int UpperCase(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

// Reads until a key that `accepts` takes; the rest are dropped without a
// sign. The 0 that leads an extended key is never an answer, but its scan
// code comes next and is judged like any typed key.
template <typename Accepts>
void ReadKey(Accepts accepts) {
  do key = Console::ReadKeyCodeSilently();
  while (!accepts(key));
}

bool OneOf(int code, std::string_view answers) {
  return code != 0 && answers.find(static_cast<char>(UpperCase(code))) != std::string_view::npos;
}

void StartQuestion(std::string_view text) {
  Console::MoveCursor(Console::CursorColumn() + Indent, Console::CursorRow());
  Console::Write(text);
}

void Echo(int code) { Console::Write(static_cast<char>(code)); }

// Each digit in yellow, its block in the colour it selects.
void WriteSwatches() {
  for (int choice = 0; choice <= 5; ++choice) {
    Console::WriteInteger(choice);
    Console::Write('=');
    Console::SetTextColour(LightGreen + choice);
    Console::Write(Glyph::FullBlock);
    Console::SetTextColour(Yellow);
  }
}

}  // namespace

bool ScreenExists() { return ScreenFileSet::Exists(RunState.BaseName); }

bool AskSetup() {
  Console::SetTextColour(Yellow);
  Console::SetBackground(Red);
  Console::MoveCursor(SetupQuestions::Column, SetupQuestions::TargetRow);
  Console::Write(SetupQuestions::Target);
  ReadKey([](int code) { return code == DosKeys::Escape || OneOf(code, "23456789N"); });
  if (key == DosKeys::Escape) return false;
  // The target key is echoed as typed: a lower-case n stays lower-case.
  Echo(key);
  Console::EndLine();
  Console::EndLine();
  RunState.BaseName = ScreenNames::BaseNameFor(static_cast<char>(key));

  RunState.TargetSettled = true;
  RunState.WriteMode = WriteMode::Create;
  if (ScreenExists()) {
    StartQuestion(SetupQuestions::Exists);
    ReadKey([](int code) { return OneOf(code, "OARE"); });
    key = UpperCase(key);
    switch (key) {
      case 'O':
        RunState.WriteMode = WriteMode::Overwrite;
        break;
      case 'A':
        RunState.WriteMode = WriteMode::Append;
        break;
      case 'R':
        RunState.TargetSettled = false;
        break;
    }
    Echo(key);
    Console::EndLine();
    Console::EndLine();
    if (key == 'R') return true;
    if (key == 'E') return false;
  }

  StartQuestion(SetupQuestions::Colour);
  WriteSwatches();
  Console::Write(SetupQuestions::ColourEnd);
  ReadKey([](int code) { return OneOf(code, "012345"); });
  Echo(key);
  Console::EndLine();
  RunState.ColourChoice = static_cast<char>(key);
  Console::EndLine();

  StartQuestion(SetupQuestions::Clear);
  ReadKey([](int code) { return OneOf(code, "YN"); });
  key = UpperCase(key);
  RunState.AddClearScreen = key == 'Y';
  Echo(key);
  Console::EndLine();
  return true;
}

}  // namespace SetupDialog
