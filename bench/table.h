// The bench's one table: medians with their minimum and maximum, our
// figure beside the peer's, and whether each of the team's targets is met.
#pragma once

#include "bench/figures.h"

namespace Bench {

void PrintTable(const Options& o, const Figures& ours, const Figures& peer);

}  // namespace Bench
