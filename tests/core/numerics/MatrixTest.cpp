/*
 * Checks the matrix and its companion vector on small inputs whose results can be worked out by
 * hand. Each test builds its objects from local float arrays through row pointers, runs one
 * operation after another, and compares shapes and elements. Later steps often reuse earlier
 * results, so the order of statements inside a test matters.
 */
#include "numerics/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace numerics;   // the library under test

namespace {

TEST(Matrix, ShapesAndStorage)
{
    // With no rows the requested 5 columns are dropped as well, while a 3 x 0 matrix below keeps
    // its row count.
    CMatrix<float> none(0, 5);
    EXPECT_EQ(none.GetNumRows(), 0);
    EXPECT_EQ(none.GetNumCols(), 0);

    CMatrix<float> emptyRows(3, 0);
    EXPECT_EQ(emptyRows.GetNumRows(), 3);
    EXPECT_EQ(emptyRows.GetNumCols(), 0);

    CMatrix<bool> flags(0, 10);   // no storage
    EXPECT_EQ(flags.GetNumRows(), 0);

    float r0[] = {1, 2, 3}, r1[] = {4, 5, 6};
    float* src[] = {r0, r1};
    CMatrix<float> m(2, 3, src);
    EXPECT_EQ(m[1][2], 6.0f);
    EXPECT_NE(m.GetRow(0), m.GetRow(1));   // separately allocated rows
    m[0][0] = 9.0f;
    EXPECT_EQ(r0[0], 1.0f);               // copied, not viewed

    m.Resize(2, 3);                       // same shape: contents kept
    EXPECT_EQ(m[0][0], 9.0f);
    m.Resize(4, 2);
    EXPECT_EQ(m.GetNumRows(), 4);
    EXPECT_EQ(m.GetNumCols(), 2);
    m.Free();
    EXPECT_EQ(m.GetNumRows(), 0);
    EXPECT_EQ(m.GetNumCols(), 0);
}

TEST(Matrix, BoolClear)
{
    CMatrix<bool> valid(2, 4);
    valid[1][3] = true;
    // The flag must survive a resize to the same shape; it also gives Clear() something to erase.
    valid.Resize(2, 4);
    EXPECT_TRUE(valid[1][3]);
    valid.Clear();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FALSE(valid[i][j]);
}

TEST(Matrix, Arithmetic)
{
    float a0[] = {1, 2}, a1[] = {3, 4}, a2[] = {5, 6};
    float* a[] = {a0, a1, a2};
    CMatrix<float> m(3, 2, a);

    float v[] = {1, -1};
    CVector<float> vec;
    vec.Create(2, v);
    // Starts at length 7 to show that the product sets the output's length to the number of matrix
    // rows, 3.
    CVector<float> out(7);
    m.MultiplyVector(vec, out);           // hand-computed: -1 -1 -1
    ASSERT_EQ(out.GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[i], -1.0f);

    float w[] = {1, 0, 2};
    CVector<float> wv;
    wv.Create(3, w);
    CVector<float> tm;
    wv.MultiplyMatrix(m, tm);             // 1*(1,2) + 2*(5,6) = (11, 14)
    ASSERT_EQ(tm.GetSize(), 2);
    EXPECT_EQ(tm[0], 11.0f);
    EXPECT_EQ(tm[1], 14.0f);

    CMatrix<float> outer;
    // Element [i][j] is wv[i] * vec[j], giving rows (1,-1), (0,0), (2,-2).
    wv.OuterProduct(vec, outer);
    ASSERT_EQ(outer.GetNumRows(), 3);
    ASSERT_EQ(outer.GetNumCols(), 2);
    EXPECT_EQ(outer[2][1], -2.0f);
    EXPECT_EQ(outer[1][0], 0.0f);

    m.Subtract(outer);                    // rows: (0,3) (3,4) (3,8)
    EXPECT_EQ(m[0][0], 0.0f);
    EXPECT_EQ(m[0][1], 3.0f);
    EXPECT_EQ(m[2][1], 8.0f);

    CMatrix<float> empty;
    CVector<float> none(4);
    // No rows means an empty result, even though vec has 2 elements and the output started with 4.
    empty.MultiplyVector(vec, none);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST(Matrix, VectorNormAndResize)
{
    CVector<float> empty(0);
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.Norm(), 0.0);
    float v[] = {3, 4};
    CVector<float> x;
    x.Create(2, v);
    EXPECT_DOUBLE_EQ(x.Norm(), 5.0);
    x.Resize(2);
    EXPECT_EQ(x[1], 4.0f);
    // Only the new length is checked here, not what the elements hold after a change of size.
    x.Resize(5);
    EXPECT_EQ(x.GetSize(), 5);
    x.Free();
    EXPECT_EQ(x.GetSize(), 0);
}

TEST(Matrix, CentreAndStandardiseColumns)
{
    float r0[] = {1, 5, 2}, r1[] = {2, 5, 4}, r2[] = {3, 5, 9};
    float* src[] = {r0, r1, r2};
    CMatrix<float> c(3, 3, src);
    // Column 0 has mean 2, so its first element becomes 1 - 2 = -1.
    c.CentreColumns();
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(c[0][j] + c[1][j] + c[2][j], 0.0f, 1e-5f) << "column " << j;
    EXPECT_EQ(c[0][0], -1.0f);

    // The constructor copies its rows, so centring c left src unchanged for reuse.
    CMatrix<float> s(3, 3, src);
    s.StandardiseColumns();
    // Column 0: mean 2, sd 1 (divisor n - 1) -> -1 0 1; column 1 constant -> 0.
    EXPECT_FLOAT_EQ(s[0][0], -1.0f);
    EXPECT_FLOAT_EQ(s[2][0], 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s[i][1], 0.0f);
    // Column 2: mean 5, sd sqrt((9 + 1 + 16) / 2) = sqrt(13).
    EXPECT_FLOAT_EQ(s[2][2], static_cast<float>(4.0 / std::sqrt(13.0)));

    float one[] = {7, 8};
    float* single[] = {one};
    CMatrix<float> row(1, 2, single);
    // With one row the divisor n - 1 is 0; the expected result is zeros, not NaN.
    row.StandardiseColumns();
    EXPECT_EQ(row[0][0], 0.0f);
    EXPECT_EQ(row[0][1], 0.0f);
}

} // namespace
