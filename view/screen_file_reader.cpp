#include "view/screen_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/whole_file.h"

namespace ScreenFileReader {
namespace {

bool EndsWith(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char upper, char c) { return upper == (c >= 'a' && c <= 'z' ? c - 32 : c); });
}

}  // namespace

Result Read(const std::string& name) {
  WholeFile::Reading reading = WholeFile::ReadWhole(name, WholeFile::ScreenFileLimit);
  switch (reading.refusal) {
    case WholeFile::Refusal::None: return {std::move(reading.bytes), {}};
    case WholeFile::Refusal::System: return {{}, std::strerror(reading.error)};
    case WholeFile::Refusal::Folder: return {{}, std::strerror(EISDIR)};
    case WholeFile::Refusal::NotRegular: return {{}, "not a regular file"};
    case WholeFile::Refusal::TooLarge: break;
  }
  return {{}, std::string("larger than ") + WholeFile::ScreenFileLimitText + ", which no screen is"};
}

Result ReadOperand(const std::string& name, const std::string& missing) {
  if (!missing.empty()) return {{}, missing};
  return Read(name);
}

Sort SortOf(std::string_view name, std::string_view bytes) {
  if (EndsWith(name, ".RIP")) return {Kind::Rip};
  if (EndsWith(name, ".BBS") || EndsWith(name, ".CLR")) return {Kind::Text};
  std::size_t start = 0;
  while (start < bytes.size() && (bytes[start] == 0x0C || bytes[start] == 0x02 || bytes[start] == 0x03)) ++start;
  return {bytes.substr(start, 2) == "!|" ? Kind::Rip : Kind::Text, false};
}

}  // namespace ScreenFileReader
