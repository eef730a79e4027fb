/*
 * Sorts matrix rows in place by one key column and takes medians of value arrays. KeyedQuickSort
 * keeps its pending ranges on a local stack instead of recursing, partitions long ranges and
 * finishes short ones by insertion. Rows move whole, through SwapRows or a one-row buffer, so the
 * other columns stay with their key.
 */
#include "numerics/KeyedSort.h"

#include <algorithm>
#include <vector>

#include "numerics/Allocators.h"   // CNumericError
#include "numerics/Statistics.h"

namespace numerics {

void SwapRows(CSharedMatrix<double>::RowRef a, CSharedMatrix<double>::RowRef b)
{
    const std::uint32_t n = std::min(a.GetSize(), b.GetSize());
    for (std::uint32_t i = 0; i < n; ++i) {
        const double t = a[i];
        a[i] = static_cast<double>(b[i]);
        b[i] = t;
    }
}

void KeyedQuickSort(CSharedMatrix<double>& m, int key)
{
    if (key < 0 || static_cast<std::uint32_t>(key) >= m.GetNumCols()) {
        // Fewer than two rows are already in order, so a bad key column is let through there
        // without an exception.
        if (m.GetNumRows() < 2)
            return;
        throw CNumericError("KeyedQuickSort: the key column is outside the matrix.");
    }
    const long n = m.GetNumRows();
    const auto k = static_cast<std::uint32_t>(key);
    // Rows are numbered 1..n here.
    auto row = [&m](long i) { return m[static_cast<std::uint32_t>(i - 1)]; };
    auto keyOf = [&m, k](long i) { return *m.GetElementPtr(static_cast<std::uint32_t>(i - 1), k); };
    auto swap = [&](long i, long j) { SwapRows(row(i), row(j)); };

    // Pending ranges: the larger part is pushed and the smaller sorted first, so the depth stays
    // below log2(rows) + 1 <= 33.
    long stack[66];
    int top = 0;
    long l = 1, r = n;
    std::vector<double> a;
    for (;;) {
        if (r - l < 7) {
            for (long j = l + 1; j <= r; ++j) {
                a = row(j);
                long i = j - 1;
                // The bound is tested first because i can fall to l - 1, which is 0 in the
                // leftmost range. The strict comparison stops at an equal key.
                for (; i >= l && keyOf(i) > a[k]; --i)
                    row(i + 1) = row(i);
                row(i + 1) = a;
            }
            if (top == 0)
                break;
            // The bounds come off in the reverse of the order they were pushed: r, then l.
            r = stack[--top];
            l = stack[--top];
            continue;
        }
        // Orders the keys of rows l, l + 1 and r, leaving the median at l + 1: 5, 9, 2 becomes 2,
        // 9, 5 and then 2, 5, 9. The scans below have no bounds test and rely on this, row r
        // stopping i and row l + 1 stopping j.
        const long mid = (l + r) / 2;
        swap(mid, l + 1);
        if (keyOf(l) > keyOf(r))
            swap(l, r);
        if (keyOf(l + 1) > keyOf(r))
            swap(l + 1, r);
        if (keyOf(l) > keyOf(l + 1))
            swap(l, l + 1);
        long i = l + 1, j = r;
        a = row(l + 1);
        const double pivot = a[k];
        for (;;) {
            do
                ++i;
            while (keyOf(i) < pivot);
            do
                --j;
            while (keyOf(j) > pivot);
            if (j < i)
                break;
            swap(i, j);
        }
        // Row j has a key no greater than the pivot, so it may go to l + 1. The pivot row lands at
        // j, its final place, and only l..j - 1 and i..r remain.
        row(l + 1) = row(j);
        row(j) = a;
        if (r - i + 1 >= j - l) {
            stack[top++] = i;
            stack[top++] = r;
            r = j - 1;
        } else {
            stack[top++] = l;
            stack[top++] = j - 1;
            l = i;
        }
    }
}

double VectorMedian(const std::valarray<double>& values)
{
    if (values.size() == 0)
        throw CNumericError("VectorMedian: no values.");
    return MedianOf(std::span<const double>(std::begin(values), values.size()));
}

}  // namespace numerics
