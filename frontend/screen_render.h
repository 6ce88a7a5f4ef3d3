// --render: a PNG picture of what a caller sees. A .BBS or .CLR is drawn
// from the screen model in the VGA's 8 × 16 text font and its 16 colours,
// 80 columns (640 pixels) by the rows the file fills, the screens of an
// appended file one below the other; blinking text is drawn in its colours,
// still. A .RIP is drawn as the 640 × 350 EGA screen (Rip::Draw).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ScreenRender {

// FILE's picture when no -o names one: FILE.png beside it.
std::string DefaultOutput(const std::string& file);

// Renders each file to output (or to its default; "-" is standard output,
// refused when that is a terminal). What a file holds that cannot be drawn
// is named on standard error and the rest is drawn. The exit code: 0 when
// every picture was written; else ExitCode::Unreadable for a
// file that could not be read, or ExitCode::Unwritten.
// pictures: each file's picture when no -o names one (a screen's NAME
// draws its files into the current folder, not beside them); missing: as
// for ScreenShow::ShowFiles.
int RenderFiles(const std::vector<std::string>& files, const std::optional<std::string>& output,
                const std::vector<std::string>& pictures = {}, const std::vector<std::string>& missing = {});

}  // namespace ScreenRender
