/*
 * Finds both turning points in one forward pass, its three loops sharing an index that never moves
 * back.
 */
#include "numerics/TroughAndPeak.h"

namespace numerics {

std::pair<int, int> FindFirstTroughAndPeak(const float* a, unsigned n)
{
    if (n < 3)
        return {-1, -1};
    const unsigned last = n - 2;
    unsigned i = 1;
    while (i < last && !(a[i] < a[i - 1]))
        ++i;
    while (i < last && !(a[i] > a[i - 1]))
        ++i;
    if (i == last)
        return {-1, -1};
    // i is the first rise, so 3, 1, 2, 3, 2 gives {1, 3}.
    const int trough = static_cast<int>(i) - 1;
    while (i < n && !(a[i] < a[i - 1]))
        ++i;
    if (i == n)
        return {trough, -1};
    return {trough, static_cast<int>(i) - 1};
}

}  // namespace numerics
