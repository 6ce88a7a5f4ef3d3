// Every exit code the program ends with, and what each means. The run's
// own failures end with the DOS error number of the run-time error
// (TextFile's FileNotFound … DriveNotReady, 162); everything else is here.
// The manual and --help list the same codes.
#pragma once

namespace ExitCode {

inline constexpr int Done = 0;
// Standard output failed (--show, --text, --list, --help), or there is no
// terminal for the form or the editor.
inline constexpr int Failed = 1;
// EX_USAGE: a wrong command line, or batch input that cannot be taken, or
// a batch run's screen that exists without --mode. Nothing is touched.
inline constexpr int Usage = 64;
// EX_DATAERR: a .BBS that --edit, --text or --mode=replace cannot read back
// as the form writes it.
inline constexpr int NotOurLayout = 65;
// EX_NOINPUT: a FILE or screen file that cannot be read, or is no screen.
inline constexpr int Unreadable = 66;
// EX_OSERR: no /dev/null to put in place of a closed standard descriptor.
inline constexpr int NoNullDevice = 71;
// EX_CANTCREAT: a --render picture that cannot be written, or a
// --mode=replace save that failed (every file as it was).
inline constexpr int Unwritten = 73;
// EX_CONFIG: a config file that is there but cannot be read or is wrong.
inline constexpr int Config = 78;
// A signal that ends the program: 128 + its number (129 a hang-up).
constexpr int Signal(int number) { return 128 + number; }
// Ctrl-C, the break: DOS's 255.
inline constexpr int Break = 255;

}  // namespace ExitCode
