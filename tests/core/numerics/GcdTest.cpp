/*
 * Checks greatest common divisors and least common multiples, for pairs and for arrays, in 32 and
 * 64 bits against hand-computed values. Beyond the plain cases it pins down the sign of the
 * result, zeros, empty arrays and products that do not fit.
 */
#include "numerics/Gcd.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using namespace numerics;   // the library under test

namespace {

TEST(Gcd, PairsWithSigns)
{
    struct Case { int a, b, expected; };
    // The signs are those of Euclid's steps with the C++ remainder: (4, -6), (-6, 4), (4, -2),
    // (-2, 0) gives -2. INT_MIN % -1 is undefined in C++, so that pair needs care.
    const Case cases[] = {
        {12, 18, 6}, {7, 0, 7}, {0, 7, 7}, {0, 0, 0}, {4, -6, -2}, {-4, 6, 2}, {-4, -6, -2},
        {17, 5, 1}, {INT_MIN, -1, -1}, {INT_MIN, 0, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gcd(&c.a, &c.b), c.expected) << c.a << ", " << c.b;

    const std::int64_t a = 6000000000LL, b = 4000000000LL, n = -6, p = 4;
    EXPECT_EQ(Gcd64(&a, &b), 2000000000LL);
    EXPECT_EQ(Gcd64(&p, &n), -2);
    const std::int64_t mn = INT64_MIN, m1 = -1;
    EXPECT_EQ(Gcd64(&mn, &m1), -1);
}

TEST(Gcd, Arrays)
{
    const std::vector<int> g = {12, 18, 30};
    EXPECT_EQ(ArrayGcd(g.data(), 3), 6);
    EXPECT_EQ(ArrayGcd(g.data(), 1), 12);
    const std::vector<int> l = {4, 6, 10};
    // Folded pairwise: 4 and 6 give 12, then 12 and 10 give 60.
    EXPECT_EQ(ArrayLcm(l.data(), 3), 60);
    EXPECT_EQ(ArrayLcm(l.data(), 1), 4);

    const std::vector<std::int64_t> big = {1000000000LL, 3};
    EXPECT_EQ(ArrayLcm64(big.data(), 2), 3000000000LL);   // beyond 32 bits
    const std::vector<std::int64_t> g64 = {3000000000LL, 4500000000LL, 7500000000LL};
    EXPECT_EQ(ArrayGcd64(g64.data(), 3), 1500000000LL);

    const int a = 4, b = 6;
    EXPECT_EQ(Lcm(&a, &b), 12);
    // Empty arrays are not valid input; they give 0 rather than reading past the end.
    EXPECT_EQ(ArrayGcd(g.data(), 0), 0);
    EXPECT_EQ(ArrayLcm64(nullptr, 0), 0);
}

TEST(Gcd, LcmOfZerosDoesNotDivideByZero)
{
    const int z = 0, five = 5;
    // The divisor of two zeros is 0, so a * b / gcd would divide by zero.
    EXPECT_EQ(Lcm(&z, &z), 0);
    EXPECT_EQ(Lcm(&z, &five), 0);
    const std::vector<int> zeros = {0, 0, 0};
    EXPECT_EQ(ArrayLcm(zeros.data(), 3), 0);
    const std::vector<std::int64_t> zeros64 = {0, 0};
    EXPECT_EQ(ArrayLcm64(zeros64.data(), 2), 0);
}

TEST(Gcd, LcmOverflowWrapsWithoutUndefinedBehaviour)
{
    // 65536 * 65537 does not fit in 32 bits: the low 32 bits come back, as machine arithmetic gives.
    const int a = 65536, b = 65537;
    // The product is 2^32 + 65536, so 65536 remains.
    EXPECT_EQ(Lcm(&a, &b), static_cast<int>(static_cast<std::uint32_t>(65536u * 65537u)));
    const std::int64_t x = INT64_MIN, y = -1;
    const std::int64_t pair[] = {x, y};
    EXPECT_EQ(ArrayLcm64(pair, 2), INT64_MIN);   // INT64_MIN / -1 * -1 wraps back
}

} // namespace
