// The SysOp's config file, $XDG_CONFIG_HOME/vantrel/config: "key = value"
// lines for the options the table marks as config keys, "#" and ";"
// comments (on a line of their own, or after a value and a blank) and
// blank lines. The values go through the same checks as the options.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "frontend/command_line.h"

namespace ConfigFile {

// Where the file is looked for: $XDG_CONFIG_HOME/vantrel/config, or
// ~/.config/vantrel/config when that is unset, empty or not absolute (as
// the XDG rules ask); empty when neither gives a place.
std::string Path();

struct Reading {
  // Empty, or one message naming the file (and the line): "PATH:LINE: why".
  std::string problem;
  // A file that a folder on its path keeps out of reach is not read, and
  // the run goes on without it after this line: "warning: unable to …".
  std::string warning;
};

// Takes every setting of the file into options; a missing file sets
// nothing. A value in double or single quotes is taken without them (a quote left
// open, or text after the closing one, is a problem), and "~/" at the
// start of directory stands for $HOME; a flag's key says yes or no. The keys in overridden (an option
// gave them) are checked by CommandLine::CheckWithoutTaking and not taken.
// Anything but a regular file of at most WholeFile::ConfigFileLimit is a
// problem; nothing waits on a named pipe or reads a device.
Reading Read(const std::string& path, CommandLine::Options& options,
             std::span<const std::string_view> overridden = {});

}  // namespace ConfigFile
