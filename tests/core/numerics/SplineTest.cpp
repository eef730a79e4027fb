// Splines and curve interpolation: the reference values, and each interpolator against an
// independent brute-force construction on random points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "numerics/CatmullRomSpline.h"
#include "numerics/CubicSpline.h"
#include "numerics/CurveInterpolation.h"

using namespace numerics;   // the library under test

namespace {

// A running sum of steps of at least 0.2 keeps x strictly increasing, so no segment has zero width
// for the divisions by x[i + 1] - x[i].
std::vector<double> RandomIncreasing(std::mt19937& rng, size_t n)
{
    std::uniform_real_distribution<double> step(0.2, 2.0);
    std::vector<double> x(n);
    double v = -3.0;
    for (auto& e : x)
        e = v += step(rng);
    return x;
}

std::vector<double> RandomValues(std::mt19937& rng, size_t n)
{
    std::uniform_real_distribution<double> d(-5.0, 5.0);
    std::vector<double> y(n);
    for (auto& e : y)
        e = d(rng);
    return y;
}

// Natural cubic spline by brute force: 4(n-1) unknown coefficients (a, b, c, d per segment, in
// powers of v - x[i]) from interpolation, C1 and C2 continuity and zero end curvature, solved by
// dense Gaussian elimination with partial pivoting.
struct BruteSpline {
    // coef holds four numbers per segment: a, b, c and d of segment i sit at 4 * i to 4 * i + 3.
    std::vector<double> x, coef;
    BruteSpline(const std::vector<double>& xs, const std::vector<double>& ys) : x(xs)
    {
        // Equations match unknowns: 2s from interpolation, 2(s - 1) from continuity and 2 from the
        // ends make 4s. Four points give 6 + 4 + 2 = 12. Column m holds the right-hand sides.
        const size_t s = x.size() - 1, m = 4 * s;
        std::vector<std::vector<double>> A(m, std::vector<double>(m + 1, 0.0));
        size_t row = 0;
        for (size_t i = 0; i < s; ++i) {
            const double h = x[i + 1] - x[i];
            // row advances only in the last assignment of each equation; the comma operator
            // guarantees that the earlier ones still write to the same row.
            A[row][4 * i] = 1, A[row++][m] = ys[i];                          // starts at y[i]
            A[row][4 * i] = 1, A[row][4 * i + 1] = h, A[row][4 * i + 2] = h * h;
            A[row][4 * i + 3] = h * h * h, A[row++][m] = ys[i + 1];          // ends at y[i + 1]
            if (i + 1 < s) {
                // The slope b + 2ch + 3dh² at the segment's end minus the next segment's b must be
                // 0, so column m keeps its initial zero. The curvature row works the same way.
                A[row][4 * i + 1] = 1, A[row][4 * i + 2] = 2 * h, A[row][4 * i + 3] = 3 * h * h;
                A[row++][4 * (i + 1) + 1] = -1;                              // equal slopes
                A[row][4 * i + 2] = 2, A[row][4 * i + 3] = 6 * h;
                A[row++][4 * (i + 1) + 2] = -2;                              // equal curvature
            }
        }
        A[row++][2] = 2;                                                     // natural start
        const double hl = x[s] - x[s - 1];
        A[row][4 * (s - 1) + 2] = 2, A[row++][4 * (s - 1) + 3] = 6 * hl;     // natural end
        // Each pass clears column c above and below the pivot, which leaves a diagonal matrix and
        // needs no back substitution. The pivot is sought from row c down, so rows already used
        // are not moved.
        for (size_t c = 0; c < m; ++c) {
            size_t p = c;
            for (size_t r = c + 1; r < m; ++r)
                if (std::abs(A[r][c]) > std::abs(A[p][c]))
                    p = r;
            std::swap(A[c], A[p]);
            for (size_t r = 0; r < m; ++r)
                if (r != c) {
                    const double f = A[r][c] / A[c][c];
                    // Columns left of c are already eliminated in the pivot row. The loop includes
                    // k == m so that the right-hand side undergoes the same row operations.
                    for (size_t k = c; k <= m; ++k)
                        A[r][k] -= f * A[c][k];
                }
        }
        coef.resize(m);
        for (size_t c = 0; c < m; ++c)
            coef[c] = A[c][m] / A[c][c];
    }
    double operator()(double v) const
    {
        size_t i = 0;
        // The bound stops at the last segment, so x.back() is evaluated there and x[i + 1] stays
        // in range. With four points i reaches at most 2. An interior knot belongs to the segment
        // on its right.
        while (i + 2 < x.size() && v >= x[i + 1])
            ++i;
        const double h = v - x[i];
        return coef[4 * i] + coef[4 * i + 1] * h + coef[4 * i + 2] * h * h + coef[4 * i + 3] * h * h * h;
    }
};

// Catmull-Rom by its Hermite form: tangents (p[i+1] - p[i-1]) / 2 per unit of t, repeating the end
// points as their own neighbours.
double BruteCatmullRom(const std::vector<double>& x, const std::vector<double>& y, double v)
{
    // The search has no upper bound, so v must lie in x.front() <= v < x.back(). The caller draws
    // v from a uniform distribution over exactly that half-open range.
    size_t i = 0;
    while (x[i + 1] <= v)
        ++i;
    const size_t n = y.size();
    const double p0 = y[i == 0 ? 0 : i - 1], p1 = y[i], p2 = y[i + 1], p3 = y[std::min(i + 2, n - 1)];
    // The tangents are not divided by the knot spacing: uneven x affects only how v maps to t. In
    // the first segment p0 equals p1, so m1 is half the segment's rise.
    const double m1 = (p2 - p0) / 2, m2 = (p3 - p1) / 2;
    const double t = (v - x[i]) / (x[i + 1] - x[i]), t2 = t * t, t3 = t2 * t;
    // The four weights are 1, 0, 0, 0 at t = 0 and 0, 0, 1, 0 at t = 1, so the curve meets p1 and
    // p2. At t = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
    return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
}

// One Bezier segment by de Casteljau's construction.
Point2D DeCasteljau(Point2D a, Point2D b, Point2D c, Point2D d, double t)
{
    // Three rounds of interpolation at the same t reduce four points to one. At t = 0.5 the result
    // is (a + 3b + 3c + d) / 8.
    auto lerp = [t](Point2D p, Point2D q) { return Point2D{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; };
    const Point2D ab = lerp(a, b), bc = lerp(b, c), cd = lerp(c, d);
    const Point2D abc = lerp(ab, bc), bcd = lerp(bc, cd);
    return lerp(abc, bcd);
}

}  // namespace

TEST(CubicSpline, ThreePointReferenceValues)
{
    CubicSpline s;
    // With zero end curvature the first segment is 1.5v - 0.5v³, which gives 0.75 - 0.0625 =
    // 0.6875 at 0.5. The second segment mirrors it.
    s.SetPoints({0, 1, 2}, {0, 1, 0});
    EXPECT_DOUBLE_EQ(s.Evaluate(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(s.Evaluate(1.0), 1.0);
    EXPECT_DOUBLE_EQ(s.Evaluate(1.5), 0.6875);
    // Beyond the last point a straight line with the end slope -1.5; before the first, slope 1.5.
    EXPECT_DOUBLE_EQ(s.Evaluate(3.0), -1.5);
    EXPECT_DOUBLE_EQ(s.Evaluate(-1.0), -1.5);
}

TEST(CubicSpline, TwoPointsAreAStraightLine)
{
    CubicSpline s;
    s.SetPoints({1, 3}, {2, 6});
    for (double v : {-1.0, 1.0, 2.0, 3.0, 5.0})
        EXPECT_DOUBLE_EQ(s.Evaluate(v), 2.0 * v);
}

TEST(CubicSpline, Errors)
{
    CubicSpline s;
    // The message is checked as well as the type, hence the try block. FAIL() returns from the
    // test if the call does not throw.
    try {
        s.Evaluate(1.0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CubicSpline: No data set.");
    }
    for (auto [x, y] : {std::pair{std::vector<double>{1}, std::vector<double>{1}},
                        std::pair{std::vector<double>{1, 2, 3}, std::vector<double>{1, 2}}}) {
        try {
            s.SetPoints(x, y);
            FAIL();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "CubicSpline: x and y must have the same size and at least two points.");
        }
    }
}

TEST(CubicSpline, MatchesBruteForceOnRandomPoints)
{
    std::mt19937 rng(11);
    for (size_t n : {3u, 4u, 7u, 20u}) {
        // The declarators are evaluated left to right, so x takes its draws from rng before y
        // does.
        const auto x = RandomIncreasing(rng, n), y = RandomValues(rng, n);
        CubicSpline s;
        s.SetPoints(x, y);
        const BruteSpline ref(x, y);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(s.Evaluate(x[i]), y[i]) << "knot " << i;   // knots exactly
        // Sampling stays between the end knots because the two splines differ outside them:
        // BruteSpline continues its end cubics, while CubicSpline continues in straight lines.
        std::uniform_real_distribution<double> at(x.front(), x.back());
        for (int k = 0; k < 200; ++k) {
            const double v = at(rng);
            EXPECT_NEAR(s.Evaluate(v), ref(v), 1e-9) << "n " << n << " v " << v;
        }
    }
}

TEST(CatmullRomSpline, ReferenceValuesAndErrors)
{
    CatmullRomSpline s;
    try {
        s.Evaluate(0.0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CatmullRomSpline: Not enough points set.");
    }
    try {
        s.SetPoints({0, 1, 2}, {0, 1, 2});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CatmullRomSpline: x and y must have the same size and at least four points.");
    }
    s.SetPoints({0, 1, 2, 3}, {0, 1, 2, 3});
    EXPECT_DOUBLE_EQ(s.Evaluate(1.5), 1.5);
    // Setting points again must replace the first set. The end segments have slopes -4 and -2, so
    // the lines give 5 + 4 = 9 at -1 and 2 - 2 = 0 at 4.
    s.SetPoints({0, 1, 2, 3}, {5, 1, 4, 2});
    EXPECT_DOUBLE_EQ(s.Evaluate(0.0), 5.0);
    EXPECT_DOUBLE_EQ(s.Evaluate(-1.0), 9.0);   // line through the first two points
    EXPECT_DOUBLE_EQ(s.Evaluate(4.0), 0.0);    // line through the last two points
}

TEST(CatmullRomSpline, MatchesHermiteFormOnRandomPoints)
{
    std::mt19937 rng(12);
    for (size_t n : {4u, 5u, 12u}) {
        const auto x = RandomIncreasing(rng, n), y = RandomValues(rng, n);
        CatmullRomSpline s;
        s.SetPoints(x, y);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(s.Evaluate(x[i]), y[i], 1e-12);
        std::uniform_real_distribution<double> at(x.front(), x.back());
        for (int k = 0; k < 200; ++k) {
            const double v = at(rng);
            EXPECT_NEAR(s.Evaluate(v), BruteCatmullRom(x, y, v), 1e-10) << v;
        }
    }
}

TEST(LinearInterpolate, ReferenceValuesAndDegenerateInput)
{
    const std::vector<double> x{1, 2}, y{10, 20};
    // Both points lie on y = 10v, so 3 and 0 check extrapolation on either side, and 1 and 2 check
    // the knots.
    struct Case { double v, expected; } cases[] = {{1.5, 15}, {3, 30}, {0, 0}, {1, 10}, {2, 20}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LinearInterpolate(x, y, c.v), c.expected) << c.v;
    EXPECT_EQ(LinearInterpolate({}, {}, 1.0), 0.0);
    EXPECT_EQ(LinearInterpolate({1.0}, {7.0}, 5.0), 7.0);   // one point: no line, no overrun
}

TEST(LinearInterpolate, MatchesSegmentSearchOnRandomPoints)
{
    std::mt19937 rng(13);
    const auto x = RandomIncreasing(rng, 15), y = RandomValues(rng, 15);
    // The range reaches 2 beyond each end so that extrapolation is compared too.
    std::uniform_real_distribution<double> at(x.front() - 2, x.back() + 2);
    for (int k = 0; k < 300; ++k) {
        const double v = at(rng);
        size_t i = 0;   // segment whose line applies, the end segments extended
        while (i + 2 < x.size() && v > x[i + 1])
            ++i;
        const double ref = y[i] + (y[i + 1] - y[i]) * (v - x[i]) / (x[i + 1] - x[i]);
        EXPECT_NEAR(LinearInterpolate(x, y, v), ref, 1e-12);
    }
}

TEST(SmoothCurve, FewPointsAndLines)
{
    // Three points are too few, and the result is 0 rather than the 0.5 their line would give. The
    // next call has enough x values but one y too few.
    EXPECT_EQ(SmoothCurveValue({0, 1, 2}, {0, 1, 2}, 0.5), 0.0);
    EXPECT_EQ(SmoothCurveValue({0, 1, 2, 3}, {0, 1, 2}, 0.5), 0.0);
    // Points on a line give the line, inside and (with the end slopes) outside.
    const std::vector<double> x{0, 1, 2, 3, 4}, y{1, 3, 5, 7, 9};
    for (double v : {-1.0, 0.0, 0.3, 1.7, 2.5, 3.9, 4.0, 6.0})
        EXPECT_NEAR(SmoothCurveValue(x, y, v), 1 + 2 * v, 1e-6) << v;
    // The four indices name the previous point, the segment's two ends and the next point. The
    // first segment has no previous point, so index 0 is repeated; t = 0 and t = 1 must give y[0]
    // and y[1].
    EXPECT_NEAR(SmoothCurvePoint(x, y, 0, 0, 1, 2, 0.0).y, 1.0, 1e-15);
    EXPECT_NEAR(SmoothCurvePoint(x, y, 0, 0, 1, 2, 1.0).y, 3.0, 1e-15);
}

TEST(SmoothCurve, MatchesDeCasteljauOnRandomPoints)
{
    std::mt19937 rng(14);
    const size_t n = 9;
    const auto x = RandomIncreasing(rng, n), y = RandomValues(rng, n);
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(SmoothCurveValue(x, y, x[i]), y[i], 1e-6) << i;
    std::uniform_real_distribution<double> at(x.front(), x.back());
    for (int k = 0; k < 100; ++k) {
        const double v = at(rng);
        size_t i = 0;
        while (!(x[i] <= v && v <= x[i + 1]))
            ++i;
        const size_t i0 = i == 0 ? 0 : i - 1, i3 = std::min(i + 2, n - 1);
        // Control points from the construction's rules, built here independently.
        const Point2D p0{x[i0], y[i0]}, p1{x[i], y[i]}, p2{x[i + 1], y[i + 1]}, p3{x[i3], y[i3]};
        const double h = Point2D::Distance(p1, p2) / 2, d02 = Point2D::Distance(p0, p2),
                     d13 = Point2D::Distance(p1, p3);
        // These factors make each control arm exactly h long, half the chord. They remain when
        // both neighbour distances are at least 6h; if only one is, both arms take that side's
        // smaller factor. Otherwise the usual factor is 1/6, or 1/3 where an end point is its own
        // neighbour: for even spacing on a line, both put the control point a third of the way
        // along.
        double f1 = h / d02, f2 = h / d13;
        if (h > d02 / 6 && h > d13 / 6)
            f1 = i0 == i ? 1.0 / 3 : 1.0 / 6, f2 = i3 == i + 1 ? 1.0 / 3 : 1.0 / 6;
        else if (d02 / 6 >= h && d13 / 6 < h)
            f2 = f1;
        else if (d02 / 6 < h && d13 / 6 >= h)
            f1 = f2;
        const Point2D c1 = p1 + (p2 - p0) * f1, c2 = p2 + (p1 - p3) * f2;
        // The curve's x rises through the segment for these points: find t by dense scan + bisection.
        double lo = 0, hi = 1;
        // Halving 200 times goes well past double precision, so lo and hi end up equal or
        // adjacent. The conditional expression selects which bound is assigned.
        for (int s = 0; s < 200; ++s) {
            const double mid = (lo + hi) / 2;
            (DeCasteljau(p1, c1, c2, p2, mid).x < v ? lo : hi) = mid;
        }
        EXPECT_NEAR(SmoothCurveValue(x, y, v), DeCasteljau(p1, c1, c2, p2, lo).y, 1e-6) << v;
    }
}

TEST(QuinticResample, PassesKnotsAndKeepsLines)
{
    // At 0 and 1 the kernel returns the middle two of its four samples, here 1 and 7, so
    // neighbouring pieces join at the knots.
    EXPECT_FLOAT_EQ(QuinticKernel(0.0f, 4, 1, 7, 3), 1.0f);
    EXPECT_FLOAT_EQ(QuinticKernel(1.0f, 4, 1, 7, 3), 7.0f);
    // Only intervals with a sample on both sides are resampled: 1 to 2 and 2 to 3, four values
    // each. The output runs from 1.0 to 2.75 and excludes 3. Three samples contain no such
    // interval, hence the empty result below.
    const auto out = QuinticResample({0, 1, 2, 3, 4}, 4);
    ASSERT_EQ(out.size(), 8u);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 1.0f + 0.25f * i, 1e-6) << i;
    EXPECT_TRUE(QuinticResample({0, 1, 2}, 4).empty());
}

TEST(LineHelpers, Values)
{
    EXPECT_DOUBLE_EQ(LineYAtX(0, 1, 2, 5, 1), 3.0);
    EXPECT_DOUBLE_EQ(LineXAtY(0, 1, 2, 5, 3), 1.0);
    // The slope comes from the first two points, (6 - 2) / (3 - 1) = 2. A single point or unequal
    // sizes give 0.
    EXPECT_DOUBLE_EQ(InitialSlope({1, 3, 4}, {2, 6, 0}), 2.0);
    EXPECT_EQ(InitialSlope({1}, {2}), 0.0);
    EXPECT_EQ(InitialSlope({1, 2}, {2, 3, 4}), 0.0);
}
