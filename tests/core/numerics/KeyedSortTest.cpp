// Keyed sort of matrix rows and the vector median, against std::sort on random data.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "numerics/Allocators.h"
#include "numerics/KeyedSort.h"

using namespace numerics;   // the library under test

namespace {

using Rows = std::vector<std::vector<double>>;

// The first row sets the column count for the whole matrix. An empty list gives 0 columns, which
// keeps rows[0] from being read when there is none.
CSharedMatrix<double> MakeMatrix(const Rows& rows)
{
    CSharedMatrix<double> m(static_cast<std::uint32_t>(rows.size()), static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        m[static_cast<std::uint32_t>(i)] = rows[i];
    return m;
}

Rows ToRows(const CSharedMatrix<double>& m)
{
    Rows rows;
    for (std::uint32_t i = 0; i < m.GetNumRows(); ++i)
        rows.push_back(m[i]);
    return rows;
}

}  // namespace

TEST(KeyedQuickSort, MatchesSortOnRandomRows)
{
    std::mt19937 rng(51);
    std::uniform_int_distribution<int> few(0, 9);
    std::uniform_real_distribution<double> any(-1e3, 1e3);
    // With ties, keys come from only ten values, so 5000 rows hold long runs of equal keys. The
    // sizes sit on both sides of the switch from insertion to partitioning at 7 and 8 rows, and
    // keys 0 and 2 are the first and last columns.
    for (bool ties : {false, true})
        for (size_t n : {0u, 1u, 2u, 6u, 7u, 8u, 13u, 100u, 1000u, 5000u})
            for (int key : {0, 2}) {
                Rows rows(n, std::vector<double>(3));
                for (size_t i = 0; i < n; ++i)
                    for (auto& v : rows[i])
                        v = ties ? few(rng) : any(rng);
                auto m = MakeMatrix(rows);
                KeyedQuickSort(m, key);
                Rows sorted = ToRows(m);
                ASSERT_EQ(sorted.size(), n);
                // Starting at 1 lets sizes 0 and 1 pass with no comparison and keeps i - 1 from
                // wrapping, as size_t is unsigned.
                for (size_t i = 1; i < n; ++i)
                    ASSERT_LE(sorted[i - 1][key], sorted[i][key]) << n << " row " << i;
                // Same rows, each carried whole: compare as multisets.
                std::sort(sorted.begin(), sorted.end());
                // Full-row ordering on both sides removes the order among equal keys, which this
                // test leaves open. A key separated from its row's other values would still show
                // as a difference.
                std::sort(rows.begin(), rows.end());
                ASSERT_EQ(sorted, rows) << n;
            }
}

TEST(KeyedQuickSort, InsertionUpToSevenRowsPartitionFromEight)
{
    // A range is insertion-sorted while last - first < 7, that is up to 7 rows. With equal keys
    // straight insertion keeps the first order; partitioning moves rows around.
    for (size_t n : {6u, 7u, 8u}) {
        Rows rows;
        // The keys are all equal, so the second column records each row's starting position and
        // reveals any move.
        for (size_t i = 0; i < n; ++i)
            rows.push_back({1.0, static_cast<double>(i)});
        auto m = MakeMatrix(rows);
        KeyedQuickSort(m, 0);
        if (n <= 7) {
            EXPECT_EQ(ToRows(m), rows);
        } else {
            // This pins the partitioning step itself: a sort that kept equal keys in order at 8
            // rows would fail here.
            EXPECT_NE(ToRows(m), rows);
        }
    }
}

TEST(KeyedQuickSort, SortsACopyOnlyAndChecksKey)
{
    auto m = MakeMatrix({{3, 30}, {1, 10}, {2, 20}});
    const auto original = m;   // shares the block until the sort writes
    KeyedQuickSort(m, 0);
    EXPECT_EQ(ToRows(m), (Rows{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(ToRows(original), (Rows{{3, 30}, {1, 10}, {2, 20}}));
    // The rows have two columns, so 2 is the first key past the end.
    EXPECT_THROW(KeyedQuickSort(m, 2), CNumericError);
    EXPECT_THROW(KeyedQuickSort(m, -1), CNumericError);
}

TEST(SwapRows, ShorterRowSetsTheLength)
{
    auto a = MakeMatrix({{1, 2, 3}});
    auto b = MakeMatrix({{7, 8}});
    CSharedMatrix<double> c(1, 3);
    c[0] = std::vector<double>{4, 5, 6};
    // Only the two shared positions are exchanged, so the 3 stays in a and b keeps its length of
    // 2.
    SwapRows(a[0], b[0]);
    EXPECT_EQ(ToRows(a), (Rows{{7, 8, 3}}));
    EXPECT_EQ(ToRows(b), (Rows{{1, 2}}));
    SwapRows(a[0], c[0]);
    EXPECT_EQ(ToRows(a), (Rows{{4, 5, 6}}));
    EXPECT_EQ(ToRows(c), (Rows{{7, 8, 3}}));
}

TEST(VectorMedian, ReferenceValuesAndRandomData)
{
    struct Case { std::valarray<double> v; double median; } cases[] = {
        {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5}, {{5}, 5}, {{-1, -1, 7, 7}, 3}, {{2, 2, 2, 9, 1}, 2}};
    for (const auto& c : cases) {
        // Taken before the call, so that reordering the input in place would be noticed.
        const std::valarray<double> before = c.v;
        EXPECT_EQ(VectorMedian(c.v), c.median);
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(c.v)));   // unchanged
    }
    EXPECT_THROW(VectorMedian({}), CNumericError);

    std::mt19937 rng(52);
    std::uniform_real_distribution<double> d(-5, 5);
    for (size_t n : {1u, 2u, 9u, 10u, 501u, 1000u}) {
        std::valarray<double> v(n);
        for (auto& x : v)
            x = d(rng);
        std::vector<double> s(std::begin(v), std::end(v));
        std::sort(s.begin(), s.end());
        // For n = 9 this is s[4]; for n = 10 it is the mean of s[4] and s[5]. The comparison is
        // exact, with no tolerance for rounding.
        const double ref = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
        EXPECT_EQ(VectorMedian(v), ref) << n;
    }
}
