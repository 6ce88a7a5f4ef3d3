#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>

#include "platform/text_file.h"

namespace DosNames {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string FolderOf(std::string_view name) {
  const std::string_view::size_type slash = name.rfind('/');
  return std::string(name.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
}

std::string ClashOf(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string clash = TextFile::ShownName(names.front());
  for (std::size_t i = 1; i < names.size(); ++i)
    clash += (i + 1 == names.size() ? " and " : ", ") + TextFile::ShownName(names[i]);
  return clash + ": names a DOS board takes for one file";
}

FolderStamp StampOf(const struct stat& info) {
  FolderStamp stamp;
  stamp.device = static_cast<unsigned long long>(info.st_dev);
  stamp.inode = static_cast<unsigned long long>(info.st_ino);
  stamp.changedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
  stamp.changedNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
  stamp.statusSeconds = static_cast<long long>(info.st_ctim.tv_sec);
  stamp.statusNanoseconds = static_cast<long long>(info.st_ctim.tv_nsec);
  return stamp;
}

bool Before(long long seconds, long long nanoseconds, const timespec& tick) {
  return seconds < tick.tv_sec || (seconds == tick.tv_sec && nanoseconds < tick.tv_nsec);
}

constexpr long long SettledAfter = 2;  // seconds

}  // namespace

bool SameForDos(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

bool SameStamp(const FolderStamp& a, const FolderStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.changedSeconds == b.changedSeconds &&
         a.changedNanoseconds == b.changedNanoseconds && a.statusSeconds == b.statusSeconds &&
         a.statusNanoseconds == b.statusNanoseconds;
}

std::optional<FolderStamp> StampNow(std::string_view name) {
  const std::string folder = FolderOf(name);
  struct stat info {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return std::nullopt;
  return StampOf(info);
}

namespace {

bool Settled(const FolderStamp& stamp, const timespec& tick) {
  return Before(stamp.changedSeconds + SettledAfter, stamp.changedNanoseconds, tick) &&
         Before(stamp.statusSeconds + SettledAfter, stamp.statusNanoseconds, tick);
}

}  // namespace

std::vector<Found> FindAll(std::span<const std::string> names, FolderStamp* stamp) {
  std::vector<Found> found;
  for (const std::string& name : names) found.push_back({name, ""});
  if (stamp != nullptr) *stamp = FolderStamp{};
  if (names.empty()) return found;
  const std::string folder = FolderOf(names.front());
  // The tick before the folder is looked at: the system stamps a change
  // with this coarse clock (or a finer one that never lags it).
  timespec tick{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &tick);
  DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return found;
  struct stat info {};
  if (stamp != nullptr && ::fstat(::dirfd(entries), &info) == 0) {
    *stamp = StampOf(info);
    stamp->trusted = Before(stamp->changedSeconds, stamp->changedNanoseconds, tick);
    stamp->settled = Settled(*stamp, tick);
  }
  std::vector<std::vector<std::string>> matches(names.size());
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view entryName(entry->d_name);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (SameForDos(entryName, std::string_view(names[i]).substr(folder.size())))
        matches[i].push_back(folder + std::string(entryName));
    }
  }
  ::closedir(entries);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (matches[i].size() == 1) found[i].name = matches[i].front();
    if (matches[i].size() > 1) found[i].clash = ClashOf(std::move(matches[i]));
  }
  return found;
}

bool Unchanged(std::string_view name, const FolderStamp& stamp) {
  if (!stamp.trusted) return false;
  const std::optional<FolderStamp> now = StampNow(name);
  return now && SameStamp(*now, stamp);
}

Found Find(std::string_view name) {
  const std::string one(name);
  return FindAll(std::span<const std::string>(&one, 1)).front();
}

}  // namespace DosNames
