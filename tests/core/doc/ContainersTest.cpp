// Bounded float heaps, the percentile pair built on them, and shared-matrix subtraction.
#include <gtest/gtest.h>

#include <algorithm>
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
        h.Push(1);
        FAIL() << "a full heap took a value";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "Heap is full");
    }
    EXPECT_EQ(h.GetSize(), 3);
    EXPECT_EQ(h.Top(), 2.0f);
    h.ReplaceTop(9);
    EXPECT_EQ(h.Top(), 5.0f);
}

TEST(RangeHeaps, SmallAndRandomStreams)
{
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
    EXPECT_EQ(c.GetLow(), s[36]);
    EXPECT_EQ(c.GetHigh(), s[s.size() - 120]);
}

TEST(SharedMatrixOps, DifferenceOfSharedHandlesIsZeroAndLeavesTheBlock)
{
    CSharedMatrix<double> a(2, 3, 4.5);
    CSharedMatrix<double> b(a);   // shares a's block
    const CSharedMatrix<double> d = a - b;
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
