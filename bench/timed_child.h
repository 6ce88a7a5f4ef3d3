// One program run as a child, from fork to reaped, its output to
// /dev/null: the unit the batch and picture benches time. A bench runs
// many and takes the median, so that one slow start does not count.
#pragma once

#include <string>
#include <vector>

namespace Bench {

struct ChildRun {
  double milliseconds = 0;
  double peakMiB = 0;  // the child's ru_maxrss
  bool ok = false;     // started, and ended with exit code 0
};

// argv[0] is a path, run in `folder`, standard input from `input`
// (/dev/null where empty).
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& folder, const std::string& input = {});

double Median(std::vector<double> values);

}  // namespace Bench
