#include "frontend/batch_replace.h"

#include <cstdio>

#include "frontend/line_editor.h"
#include "frontend/screen_names.h"
#include "platform/exit_codes.h"
#include "platform/screen_lock.h"
#include "platform/text_file.h"
#include "screenfile/date_stamper.h"
#include "screenfile/screen_reader.h"
#include "screenfile/screen_save.h"

namespace BatchReplace {
namespace {

int Stop(int exitCode, const std::string& problem) {
  std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
  return exitCode;
}

// The screen as the form writes it with these lines: each line's cells
// padded with blanks, the last ended by Escape unless there are fifteen,
// and no lines one empty line (what the batch run's keys type).
Screen::Content ContentOf(const ScreenReader::Opened& opened, const Answers& answers, const Board& board,
                          const std::vector<std::string>& lines) {
  Screen::Content content;
  content.baseName = opened.content.baseName;
  content.dateStamp = DateStamper::Today(board.yearForm);
  content.bbsNameField = board.bbsNameField;
  content.sysopNameField = board.sysopNameField;
  const bool kept = opened.exists && opened.screens > 0;
  content.ansiColourCode =
      answers.colour ? std::string(LineEditor::ColourTable[static_cast<std::size_t>(*answers.colour - '0')].ansiCode)
      : kept         ? opened.content.ansiColourCode
                     : std::string(LineEditor::ColourTable[0].ansiCode);
  content.addClearScreen = answers.clear.value_or(kept && opened.content.addClearScreen);
  for (const std::string& cells : lines) content.lines.push_back({cells, false});
  if (content.lines.empty()) content.lines.emplace_back();
  for (Screen::TextLine& line : content.lines) line.cells.resize(Screen::LineWidth, ' ');
  content.lines.back().endedByEscape = content.lines.size() < static_cast<std::size_t>(Screen::MaxLines);
  return content;
}

}  // namespace

int Run(const Answers& answers, const Board& board) {
  int refused = 0;
  const BatchInput::Lines input = BatchRun::ReadInput(answers.run, refused);
  if (refused != 0) return refused;
  const std::string baseName = ScreenNames::BaseNameFor(answers.run.screen);
  // The screen's own lock, the one every run on the screen meets, held
  // from before the read to after the save.
  if (ScreenLock::Hold(baseName).outcome == ScreenLock::Outcome::Busy)
    return Stop(TextFile::AccessDenied, baseName + ": another vantrel is writing this screen");
  ScreenReader::Opened opened = ScreenReader::ReadFiles(baseName);
  if (!opened.problem.empty()) return Stop(ScreenReader::ExitCodeFor(opened), opened.problem);
  opened.content.baseName = baseName;
  const ScreenSave::Result saved = ScreenSave::Save(opened, ContentOf(opened, answers, board, input.lines));
  if (!saved.problem.empty()) {
    std::string notPutBack;
    for (const std::string& file : saved.notPutBack) notPutBack += "; " + file;
    return Stop(ExitCode::Unwritten,
                saved.problem + (notPutBack.empty() ? "; the three files are as they were" : notPutBack));
  }
  return ExitCode::Done;
}

}  // namespace BatchReplace
