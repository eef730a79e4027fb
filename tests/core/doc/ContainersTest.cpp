// Bounded float heaps, the percentile pair built on them, and shared-matrix subtraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "doc/RangeHeaps.h"
#include "doc/SharedMatrixOps.h"

TEST(FloatHeap, KeepsTheSmallestOnTopAndRefusesWhenFull)
{
    CFloatHeap h(3);
    EXPECT_EQ(h.GetSize(), 0);
    h.Push(5);
    h.Push(2);
    h.Push(8);
    EXPECT_EQ(h.Top(), 2.0f);
    EXPECT_EQ(h.GetSize(), 3);
    try {
        // The refused 1 would have become the top, so the unchanged top and size below show that
        // nothing was stored before the throw.
        h.Push(1);
        FAIL() << "a full heap took a value";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "Heap is full");
    }
    EXPECT_EQ(h.GetSize(), 3);
    EXPECT_EQ(h.Top(), 2.0f);
    // Works on a full heap because one value leaves as another enters: 2 goes, 9 comes, and 5 is
    // the smallest of 5, 8 and 9.
    h.ReplaceTop(9);
    EXPECT_EQ(h.Top(), 5.0f);
}

TEST(RangeHeaps, SmallAndRandomStreams)
{
    // The first argument k makes GetLow the k-th smallest value, the second, m, makes GetHigh the
    // m-th largest. With (1, 2) below, 3 1 2 gives a high of 2.
    CRangeHeaps a(1, 1);
    for (float v : {3.f, 1.f, 2.f})
        a.Add(v);
    EXPECT_EQ(a.GetLow(), 1.0f);
    EXPECT_EQ(a.GetHigh(), 3.0f);
    CRangeHeaps b(1, 2);
    for (float v : {3.f, 1.f, 2.f})
        b.Add(v);
    EXPECT_EQ(b.GetHigh(), 2.0f);

    std::mt19937 rng(9);
    std::uniform_int_distribution<int> u(-50, 50);   // many ties
    std::vector<float> v(1000);
    for (float& x : v)
        x = float(u(rng));
    CRangeHeaps c(37, 120);
    for (float x : v)
        c.Add(x);
    std::vector<float> s = v;
    std::sort(s.begin(), s.end());
    // The 37th smallest is at index 36 of the sorted copy, the 120th largest at 1000 - 120 = 880.
    EXPECT_EQ(c.GetLow(), s[36]);
    EXPECT_EQ(c.GetHigh(), s[s.size() - 120]);
}

TEST(SharedMatrixOps, DifferenceOfSharedHandlesIsZeroAndLeavesTheBlock)
{
    CSharedMatrix<double> a(2, 3, 4.5);
    CSharedMatrix<double> b(a);   // shares a's block
    const CSharedMatrix<double> d = a - b;
    // The result needs its own block: written into the shared one, the zeros would also show
    // through a and b.
    EXPECT_NE(d.GetBlockId(), a.GetBlockId());
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(d.At(i, j), 0.0);
            EXPECT_EQ(a.At(i, j), 4.5);
        }
    CSharedMatrix<double> c(2, 3, 1.0);
    const CSharedMatrix<double> e = a - c;
    EXPECT_EQ(e.At(1, 2), 3.5);
    EXPECT_EQ(a.At(1, 2), 4.5);
}

TEST(RangeHeaps, AgreeWithPartialSort)
{
    // The documented cases first.
    CRangeHeaps a(2, 2);
    for (float v : {5.f, 1.f, 4.f, 2.f, 3.f}) a.Add(v);
    EXPECT_EQ(a.GetLow(), 2.0f);
    EXPECT_EQ(a.GetHigh(), 4.0f);
    CRangeHeaps few(5, 1);
    for (float v : {3.f, -1.f, 7.f}) few.Add(v);
    EXPECT_EQ(few.GetLow(), 7.0f);   // fewer values than kept: the largest of them

    // Streams of several sizes and k, m against std::partial_sort of a copy (ties included).
    std::mt19937 rng(21);
    std::normal_distribution<float> normal(0.0f, 10.0f);
    // One object serves all streams, so a value that Setup failed to discard would spoil a later
    // comparison.
    CRangeHeaps h(1, 1);
    for (int n : {1, 7, 100, 5000}) {
        std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
        // Rounding to quarters produces repeated values.
        for (float& x : v) x = std::round(normal(rng) * 4.0f) / 4.0f;
        for (int k : {1, 2, 13, 250}) {
            // partial_sort needs its middle within the vector, so k may not exceed n.
            if (k > n) continue;
            // Half of k, but at least 1: 13 gives 6, and 1 gives 1 instead of 0.
            const int m = std::max(1, k / 2);
            h.Setup(k, m);
            for (float x : v) h.Add(x);
            std::vector<float> lo = v, hi = v;
            std::partial_sort(lo.begin(), lo.begin() + k, lo.end());
            std::partial_sort(hi.begin(), hi.begin() + m, hi.end(), std::greater<float>());
            EXPECT_EQ(h.GetLow(), lo[std::size_t(k - 1)]) << n << " " << k;
            EXPECT_EQ(h.GetHigh(), hi[std::size_t(m - 1)]) << n << " " << m;
        }
    }
}

TEST(FloatHeap, SetupEmptiesAndResizes)
{
    CFloatHeap h(2);
    h.Push(1);
    h.Push(2);
    h.Setup(3);
    EXPECT_EQ(h.GetSize(), 0);
    EXPECT_EQ(h.GetCapacity(), 3);
    h.Push(4);
    h.Push(3);
    // With the old capacity of 2 this third push would throw. The top of 3 shows that the former 1
    // and 2 are gone.
    h.Push(5);
    EXPECT_EQ(h.Top(), 3.0f);
}
