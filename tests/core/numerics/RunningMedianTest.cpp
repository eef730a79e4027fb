// Running medians: the heap-based rank filter and the linked-list median filter, both against a
// brute-force sort of every window.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "numerics/Allocators.h"
#include "numerics/Median.h"
#include "numerics/RunningMedianFilter.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

namespace {

// r-th largest of the last n values fed, with the window starting full of `initial`.
struct BruteRank {
    // Ring buffer in arrival order; pos marks the oldest value, which the next Feed overwrites.
    std::vector<int> window;
    unsigned r, pos = 0;
    BruteRank(unsigned n, unsigned r, int initial) : window(n, initial), r(r) {}
    // Sorts a copy, because sorting the window itself would lose track of which value is oldest.
    // The sort is descending, so s[r - 1] is the r-th largest: with n = 3, r = 2 and zeros at the
    // start, feeding 5 gives {5, 0, 0} and returns 0. It needs n > 0 and r from 1 to n.
    int Feed(int v)
    {
        window[pos] = v;
        pos = (pos + 1) % window.size();
        std::vector<int> s = window;
        std::sort(s.begin(), s.end(), std::greater<int>());
        return s[r - 1];
    }
};

// Returns one median per full window, data.size() - window + 1 in all. An even window averages its
// two middle values: {1, 3, 2, 4} sorts to 1 2 3 4 and gives 2.5. The window must be at least 1.
std::vector<float> BruteMedians(const std::vector<float>& data, unsigned window)
{
    std::vector<float> out;
    // Adding window to k instead of subtracting it from the size keeps the unsigned arithmetic
    // from wrapping, so a window longer than the data gives an empty result.
    for (size_t k = 0; k + window <= data.size(); ++k) {
        std::vector<float> s(data.begin() + k, data.begin() + k + window);
        std::sort(s.begin(), s.end());
        out.push_back(window % 2 ? s[window / 2] : (s[window / 2 - 1] + s[window / 2]) / 2.0f);
    }
    return out;
}

}  // namespace

TEST(Median, ReferenceSequence)
{
    Median m;
    // Window of 3, rank 2 counted from the largest, initial value 0: the rank is the median here.
    medianInit(&m, 3, 2, 0);
    EXPECT_EQ(medianProcess(&m, 5), 0);   // the initial zeros count as window values: {5, 0, 0}
    EXPECT_EQ(medianProcess(&m, 1), 1);   // {5, 1, 0}
    EXPECT_EQ(medianProcess(&m, 9), 5);   // {5, 1, 9}
    EXPECT_EQ(medianProcess(&m, 7), 7);   // {1, 9, 7}
    medianFree(&m);
    EXPECT_EQ(m.val, nullptr);
}

TEST(Median, MaximumAndMinimumRanks)
{
    const int seq[] = {4, -2, 8, 3, 3, -7, 10, 0};
    Median top, bottom;
    // Rank 1 is the largest value of the window and rank n the smallest, the two ends of the range
    // medianInit accepts.
    medianInit(&top, 4, 1, 0);
    medianInit(&bottom, 4, 4, 0);
    std::vector<int> seen;
    for (int v : seq) {
        seen.push_back(v);
        // Until more than four values are seen, seen.end() - 4 would point before the beginning,
        // so the window then starts at the first value.
        const auto first = seen.size() > 4 ? seen.end() - 4 : seen.begin();
        std::vector<int> win(first, seen.end());
        win.resize(4, 0);   // initial zeros fill the window until four values arrived
        EXPECT_EQ(medianProcess(&top, v), *std::max_element(win.begin(), win.end()));
        EXPECT_EQ(medianProcess(&bottom, v), *std::min_element(win.begin(), win.end()));
    }
    medianFree(&top);
    medianFree(&bottom);
}

TEST(Median, AgreesWithSortOnRandomData)
{
    std::mt19937 rng(21);
    // Small ranges force many duplicates: 101 values drawn from -3 to 3 must repeat. Window 1,
    // both ranks of window 2 and the lowest rank of window 100 cover the edges.
    struct Case { unsigned n, r, range; } cases[] = {
        {1, 1, 100}, {2, 1, 5}, {2, 2, 5}, {5, 3, 10}, {8, 3, 4}, {27, 17, 10}, {64, 32, 1000}, {101, 51, 3}, {100, 100, 50}};
    for (const auto& c : cases) {
        // The range is unsigned, so it is cast before the minus sign; negating it first would wrap
        // to a huge number.
        std::uniform_int_distribution<int> d(-static_cast<int>(c.range), static_cast<int>(c.range));
        Median m;
        medianInit(&m, c.n, c.r, 7);
        BruteRank ref(c.n, c.r, 7);
        for (int k = 0; k < 2000; ++k) {
            const int v = d(rng);
            ASSERT_EQ(medianProcess(&m, v), ref.Feed(v)) << "n " << c.n << " r " << c.r << " step " << k;
            // The arrays are inverse to one another at the current slot: order tells where in
            // heaps the slot sits, and heaps holds the slot number there. An update that moved one
            // without the other would break later replacements.
            ASSERT_EQ(m.heaps[m.order[m.pos]], m.pos);
        }
        medianFree(&m);
    }
}

TEST(Median, SelfTestAndSlowProcess)
{
    // The host has to exist before the self-test runs, since the trace lines checked below are
    // collected in it.
    CScriptedHost host;
    EXPECT_EQ(medianSelfTest(true), 0);
    ASSERT_FALSE(host.traces.empty());
    EXPECT_EQ(host.traces.front(), "Testing median.c and median.h.  \n");
    bool roundLine = false;
    for (const auto& t : host.traces)
        roundLine |= t.find("Out of the last 27 digits, the 17th largest digit was") != std::string::npos;
    EXPECT_TRUE(roundLine);

    // The slow variant must give the same results as medianProcess for the sequence 5, 1, 9 from a
    // zeroed window.
    Median m;
    medianInit(&m, 3, 2, 0);
    EXPECT_EQ(slowProcess(&m, 5), 0);
    EXPECT_EQ(slowProcess(&m, 1), 1);
    EXPECT_EQ(slowProcess(&m, 9), 5);
    medianFree(&m);
}

TEST(Median, UnusableWindowIsRefused)
{
    // An empty window, a rank below 1 and a rank beyond the window. medianInit does not throw for
    // these but leaves val null; the error comes with the first value processed.
    for (auto [n, r] : {std::pair{0u, 0u}, std::pair{3u, 0u}, std::pair{3u, 4u}}) {
        Median m;
        medianInit(&m, n, r, 0);
        EXPECT_EQ(m.val, nullptr);
        EXPECT_THROW(medianProcess(&m, 1), CNumericError);
        EXPECT_THROW(slowProcess(&m, 1), CNumericError);
    }
}

TEST(RunningMedianFilter, ReferenceValues)
{
    const float data[] = {1, 3, 2, 4, 10};
    float out[2] = {-1, -1};
    // Five values and a window of 4 give two results: 1 3 2 4 has the middle pair 2 and 3, and 3 2
    // 4 10 has 3 and 4.
    RunningMedianFilter(data, 5, 4, out);
    EXPECT_FLOAT_EQ(out[0], 2.5f);
    EXPECT_FLOAT_EQ(out[1], 3.5f);

    float one[5];
    RunningMedianFilter(data, 5, 1, one);   // a window of one copies the data
    EXPECT_TRUE(std::equal(one, one + 5, data));
}

TEST(RunningMedianFilter, WindowLongerThanDataWritesNothing)
{
    const float data[] = {1, 2, 3};
    float out[3] = {-1, -1, -1};
    RunningMedianFilter(data, 3, 4, out);
    RunningMedianFilter(data, 3, 0, out);
    EXPECT_EQ(out[0], -1);
    // A window as long as the data gives exactly one result, the median of 1 2 3; out[1] keeps its
    // -1 marker.
    RunningMedianFilter(data, 3, 3, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], -1);
}

TEST(RunningMedianFilter, AgreesWithSortOnRandomData)
{
    std::mt19937 rng(22);
    std::uniform_real_distribution<float> real(-100, 100);
    std::uniform_int_distribution<int> few(0, 4);   // many equal values
    for (bool ties : {false, true})
        for (unsigned window : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 15u, 16u, 17u, 50u, 99u, 100u, 257u}) {
            std::vector<float> data(1500);
            for (auto& v : data)
                v = ties ? static_cast<float>(few(rng)) : real(rng);
            // A sorted run and a reversed run test long moves of one node through the list.
            for (size_t i = 600; i < 900; ++i)
                data[i] = static_cast<float>(i);
            // Values fall from 1100 to 801 here, after the run rising from 600 to 899.
            for (size_t i = 900; i < 1200; ++i)
                data[i] = static_cast<float>(2000 - i);
            // The odd fill value would expose any position the filter leaves unwritten, such as
            // the last of the 1244 results for window 257.
            std::vector<float> out(data.size() - window + 1, -12345.f);
            RunningMedianFilter(data.data(), static_cast<unsigned>(data.size()), window, out.data());
            const auto ref = BruteMedians(data, window);
            ASSERT_EQ(out.size(), ref.size());
            // Exact comparison is right even for floats: a median is one of the samples or half
            // the sum of two, so both methods do the same arithmetic.
            for (size_t k = 0; k < ref.size(); ++k)
                ASSERT_EQ(out[k], ref[k]) << "window " << window << " ties " << ties << " at " << k;
        }
}
