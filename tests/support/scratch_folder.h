// Files for the tests: a fresh folder removed with all it holds, the same
// made the current directory while a test runs, the bytes of a file read
// and written whole, and the descriptors a process holds open.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_lock.h"

namespace e2e {

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantrel-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The names of the entries in it, sorted, but the screens' lock files:
  // every writing run makes one once, and may keep its look-up's record in
  // it (the lock tests look at them).
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      if (!ScreenLock::IsLockFile(entry.path().filename().string())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// The bytes of a file; nothing if it cannot be read.
inline std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace e2e

// A scratch directory made the current directory while the test runs, so
// that the program's files land in it; the one before comes back after.
class ScratchFolder {
 public:
  ScratchFolder() : path(directory_.Path()), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // The names of the entries in it, sorted.
  std::vector<std::string> Entries() const { return directory_.Entries(); }

 private:
  e2e::ScratchDirectory directory_;

 public:
  std::filesystem::path path;

 private:
  std::filesystem::path previous_;
};

// A file's bytes, nothing when it cannot be read; and a file written whole.
inline std::string ReadBytes(const std::filesystem::path& name) { return e2e::ReadFileBytes(name).value_or(""); }
inline void WriteBytes(const std::filesystem::path& name, std::string_view bytes) { e2e::WriteFileBytes(name, bytes); }

// Open descriptors of this process, to see that nothing is left open.
inline int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}
