#pragma once
// Running rank filter on integers: keeps the r-th largest of the last n values in a double heap
// and updates it in logarithmic time per new value.
//
// Heap layout: position r - 1 is the centre and holds the reported value. Positions 0 .. r - 2
// form a heap of the values not smaller than the centre (each node not smaller than its parent,
// the root being the centre); positions r .. n - 1 a heap of the values not larger than it.
#include <cstdint>

namespace numerics {

struct Median {
    uint32_t n = 0;             // window length
    uint32_t r = 0;             // rank reported: 1 = maximum, n = minimum
    uint32_t pos = 0;           // ring position of the next value
    int32_t* val = nullptr;     // values by ring position
    unsigned* order = nullptr;  // heap position of each ring position
    unsigned* heaps = nullptr;  // ring position at each heap position; heaps[order[i]] == i
};

// Fills the window with initial; order[i] = heaps[i] = n - 1 - i. When memory runs out, or n is 0
// or r is not in 1..n, the arrays are left null (freeing whatever had been allocated).
void medianInit(Median* m, unsigned n, unsigned r, int initial);
void medianFree(Median* m);
// The r-th largest of the last n values, this one included. Throws CNumericError on a window
// that medianInit left without arrays.
int medianProcess(Median* m, int value);
// The same result by sorting a copy of the window: the reference for the self test.
int slowProcess(Median* m, int value);
// Dump of the window and heaps to the diagnostic trace, reporting inconsistent entries.
void medianPrint(const Median* m);
// Feeds the same pseudo-random digits to medianProcess and slowProcess; 1 when they ever disagreed.
int medianSelfTest(bool verbose);

}  // namespace numerics
