/*
 * Exercises the array allocators whose callers choose the first and last index of each dimension:
 * vectors, matrices, a three-dimensional tensor and row-pointer views onto existing elements.
 * Successful allocations go back to the release function of the same kind, with the index bounds
 * they are addressed by. Address comparisons pin down the contiguous layout. The last two tests
 * expect failures to arrive as exceptions carrying exact texts.
 */
#include "numerics/Allocators.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace numerics;   // the library under test

namespace {

TEST(Allocators, VectorsCoverTheirBounds)
{
    const long n = 7;
    double* d = dvector(1, n);
    for (long i = 1; i <= n; ++i)
        d[i] = 10.0 * i;
    for (long i = 1; i <= n; ++i)
        EXPECT_EQ(d[i], 10.0 * i);
    release_dvector(d, 1, n);

    // Other lower bounds address the same way: lo..hi are usable.
    int* v = ivector(-3, 3);
    for (long i = -3; i <= 3; ++i)
        v[i] = static_cast<int>(i);
    EXPECT_EQ(v[-3] + v[3], 0);
    release_ivector(v, -3, 3);

    // The bare name means the allocator in numerics; the standard container is written std::vector
    // here, which keeps the two apart. Range 0..0 holds one element.
    float* f = vector(0, 0);
    f[0] = 1.5f;
    EXPECT_EQ(f[0], 1.5f);
    release_vector(f, 0, 0);
    unsigned char* c = cvector(1, 4);
    c[4] = 255;
    release_cvector(c, 1, 4);
    unsigned long* l = lvector(1, 2);
    l[2] = ULONG_MAX;
    release_lvector(l, 1, 2);
    // An empty range (hi = lo - 1) is valid and frees cleanly.
    release_dvector(dvector(1, 0), 1, 0);
}

TEST(Allocators, MatrixRowsAreContiguous)
{
    const long r = 4, c = 3;
    double** m = double_matrix(1, r, 1, c);
    for (long i = 1; i <= r; ++i)
        for (long j = 1; j <= c; ++j)
            m[i][j] = 100.0 * i + j;
    // Stops at r - 1 because the check reads row i + 1; with r = 4 it compares three neighbouring
    // pairs.
    for (long i = 1; i < r; ++i)
        EXPECT_EQ(&m[i][c] + 1, &m[i + 1][1]) << "row " << i;
    EXPECT_EQ(m[3][2], 302.0);
    release_double_matrix(m, 1, r, 1, c);

    int** k = int_matrix(0, 1, 5, 6);   // bounds other than 1
    k[0][5] = 1;
    k[1][6] = 4;
    EXPECT_EQ(&k[0][6] + 1, &k[1][5]);
    EXPECT_EQ(k[0][5] + k[1][6], 5);
    release_int_matrix(k, 0, 1, 5, 6);

    release_matrix(matrix(1, 0, 1, 3), 1, 0, 1, 3);   // no rows
}

TEST(Allocators, SubmatrixAndConvertedViewsShareElements)
{
    float** a = matrix(1, 3, 1, 3);
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            a[i][j] = static_cast<float>(10 * i + j);

    // Rows 2..3 of a as rows 1..2, column 2 of a as column 1.
    float** s = submatrix(a, 2, 3, 2, 3, 1, 1);
    // s[i][j] is a[i + 1][j + 1], so s[1][1] is a[2][2] = 10 * 2 + 2 = 22.
    EXPECT_EQ(s[1][1], 22.0f);
    EXPECT_EQ(s[2][2], 33.0f);
    s[1][2] = -1.0f;                       // writes through to a
    EXPECT_EQ(a[2][3], -1.0f);
    // The release takes the view's own bounds, 1..2 by 1..2, not the 2..3 it covers in a.
    release_submatrix(s, 1, 2, 1, 2);
    EXPECT_EQ(a[3][3], 33.0f);             // a intact after the view is released
    EXPECT_EQ(a[1][1], 11.0f);
    release_matrix(a, 1, 3, 1, 3);

    std::vector<float> flat = {1, 2, 3, 4, 5, 6};
    float** v = convert_matrix(flat.data(), 1, 2, 1, 3);
    EXPECT_EQ(v[1][1], 1.0f);
    // The flat data is read row by row, three columns each: v[2][1] is flat[3] = 4.
    EXPECT_EQ(v[2][1], 4.0f);
    EXPECT_EQ(v[2][3], 6.0f);
    release_convert_matrix(v, 1, 2, 1, 3);
    EXPECT_EQ(flat[5], 6.0f);
}

TEST(Allocators, TensorIndexing)
{
    float*** t = f3tensor(1, 2, 1, 3, 1, 4);
    for (long i = 1; i <= 2; ++i)
        for (long j = 1; j <= 3; ++j)
            for (long k = 1; k <= 4; ++k)
                t[i][j][k] = static_cast<float>(100 * i + 10 * j + k);
    EXPECT_EQ(t[2][3][4], 234.0f);
    EXPECT_EQ(t[1][2][1], 121.0f);
    // One element block, laid out row by row.
    EXPECT_EQ(&t[1][3][4] + 1, &t[2][1][1]);
    release_f3tensor(t, 1, 2, 1, 3, 1, 4);
}

TEST(Allocators, FailuresThrowWithTheirTexts)
{
    // Bounds whose block size cannot be formed fail like an exhausted heap, without allocating.
    const long big = LONG_MAX / 2;
    // std::function lets lambdas with and without a capture share one array. In the expected texts
    // the number names the dimension that failed: 1 for rows, 2 for columns, 3 for the tensor's
    // depth. Typed matrices all report matrix(). A range such as 3..0 gives -2 elements, one step
    // beyond the permitted empty range.
    struct Case { std::function<void()> call; const char* text; };
    const Case cases[] = {
        {[] { vector(5, 1); }, "allocation failure in vector()"},
        {[] { ivector(1, LONG_MAX); }, "allocation failure in ivector()"},
        {[] { cvector(LONG_MIN, LONG_MAX); }, "allocation failure in cvector()"},
        {[] { lvector(3, 0); }, "allocation failure in lvector()"},
        {[big] { dvector(-big, big); }, "allocation failure in dvector()"},
        {[] { matrix(1, -5, 1, 2); }, "allocation failure 1 in matrix()"},
        {[big] { double_matrix(1, 4, 1, big); }, "allocation failure 2 in matrix()"},
        {[big] { int_matrix(1, 2, 1, big); }, "allocation failure 2 in matrix()"},
        {[] { submatrix(nullptr, 2, -5, 1, 1, 1, 1); }, "allocation failure in submatrix()"},
        {[] { convert_matrix(nullptr, 1, -5, 1, 2); }, "allocation failure in convert_matrix()"},
        {[] { f3tensor(1, LONG_MAX, 1, 2, 1, 2); }, "allocation failure 1 in f3tensor()"},
        {[big] { f3tensor(1, 1, 1, big, 1, 2); }, "allocation failure 2 in f3tensor()"},
        {[big] { f3tensor(1, 2, 1, 2, 1, big); }, "allocation failure 3 in f3tensor()"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const CNumericError& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST(Allocators, FatalErrorThrowsInsteadOfExiting)
{
    try {
        NumericFatalError("singular matrix");
        FAIL() << "returned";
    } catch (const std::runtime_error& e) {
        // Catching the standard base class requires the thrown type to be std::runtime_error or
        // derived from it.
        EXPECT_STREQ(e.what(), "singular matrix");
    }
}

} // namespace
