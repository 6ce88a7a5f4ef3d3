// The SysOp's config file, $XDG_CONFIG_HOME/vantrel/config: "key = value"
// lines for the options the table marks as config keys, "#" comments and
// blank lines. The values go through the same checks as the options.
#pragma once

#include <string>

#include "frontend/command_line.h"

namespace ConfigFile {

// EX_CONFIG: a wrong config file.
inline constexpr int ConfigExitCode = 78;

// Where the file is looked for: $XDG_CONFIG_HOME/vantrel/config, or
// ~/.config/vantrel/config when that is unset, empty or not absolute (as
// the XDG rules ask); empty when neither gives a place.
std::string Path();

// Takes every setting of the file into options; a missing file sets
// nothing. The result is empty, or one message naming the file and the
// line: "PATH:LINE: why".
std::string Read(const std::string& path, CommandLine::Options& options);

}  // namespace ConfigFile
