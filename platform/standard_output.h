// The end of a mode that prints (--help, --version, --text, --list,
// --show): what it printed flushed, and a standard output that did not take
// all of it (a full disk, a closed pipe's reader gone) said on standard
// error, so that a script sees why it failed, not only that it did.
#pragma once

#include <string_view>

namespace StandardOutput {

// The bytes to standard output, and the flush before a message on
// standard error. The reason a write fails is kept here: more than the
// buffer holds goes out at once, and the last flush, with nothing left
// to write, could not tell it.
void Put(std::string_view bytes);
void Flush();

// ExitCode::Done, or ExitCode::Failed once the reason is on standard error.
int Finish();

}  // namespace StandardOutput
