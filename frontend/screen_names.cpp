#include "frontend/screen_names.h"

namespace ScreenNames {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view given, std::string_view name) {
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i)
    if (Upper(given[i]) != name[i]) return false;
  return true;
}

}  // namespace

std::optional<char> KeyOf(std::string_view name) {
  for (const Entry& entry : Table) {
    if (name.size() == 1 && Upper(name[0]) == entry.key) return name[0];
    if (SameLetters(name, entry.baseName)) return entry.key;
  }
  return std::nullopt;
}

std::string BaseNameFor(char key) {
  for (const Entry& entry : Table)
    if (Upper(key) == entry.key) return std::string(entry.baseName);
  return {};
}

}  // namespace ScreenNames
