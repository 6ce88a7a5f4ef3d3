// A process's own limits lowered for a stretch of a test: a file-size
// limit that makes every write past it fail (EFBIG, as on a disk full from
// that byte on, once SIGXFSZ is ignored, as the program does), or an
// open-file limit that leaves no descriptor free.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace e2e {

// The soft limit of `resource` set to `value` while it lives.
class ResourceLimit {
 public:
  ResourceLimit(int resource, rlim_t value) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = value;
    ::setrlimit(resource_, &lowered);
  }
  ~ResourceLimit() { ::setrlimit(resource_, &saved_); }
  ResourceLimit(const ResourceLimit&) = delete;
  ResourceLimit& operator=(const ResourceLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

// The lowest descriptor number the process could open next.
inline rlim_t LowestFreeDescriptor() {
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(lowest);
  return static_cast<rlim_t>(lowest);
}

}  // namespace e2e
