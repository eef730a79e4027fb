#pragma once
// The first trough of a sequence and the peak that follows it, as found on an autocorrelation
// sequence: from index 1 walk up over non-decreasing values, then down over non-increasing ones
// (both walks stopping at n - 2; stopping there means no trough), then up again to the end (running
// off the end means no peak). Indices are -1 when not found; fewer than 3 values find neither.
#include <utility>

namespace numerics {

std::pair<int, int> FindFirstTroughAndPeak(const float* a, unsigned n);

}  // namespace numerics
