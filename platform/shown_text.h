// Text that came from outside (a file name, an argument, a config key or
// value) made safe to print in a message. A control character or a byte
// that is not UTF-8 reaching the terminal raw could set its title, write
// its clipboard or type into the shell; here it is written as the shell
// would read it back, the way GNU tools quote names: 'a'$'\033''b'.
#pragma once

#include <string>
#include <string_view>

namespace ShownText {

// Always in single quotes: 'Night Owl', 'it'\''s', 'a'$'\033''b', ''.
// Control characters (C0, DEL, C1), the marks that reorder text on the
// screen, the invisible byte-order mark and bytes outside well-formed
// UTF-8 stand as $'…' escapes:
// \a \b \t \n \v \f \r by letter, every other byte in octal.
std::string Quoted(std::string_view text);

// As it is where a shell would take it as one word unchanged (letters,
// digits, UTF-8 text, and % + , - . / : = @ ^ _), else Quoted: for the
// file name that opens a "vantrel: NAME: why" line.
std::string Name(std::string_view text);

// As it is where it holds nothing that Quoted escapes, else Quoted: for
// a field read from a file (a screen's date), shown among other words.
std::string Text(std::string_view text);

}  // namespace ShownText
