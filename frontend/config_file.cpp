#include "frontend/config_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace ConfigFile {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string Path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/vantrel/config";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vantrel/config";
  return {};
}

std::string Read(const std::string& path, CommandLine::Options& options) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return path + ": " + std::strerror(errno);
  }
  if (S_ISDIR(status.st_mode)) return path + ": " + std::strerror(EISDIR);
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": " + std::strerror(errno);

  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file saved with DOS line ends
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return where + "not a \"key = value\" line";
    const std::string_view key = Trimmed(text.substr(0, equals));
    const CommandLine::OptionSpec* entry = CommandLine::FindConfigKey(key);
    if (entry == nullptr) return where + "unknown key '" + std::string(key) + "'";
    if (std::string problem = entry->take(options, Trimmed(text.substr(equals + 1))); !problem.empty())
      return where + entry->longName + ": " + problem;
  }
  if (in.bad()) return path + ": " + std::strerror(errno);
  return {};
}

}  // namespace ConfigFile
