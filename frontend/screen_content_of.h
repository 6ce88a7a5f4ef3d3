// The screen as the form's record holds it, as the value the screen-file
// set writes: built afresh at each of the three moments.
#pragma once

#include "frontend/board.h"
#include "frontend/run_state.h"
#include "screenfile/screen_content.h"

namespace ScreenContentOf {

// The board's names, the date, the colour and the clear-screen choice; no
// lines.
Screen::Content Record(const RunStateRecord& state, const Board& board);
// The line the editor has just handed over: cells 1 to 64 of LineBuffer,
// ended by Escape when LineCount holds the Escape mark.
Screen::TextLine EditedLine(const RunStateRecord& state);

}  // namespace ScreenContentOf
