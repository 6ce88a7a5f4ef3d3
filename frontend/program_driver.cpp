#include "frontend/program_driver.h"

#include "frontend/line_editor.h"
#include "frontend/screen_content_of.h"
#include "frontend/screen_painter.h"
#include "frontend/setup_dialog.h"
#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/glyphs.h"
#include "screenfile/date_stamper.h"
#include "screenfile/screen_file_set.h"

namespace ProgramDriver {

int Run(const Board& board) {
  RunState.DateStamp = DateStamper::Today(board.yearForm);

  do {
    ScreenPainter::PaintScreen();
    ScreenPainter::PaintSetupStatusBar();
    if (!SetupDialog::AskSetup()) return ShowExitScreen();
  } while (!RunState.TargetSettled);

  ScreenPainter::PaintScreen();
  ScreenPainter::PaintWritingStatusBar(board.sysopNameField);
  Console::MoveCursor(1, 6);
  RunState.LineCount = 0;
  ScreenFileSet::WriteHeaders(ScreenContentOf::Record(RunState, board), RunState.WriteMode);

  do {
    ++RunState.LineCount;
    LineEditor::EditLine();
    Console::EndLine();
    ScreenFileSet::AppendLine(ScreenContentOf::Record(RunState, board), ScreenContentOf::EditedLine(RunState));
  } while (RunState.LineCount < LineLimit);

  ScreenFileSet::WriteFooters(ScreenContentOf::Record(RunState, board));
  return ShowExitScreen();
}

int ShowExitScreen() {
  Console::SetBackground(Console::Black);
  Console::SetTextColour(Console::LightMagenta);
  Console::ClearScreen();
  Console::Write(std::string(" ") + Glyph::RightDoubleAngle + " Thanks for using VANTREL for Spitfire! " +
                 Glyph::LeftDoubleAngle);
  for (int line = 0; line < 5; ++line) Console::EndLine();
  Console::Write("Pausing a few milliseconds...");
  Console::EndLine();
  Console::Wait(50);
  Console::MoveCursor(Console::CursorColumn(), Console::CursorRow() - 1);
  Console::Write(std::string(38, ' '));
  Console::EndLine();
  return Console::Finish(ExitCode::Done);
}

}  // namespace ProgramDriver
