/*
 * Keeps a ring of the last n integers and two heaps that meet at position r - 1, where the r-th
 * largest can be read without sorting. medianInit sets up a consistent window; medianProcess then
 * overwrites the oldest value and moves that one entry through the heaps, with Exchange keeping
 * order and heaps inverse to each other. slowProcess finds the same rank by sorting, and
 * medianSelfTest compares the two on separate windows.
 */
#include "numerics/Median.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "numerics/Allocators.h"
#include "platform/Host.h"

namespace numerics {

namespace {

// A heap position exists when, taken as unsigned, it is below n (so "negative" ones do not).
inline bool Exists(const Median* m, unsigned i) { return i < m->n; }
inline int ValAt(const Median* m, unsigned i) { return m->val[m->heaps[i]]; }

// Index arithmetic of the two heaps around the centre r - 1.
inline unsigned LargerParent(unsigned i, unsigned r) { return (i + r + 1) / 2; }
// For small i the subtraction wraps to a huge unsigned value, which Exists rejects, so leaves need
// no special case. With r = 17 the centre 16 has children 14 and 15, while position 8 gives 16 -
// 18 and wraps.
inline unsigned LargerChild1(unsigned i, unsigned r) { return 2 * i - r - 1; }
inline unsigned LargerChild2(unsigned i, unsigned r) { return 2 * i - r; }
inline unsigned SmallerParent(unsigned i, unsigned r) { return (i + r) / 2 - 1; }
inline unsigned SmallerChild1(unsigned i, unsigned r) { return 2 * i - r + 2; }
inline unsigned SmallerChild2(unsigned i, unsigned r) { return 2 * i - r + 3; }

void Exchange(Median* m, unsigned a, unsigned b)
{
    std::swap(m->heaps[a], m->heaps[b]);
    // The swap is done, so heaps[a] and heaps[b] already name the entries now at a and b; without
    // this update medianProcess would start from a stale position.
    m->order[m->heaps[a]] = a;
    m->order[m->heaps[b]] = b;
}

// One step toward the smaller side; returns the new heap position or i when none was possible.
unsigned StepTowardSmaller(Median* m, unsigned i)
{
    const unsigned r = m->r;
    // Below r - 1 the entry is in the larger heap and moves up to the centre; from the centre on
    // it sinks into the smaller heap.
    if (i < r - 1) {
        const unsigned p = LargerParent(i, r);
        if (Exists(m, p) && ValAt(m, i) < ValAt(m, p)) {
            Exchange(m, i, p);
            return p;
        }
        return i;
    }
    const unsigned c1 = SmallerChild1(i, r), c2 = SmallerChild2(i, r);
    const bool e1 = Exists(m, c1), e2 = Exists(m, c2);
    // Exchanges with the larger child, so that the one that rises is not below its sibling; a tie
    // takes the first child.
    if (e1 && ValAt(m, i) < ValAt(m, c1) && !(e2 && ValAt(m, c1) < ValAt(m, c2))) {
        Exchange(m, i, c1);
        return c1;
    }
    if (e2 && ValAt(m, i) < ValAt(m, c2) && !(e1 && ValAt(m, c2) < ValAt(m, c1))) {
        Exchange(m, i, c2);
        return c2;
    }
    return i;
}

// The mirror image: one step toward the larger side.
unsigned StepTowardLarger(Median* m, unsigned i)
{
    const unsigned r = m->r;
    if (i > r - 1) {
        const unsigned p = SmallerParent(i, r);
        if (Exists(m, p) && ValAt(m, i) > ValAt(m, p)) {
            Exchange(m, i, p);
            return p;
        }
        return i;
    }
    const unsigned c1 = LargerChild1(i, r), c2 = LargerChild2(i, r);
    const bool e1 = Exists(m, c1), e2 = Exists(m, c2);
    if (e1 && ValAt(m, i) > ValAt(m, c1) && !(e2 && ValAt(m, c1) > ValAt(m, c2))) {
        Exchange(m, i, c1);
        return c1;
    }
    if (e2 && ValAt(m, i) > ValAt(m, c2) && !(e1 && ValAt(m, c2) > ValAt(m, c1))) {
        Exchange(m, i, c2);
        return c2;
    }
    return i;
}

void CheckUsable(const Median* m)
{
    // n is tested too because the callers take the ring position modulo n.
    if (!m->val || !m->order || !m->heaps || m->n == 0)
        throw CNumericError("Running median window was not initialised.");
}

}  // namespace

void medianInit(Median* m, unsigned n, unsigned r, int initial)
{
    m->n = n;
    m->r = r;
    m->pos = 0;
    // Nulled before the range test so that medianFree and CheckUsable can handle a window after
    // the early return. Arrays from an earlier medianInit are not released here.
    m->val = nullptr;
    m->order = nullptr;
    m->heaps = nullptr;
    if (n == 0 || r < 1 || r > n)
        return;
    m->val = new (std::nothrow) int32_t[n];
    m->order = new (std::nothrow) unsigned[n];
    m->heaps = new (std::nothrow) unsigned[n];
    if (!m->val || !m->order || !m->heaps) {
        medianFree(m);
        return;
    }
    for (unsigned i = 0; i < n; ++i) {
        m->val[i] = initial;
        // Equal values satisfy both heaps in any arrangement, and n - 1 - i is its own inverse:
        // for n = 27, entry 0 sits at position 26 and position 26 refers to entry 0.
        m->order[i] = m->heaps[i] = n - 1 - i;
    }
}

void medianFree(Median* m)
{
    delete[] m->val;
    delete[] m->order;
    delete[] m->heaps;
    m->val = nullptr;
    m->order = nullptr;
    m->heaps = nullptr;
}

int medianProcess(Median* m, int value)
{
    CheckUsable(m);
    m->val[m->pos] = value;
    unsigned i = m->order[m->pos];
    bool moved = false;
    // Only one entry changed, so it is out of order in at most one direction, and the second loop
    // runs only if this one made no step. The walk may cross the centre from one heap into the
    // other.
    for (unsigned next; (next = StepTowardSmaller(m, i)) != i; i = next)
        moved = true;
    if (!moved)
        for (unsigned next; (next = StepTowardLarger(m, i)) != i; i = next) {
        }
    m->pos = (m->pos + 1) % m->n;
    return ValAt(m, m->r - 1);
}

int slowProcess(Median* m, int value)
{
    CheckUsable(m);
    // order and heaps are not updated here, so a window fed this way must not go to medianProcess
    // afterwards.
    m->val[m->pos] = value;
    m->pos = (m->pos + 1) % m->n;
    std::vector<int32_t> sorted(m->val, m->val + m->n);
    std::sort(sorted.begin(), sorted.end());
    // In ascending order the r-th largest is at n - r: for n = 27 and r = 17 that is index 10,
    // with 16 values after it.
    return sorted[m->n - m->r];
}

void medianPrint(const Median* m)
{
    std::string s = StrFormat("n = %u, r = %u, pos = %u\n", m->n, m->r, m->pos);
    if (!m->val || !m->order || !m->heaps) {
        Host().Trace(s + "no arrays\n");
        return;
    }
    s += "i     val   order heaps\n";
    for (unsigned i = 0; i < m->n; ++i)
        s += StrFormat("%-5u %-5d %-5u %-5u\n", i, m->val[i], m->order[i], m->heaps[i]);
    s += "Values and orders from oldest to youngest:\n";
    for (unsigned k = 0; k < m->n; ++k) {
        const unsigned i = (m->pos + k) % m->n;
        s += StrFormat("%d(%u) ", m->val[i], m->order[i]);
    }
    s += "\nHeap values:\n";
    for (unsigned i = 0; i < m->n; ++i)
        s += StrFormat("%d ", m->heaps[i] < m->n ? m->val[m->heaps[i]] : 0);
    s += "\n";
    // The range test on order[i] comes before its use as an index, so an inconsistent window can
    // still be dumped; -1 is printed for an out-of-range position.
    for (unsigned i = 0; i < m->n; ++i)
        if (m->order[i] >= m->n || m->heaps[m->order[i]] != i)
            s += StrFormat(" **** ERROR **** heaps[order[%d]] == heaps[%d] == %d != %d\n", static_cast<int>(i),
                           static_cast<int>(m->order[i]),
                           m->order[i] < m->n ? static_cast<int>(m->heaps[m->order[i]]) : -1,
                           static_cast<int>(i));
    Host().Trace(s);
}

int medianSelfTest(bool verbose)
{
    constexpr unsigned n = 27, r = 17;
    Median fast, slow;
    medianInit(&fast, n, r, 0);
    medianInit(&slow, n, r, 0);
    if (!fast.val || !slow.val) {
        medianFree(&fast);
        medianFree(&slow);
        return 1;
    }
    if (verbose)
        Host().Trace("Testing median.c and median.h.  \n");
    std::srand(0);
    int failed = 0;
    for (int round = 0; round < 10; ++round) {
        int result = 0;
        std::string digits;
        // n digits replace the whole window, so the result traced after a round covers exactly the
        // digits of that round.
        for (unsigned k = 0; k < n; ++k) {
            const int digit = std::rand() % 10;
            const int expected = slowProcess(&slow, digit);
            result = medianProcess(&fast, digit);
            if (verbose)
                digits += StrFormat("%d", digit);
            if (result != expected) {
                failed = 1;
                if (verbose)
                    digits += "***************** ERROR: medianProcess and slowProcess give different answers *****************";
            }
        }
        if (verbose)
            Host().Trace(digits + StrFormat("     Out of the last %u digits, the %dth largest digit was %d\n", n,
                                            static_cast<int>(r), result));
    }
    if (verbose)
        medianPrint(&fast);
    medianFree(&fast);
    medianFree(&slow);
    return failed;
}

}  // namespace numerics
