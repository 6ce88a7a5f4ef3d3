// The end of a mode that prints (--help, --version, --text, --list,
// --show): what it printed flushed, and a standard output that did not take
// all of it (a full disk, a closed pipe's reader gone) said on standard
// error, so that a script sees why it failed, not only that it did.
#pragma once

namespace StandardOutput {

// ExitCode::Done, or ExitCode::Failed once the reason is on standard error.
int Finish();

}  // namespace StandardOutput
