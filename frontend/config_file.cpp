#include "frontend/config_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/shown_text.h"
#include "platform/whole_file.h"

namespace ConfigFile {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsCommentMark(char c) { return c == '#' || c == ';'; }

// What stands after the "=", as git's config reads it: a value in double
// or single quotes keeps its blanks and loses the quotes, and a "#" or ";"
// after a blank begins a comment. A quote left open, or anything but a
// comment after the closing quote, is refused: the SysOp's box would
// otherwise show the quote or the comment.
struct Value {
  std::string text;
  std::string problem;
};
Value ValueOf(std::string_view rest) {
  rest = Trimmed(rest);
  if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
    const std::size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos) return {{}, std::string("the quote ") + rest.front() + " is left open"};
    const std::string_view after = Trimmed(rest.substr(close + 1));
    if (!after.empty() && !IsCommentMark(after.front()))
      return {{}, "text after the closing quote: " + ShownText::Quoted(after)};
    return {std::string(rest.substr(1, close - 1)), {}};
  }
  for (std::size_t i = 1; i < rest.size(); ++i)
    if (IsCommentMark(rest[i]) && IsBlank(rest[i - 1])) return {std::string(Trimmed(rest.substr(0, i))), {}};
  if (!rest.empty() && IsCommentMark(rest.front())) return {};
  return {std::string(rest), {}};
}

// "~" or "~/…" at the start of a folder's name: the home folder, as a
// shell would have made it on the command line.
std::string HomeExpanded(std::string_view value) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0' || !(value == "~" || value.starts_with("~/"))) return std::string(value);
  return std::string(home) + std::string(value.substr(1));
}

std::string Problem(const std::string& path, const std::string& why) { return ShownText::Name(path) + ": " + why; }

// The whole file, or why it is not taken (WholeFile::ReadWhole: nothing
// waits on a named pipe or reads a device).
Reading Contents(const std::string& path, std::string& text) {
  WholeFile::Reading reading = WholeFile::ReadWhole(path, WholeFile::ConfigFileLimit);
  switch (reading.refusal) {
    case WholeFile::Refusal::None:
      text = std::move(reading.bytes);
      return {};
    case WholeFile::Refusal::System: break;
    case WholeFile::Refusal::Folder: return {Problem(path, std::strerror(EISDIR)), {}};
    case WholeFile::Refusal::NotRegular: return {Problem(path, "not a regular file"), {}};
    case WholeFile::Refusal::TooLarge:
      return {Problem(path, std::string("larger than ") + WholeFile::ConfigFileLimitText + ", which no config file needs"),
              {}};
  }
  const int error = reading.error;
  if (error == ENOENT || error == ENOTDIR) return {};
  // Where even the name cannot be looked up, a folder on the path keeps
  // it out of reach (a HOME of another user): no file the SysOp wrote.
  struct stat status {};
  if (error == EACCES && ::stat(path.c_str(), &status) != 0 && errno == EACCES)
    return {{}, "warning: unable to access " + ShownText::Quoted(path) + ": " + std::strerror(error)};
  return {Problem(path, std::strerror(error)), {}};
}

}  // namespace

std::string Path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/vantrel/config";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vantrel/config";
  return {};
}

Reading Read(const std::string& path, CommandLine::Options& options, std::span<const std::string_view> overridden) {
  std::string contents;
  if (Reading reading = Contents(path, contents); !reading.problem.empty() || !reading.warning.empty())
    return reading;

  std::string_view rest = contents;
  // Some editors start a UTF-8 file with a byte-order mark; batch input
  // skips it the same way.
  if (rest.starts_with(ByteOrderMark)) rest.remove_prefix(ByteOrderMark.size());
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);  // a file saved with DOS line ends
    const std::string_view text = Trimmed(line);
    if (text.empty() || IsCommentMark(text.front())) continue;
    const std::string where = ShownText::Name(path) + ":" + std::to_string(number) + ": ";
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return {where + "not a \"key = value\" line", {}};
    const std::string_view key = Trimmed(text.substr(0, equals));
    const CommandLine::OptionSpec* entry = CommandLine::FindConfigKey(key);
    if (entry == nullptr) return {where + "unknown key " + ShownText::Quoted(key), {}};
    Value parsed = ValueOf(text.substr(equals + 1));
    if (!parsed.problem.empty()) return {where + entry->longName + ": " + parsed.problem, {}};
    std::string value = std::move(parsed.text);
    if (key == "directory") value = HomeExpanded(value);
    const bool given = std::find(overridden.begin(), overridden.end(), key) != overridden.end();
    // A flag takes no value on the command line; here it says yes or no.
    if (entry->valueName == nullptr && value != "yes" && value != "no")
      return {where + entry->longName + ": " + ShownText::Quoted(value) + " is no answer: say yes or no", {}};
    const std::string problem = given ? CommandLine::CheckWithoutTaking(*entry, value) : entry->take(options, value);
    if (!problem.empty()) return {where + entry->longName + ": " + problem, {}};
  }
  return {};
}

}  // namespace ConfigFile
