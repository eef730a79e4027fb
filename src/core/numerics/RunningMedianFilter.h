#pragma once

namespace numerics {

// Running median of a float array over a sliding window. The window's values are kept in a sorted
// doubly linked list with checkpoints every sqrt(window) nodes, so each new sample costs
// O(sqrt(window)) instead of a sort.

// Writes length - window + 1 medians to out: out[k] is the median of data[k .. k + window - 1]
// (for an even window the mean of the two middle values). Nothing is written when window is 0
// or larger than length, or when memory runs out (reported to the diagnostic trace).
void RunningMedianFilter(const float* data, unsigned length, unsigned window, float* out);

}  // namespace numerics
