#include "platform/lookup_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace LookUpRecord {
namespace {

constexpr std::string_view Magic = "vantrel look-up 1\n";
// Three names and what they were found as fit many times over.
constexpr std::size_t MostBytes = 4096;
constexpr long long SettledSeconds = 2;

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

std::string Hex(std::uint64_t value) {
  std::string out(16, '0');
  for (std::size_t i = 16; i-- > 0; value >>= 4) out[i] = "0123456789abcdef"[value & 15];
  return out;
}

void AppendNumber(std::string& out, unsigned long long value, char end) {
  out += std::to_string(value);
  out += end;
}

// Reads a decimal number up to `end` from the front of `rest`.
template <typename Number>
bool TakeNumber(std::string_view& rest, char end, Number& value) {
  const std::size_t stop = rest.find(end);
  if (stop == std::string_view::npos || stop == 0) return false;
  const auto [ptr, error] = std::from_chars(rest.data(), rest.data() + stop, value);
  if (error != std::errc() || ptr != rest.data() + stop) return false;
  rest.remove_prefix(stop + 1);
  return true;
}

bool TakeField(std::string_view& rest, std::string& field) {
  const std::size_t stop = rest.find('\0');
  if (stop == std::string_view::npos) return false;
  field = std::string(rest.substr(0, stop));
  rest.remove_prefix(stop + 1);
  return true;
}

// What a look-up of `asked` can give: the name itself, or a case of it
// with no clash; a clash is shown, so it holds no control byte.
bool Plausible(const std::string& asked, const DosNames::Found& found) {
  if (asked.empty() || asked.find('/') != std::string::npos) return false;
  if (!DosNames::SameForDos(asked, found.name)) return false;
  if (!found.clash.empty() && found.name != asked) return false;
  return std::none_of(found.clash.begin(), found.clash.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool InCurrentFolder(std::span<const std::string> names) {
  return !names.empty() &&
         std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.find('/') != std::string::npos; });
}

// The record was written two seconds or more after the folder's last
// change, by the file system's own clock: a clock set wrong (or faked)
// in the process that wrote it cannot make a record of a folder that was
// still changing look settled.
bool WrittenLater(const struct stat& record, const DosNames::FolderStamp& stamp) {
  auto atLeast = [&](long long seconds, long long nanoseconds) {
    const long long s = seconds + SettledSeconds;
    return record.st_mtim.tv_sec > s || (record.st_mtim.tv_sec == s && record.st_mtim.tv_nsec >= nanoseconds);
  };
  return atLeast(stamp.changedSeconds, stamp.changedNanoseconds) && atLeast(stamp.statusSeconds, stamp.statusNanoseconds);
}

}  // namespace

std::string Encode(std::span<const std::string> names, std::span<const DosNames::Found> found,
                   const DosNames::FolderStamp& stamp) {
  std::string out(Magic);
  AppendNumber(out, stamp.device, ' ');
  AppendNumber(out, stamp.inode, ' ');
  AppendNumber(out, static_cast<unsigned long long>(stamp.changedSeconds), ' ');
  AppendNumber(out, static_cast<unsigned long long>(stamp.changedNanoseconds), ' ');
  AppendNumber(out, static_cast<unsigned long long>(stamp.statusSeconds), ' ');
  AppendNumber(out, static_cast<unsigned long long>(stamp.statusNanoseconds), '\n');
  AppendNumber(out, names.size(), '\n');
  for (std::size_t i = 0; i < names.size() && i < found.size(); ++i) {
    for (const std::string* field : {&names[i], &found[i].name, &found[i].clash}) {
      out += *field;
      out += '\0';
    }
  }
  out += Hex(Checksum(out));
  out += '\n';
  return out;
}

std::optional<Decoded> Decode(std::string_view bytes) {
  constexpr std::size_t SumSize = 17;  // sixteen hexadecimal digits and a newline
  if (bytes.size() > MostBytes || bytes.size() < Magic.size() + SumSize || !bytes.starts_with(Magic) ||
      !bytes.ends_with('\n'))
    return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - SumSize);
  if (bytes.substr(body.size(), SumSize - 1) != Hex(Checksum(body))) return std::nullopt;
  std::string_view rest = body.substr(Magic.size());
  Decoded decoded;
  DosNames::FolderStamp& s = decoded.stamp;
  std::size_t count = 0;
  if (!TakeNumber(rest, ' ', s.device) || !TakeNumber(rest, ' ', s.inode) || !TakeNumber(rest, ' ', s.changedSeconds) ||
      !TakeNumber(rest, ' ', s.changedNanoseconds) || !TakeNumber(rest, ' ', s.statusSeconds) ||
      !TakeNumber(rest, '\n', s.statusNanoseconds) || !TakeNumber(rest, '\n', count) || count > 16)
    return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    DosNames::Found found;
    if (!TakeField(rest, name) || !TakeField(rest, found.name) || !TakeField(rest, found.clash) || !Plausible(name, found))
      return std::nullopt;
    decoded.names.push_back(std::move(name));
    decoded.found.push_back(std::move(found));
  }
  // Nothing may follow the last name but the checksum.
  if (!rest.empty()) return std::nullopt;
  s.trusted = s.settled = true;
  return decoded;
}

std::optional<std::vector<DosNames::Found>> Recall(const std::string& lockFile, std::span<const std::string> names,
                                                   DosNames::FolderStamp* stamp) {
  if (!InCurrentFolder(names)) return std::nullopt;
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string bytes(MostBytes + 1, '\0');
  ssize_t got = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::size_t>(info.st_size) <= MostBytes)
    got = ::pread(fd, bytes.data(), bytes.size(), 0);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(got));
  std::optional<Decoded> decoded = Decode(bytes);
  if (!decoded || !std::equal(names.begin(), names.end(), decoded->names.begin(), decoded->names.end()) ||
      !WrittenLater(info, decoded->stamp))
    return std::nullopt;
  const std::optional<DosNames::FolderStamp> now = DosNames::StampNow(names.front());
  if (!now || !DosNames::SameStamp(*now, decoded->stamp)) return std::nullopt;
  if (stamp != nullptr) *stamp = decoded->stamp;
  return std::move(decoded->found);
}

void Keep(int fd, std::span<const std::string> names, std::span<const DosNames::Found> found,
          const DosNames::FolderStamp& stamp) {
  if (fd < 0 || !stamp.settled || !InCurrentFolder(names) || found.size() != names.size()) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      static_cast<std::size_t>(info.st_size) > MostBytes || (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR)
    return;
  if (info.st_size > 0) {
    std::string start(Magic.size(), '\0');
    if (::pread(fd, start.data(), start.size(), 0) != static_cast<ssize_t>(start.size()) || start != Magic) return;
  }
  // The run may have changed the folder since its read (the lock file
  // itself made, a new screen's files): a record of the read would never
  // serve.
  const std::optional<DosNames::FolderStamp> now = DosNames::StampNow(names.front());
  if (!now || !DosNames::SameStamp(*now, stamp)) return;
  const std::string record = Encode(names, found, stamp);
  if (::pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()))
    static_cast<void>(::ftruncate(fd, static_cast<off_t>(record.size())));
}

}  // namespace LookUpRecord
