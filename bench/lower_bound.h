// The fewest bytes that draw a picture on an xterm-like terminal, the
// figure a program's paint is set against, and a stream drawn by the same
// rules to show that they give the picture.
#pragma once

#include <string>

#include "tests/support/picture.h"

namespace Bench {

using Picture = e2e::Picture;

long LowerBoundBytes(const Picture& picture);
long ClearedLowerBoundBytes(const Picture& picture);
std::string DrawByTheRules(const Picture& picture);
int DifferentCells(const Picture& a, const Picture& b);

}  // namespace Bench
