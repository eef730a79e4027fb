// Gaussian-mixture clustering: fixed-K fits against scikit-learn, the automatic choice of the cluster
// count, the start counts, the order of the clusters, the statistics text, cancelling, and the d x d
// routines under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/GaussMixtureModel.h"
#include "platform/Host.h"

using namespace numerics;   // the library under test

namespace {

// Clustered rows from a 32-bit linear congruential generator (1664525, 1013904223) and Box-Muller,
// written the same way in the Python that computed the reference values: row i belongs to group
// i mod groups, parameter j is centre + sd * z.
CDoubleMatrix LcgClusters(int perGroup, const std::vector<std::vector<double>>& centres,
                          const std::vector<std::vector<double>>& sds, std::uint32_t seed)
{
    std::uint32_t s = seed;
    auto u = [&s] {
        s = s * 1664525u + 1013904223u;
        return (double(s) + 0.5) / 4294967296.0;
    };
    const auto groups = std::uint32_t(centres.size());
    const auto d = std::uint32_t(centres[0].size());
    CDoubleMatrix m(std::uint32_t(perGroup) * groups, d);
    for (std::uint32_t i = 0; i < m.GetNumRows(); ++i)
        for (std::uint32_t j = 0; j < d; ++j) {
            const double u1 = u(), u2 = u();
            const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
            m[i][j] = centres[i % groups][j] + sds[i % groups][j] * z;
        }
    return m;
}

// 3 groups of 61 rows around (0, 0), (10, 0) and (0, 10), with s.d. 0.5, 1 and 2 in parameter 0.
CDoubleMatrix ThreeClusters()
{
    return LcgClusters(61, {{0, 0}, {10, 0}, {0, 10}}, {{0.5, 0.5}, {1.0, 1.0}, {2.0, 1.5}}, 12345);
}

}   // namespace

TEST(GaussMixture, FixedThreeClassFitMatchesSklearn)
{
    // sklearn.mixture.GaussianMixture(3, covariance_type='full', reg_covar=rmin, tol=1e-13,
    // weights_init=[1/3]*3, means_init=X[[0, 91, 182]], precisions_init=[inv(S + rmin I)]*3) on the
    // same 183 rows (scikit-learn 1.2.1): score(X) * N and means_.
    const double kLogLik = -665.5265461449751;
    const double kMeans[3][2] = {
        {5.45807202e-03, 8.53115001e-02}, {1.00289762e+01, -4.84881288e-02}, {-4.14478145e-01, 9.71877791e+00}};
    const double kCov00[3] = {0.23546970927752556, 0.9862311604178208, 2.8493019597973395};
    const double kRMin = 0.00023325811601634857;

    CGaussMixtureModel::cMixture mix;
    mix.SetData(ThreeClusters());
    EXPECT_NEAR(mix.MinVariance(), kRMin, 1e-15);
    mix.SetNumClasses(3);
    mix.Seed(mix.MinVariance());
    mix.Refine(mix.MinVariance());
    EXPECT_NEAR(mix.GetLogLikelihood(), kLogLik, 1e-6);
    for (int k = 0; k < 3; ++k) {
        const auto& c = mix.GetClass(k);
        EXPECT_NEAR(c.m_Mean[0], kMeans[k][0], 1e-7) << k;
        EXPECT_NEAR(c.m_Mean[1], kMeans[k][1], 1e-7) << k;
        EXPECT_NEAR(c.m_R.At(0, 0), kCov00[k], 1e-9) << k;
        EXPECT_NEAR(c.m_Pi, 1.0 / 3.0, 1e-9) << k;
    }
}

TEST(GaussMixture, AutomaticChoiceFindsThreeClustersOrderedByVariance)
{
    CGaussMixtureModel model(ThreeClusters(), true);
    const auto [k, labels] = model.Run(0);
    ASSERT_EQ(k, 3);
    ASSERT_EQ(labels.size(), 183u);
    // Group g has the g-th smallest spread in parameter 0, so after sorting its label is g.
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i], int(i % 3)) << "row " << i;
    ASSERT_EQ(model.m_Stats.size(), 3u);
    EXPECT_LT(model.m_Stats[0].m_Covar.At(0, 0), model.m_Stats[1].m_Covar.At(0, 0));
    EXPECT_LT(model.m_Stats[1].m_Covar.At(0, 0), model.m_Stats[2].m_Covar.At(0, 0));
    EXPECT_NEAR(model.m_Stats[1].m_Mean[0], 10.0289762, 1e-4);   // the sklearn fit's mean above
    EXPECT_NEAR(model.m_Stats[2].m_Prop, 1.0 / 3.0, 1e-6);
}

TEST(GaussMixture, StartCountAndTargets)
{
    // d = 2: P = 6 and M = (2N + 1) / 6 - 1; the start is min(20, M / 2). A target above the start
    // returns the start.
    struct Case {
        int perGroup, target, expected;
    } cases[] = {{4, 99, 0}, {9, 99, 2}, {100, 99, 20}, {61, 3, 3}, {100, 25, 20}};
    for (const Case& c : cases) {
        CGaussMixtureModel model(LcgClusters(c.perGroup, {{0, 0}, {10, 0}}, {{1, 1}, {1, 1}}, 7), true);
        const auto [k, labels] = model.Run(c.target);
        EXPECT_EQ(k, c.expected) << c.perGroup * 2 << " rows, target " << c.target;
        EXPECT_EQ(labels.size(), k ? std::size_t(c.perGroup * 2) : 0u);
    }
    CGaussMixtureModel::cMixture mix;
    for (int d = 1; d <= 3; ++d) {
        mix.SetData(CDoubleMatrix(10, std::uint32_t(d)));
        EXPECT_EQ(mix.ParamsPerClass(), d == 1 ? 3 : d == 2 ? 6 : 10) << d;
    }
}

TEST(GaussMixture, OneBlobGivesOneCluster)
{
    CGaussMixtureModel model(LcgClusters(200, {{3, -1}}, {{1, 2}}, 99), true);
    const auto [k, labels] = model.Run(0);
    ASSERT_EQ(k, 1);
    EXPECT_EQ(labels.max(), 0);
    EXPECT_NEAR(model.m_Stats[0].m_Prop, 1.0, 1e-12);
}

TEST(GaussMixture, StatisticsText)
{
    CGaussMixtureModel model(LcgClusters(100, {{0}, {20}}, {{1}, {3}}, 5), true);
    ASSERT_EQ(model.Run(2).first, 2);
    const std::string text = model.FormatStats1D();
    const auto& s = model.m_Stats[1];
    EXPECT_NE(text.find(StrFormat("sub class 2\r\n\tprop:\t%lf\r\n\tmean\t%lf\t\r\n\ts.d.\t%lf\t\r\n", s.m_Prop,
                                  s.m_Mean[0], std::sqrt(s.m_Covar.At(0, 0)))),
              std::string::npos)
        << text;
    EXPECT_NEAR(std::sqrt(s.m_Covar.At(0, 0)), 3.0, 0.6);

    CGaussMixtureModel two(ThreeClusters(), true);
    ASSERT_EQ(two.Run(3).first, 3);
    const std::string text2 = two.FormatStats();
    EXPECT_EQ(text2.rfind("sub class 1\r\n\tprop:\t", 0), 0u) << text2;
    EXPECT_NE(text2.find("\r\n\tcovar\r\n\t"), std::string::npos);
    EXPECT_NE(text2.find(StrFormat("\tmeans\t%lf\t%lf\t\r\n", two.m_Stats[2].m_Mean[0], two.m_Stats[2].m_Mean[1])),
              std::string::npos);
}

TEST(GaussMixture, CancelThrows)
{
    struct CancelAtOnce : IProgress {
        void SetText(const std::string&) override {}
        void SetRange(std::int64_t, std::int64_t) override {}
        void SetPos(std::int64_t) override {}
        bool Cancelled() override { return true; }
    } progress;
    CGaussMixtureModel model(ThreeClusters(), true);
    try {
        model.Run(0, &progress);
        FAIL() << "no exception";
    } catch (const CClusterCancelled& e) {
        EXPECT_STREQ(e.what(), "Cancelled");
    }
}

TEST(GaussMixture, SmallMatrixRoutines)
{
    // [[4, 2, 0], [2, 5, 1], [0, 1, 3]]: determinant 44 (numpy.linalg.det), eigenvalues
    // 2, 5 - sqrt(3), 5 + sqrt(3) (numpy.linalg.eigvalsh), inverse (numpy.linalg.inv).
    CDoubleMatrix a(3, 3);
    const double v[3][3] = {{4, 2, 0}, {2, 5, 1}, {0, 1, 3}};
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) a[i][j] = v[i][j];
    const double kInv[3][3] = {
        {14.0 / 44, -6.0 / 44, 2.0 / 44}, {-6.0 / 44, 12.0 / 44, -4.0 / 44}, {2.0 / 44, -4.0 / 44, 16.0 / 44}};
    CDoubleMatrix lu = a;
    std::vector<int> perm;
    double det = 0;
    ASSERT_TRUE(LUDecompose(lu, perm, det));
    EXPECT_NEAR(det, 44.0, 1e-12);
    EXPECT_EQ(a.At(0, 0), 4.0);   // the copy was detached, not the original
    std::valarray<double> b = {1.0, 0.0, 0.0};
    LUBackSubstitute(lu, perm, b);
    CDoubleMatrix inv = a;
    ASSERT_TRUE(InvertGaussJordan(inv));
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(b[i], kInv[i][0], 1e-14) << i;
        for (std::uint32_t j = 0; j < 3; ++j) EXPECT_NEAR(inv.At(i, j), kInv[i][j], 1e-14) << i << "," << j;
    }
    std::valarray<double> ev;
    ASSERT_TRUE(SymmetricEigenvalues(a, ev));
    std::sort(std::begin(ev), std::end(ev));
    EXPECT_NEAR(ev[0], 2.0, 1e-12);
    EXPECT_NEAR(ev[1], 5.0 - std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(ev[2], 5.0 + std::sqrt(3.0), 1e-12);

    // A zero pivot before the last fails; the last one only makes the determinant 0.
    CDoubleMatrix zeroColumn(2, 2);
    zeroColumn[1][1] = 2.0;
    EXPECT_FALSE(LUDecompose(zeroColumn, perm, det));
    EXPECT_EQ(det, 0.0);
    CDoubleMatrix ones(2, 2, 1.0);
    CDoubleMatrix onesLu = ones;
    EXPECT_TRUE(LUDecompose(onesLu, perm, det));
    EXPECT_EQ(det, 0.0);
    EXPECT_FALSE(InvertGaussJordan(ones));
}

// The same data in any unit: the clusters, labels and (scaled) statistics at scales 1, 1e-3 and
// 1e-6 (and beyond) equal those at scale 1. Before, every pivot below an absolute 2.2e-12 counted as
// 0, which merged two clear clusters into one at 1e-6.
TEST(GaussMixture, SameClustersAtEveryScale)
{
    struct Data {
        const char* name;
        CDoubleMatrix rows;
        int clusters;
    } sets[] = {{"two groups of 100", LcgClusters(100, {{0, 0}, {10, 0}}, {{1, 1}, {1, 1}}, 7), 2},
                {"three groups of 61", ThreeClusters(), 3}};
    for (const Data& set : sets) {
        CGaussMixtureModel unit(set.rows, true);
        const auto [k1, labels1] = unit.Run(0);
        ASSERT_EQ(k1, set.clusters) << set.name;
        for (double scale : {1e-3, 1e-6, 1e-9, 1e-12, 1e3}) {
            CDoubleMatrix scaled(set.rows.GetNumRows(), set.rows.GetNumCols());
            for (std::uint32_t i = 0; i < scaled.GetNumRows(); ++i)
                for (std::uint32_t j = 0; j < scaled.GetNumCols(); ++j) scaled[i][j] = set.rows.At(i, j) * scale;
            CGaussMixtureModel model(scaled, true);
            const auto [k, labels] = model.Run(0);
            ASSERT_EQ(k, k1) << set.name << " at " << scale;
            ASSERT_EQ(labels.size(), labels1.size());
            int differ = 0;
            for (std::size_t i = 0; i < labels.size(); ++i) differ += labels[i] != labels1[i];
            EXPECT_EQ(differ, 0) << set.name << " at " << scale;
            for (int c = 0; c < k; ++c) {
                EXPECT_NEAR(model.m_Stats[std::size_t(c)].m_Prop, unit.m_Stats[std::size_t(c)].m_Prop, 1e-9);
                EXPECT_NEAR(model.m_Stats[std::size_t(c)].m_Mean[0] / scale, unit.m_Stats[std::size_t(c)].m_Mean[0],
                            1e-8 * (1 + std::fabs(unit.m_Stats[std::size_t(c)].m_Mean[0])));
                EXPECT_NEAR(model.m_Stats[std::size_t(c)].m_Covar.At(0, 0) / (scale * scale),
                            unit.m_Stats[std::size_t(c)].m_Covar.At(0, 0),
                            1e-8 * unit.m_Stats[std::size_t(c)].m_Covar.At(0, 0));
            }
            // A fixed count too.
            CGaussMixtureModel fixed(scaled, true);
            EXPECT_EQ(fixed.Run(set.clusters).first, set.clusters) << set.name << " at " << scale;
        }
    }
}

// The d x d routines at any scale: the same factors, inverse (over the scale) and eigenvalues (times
// the scale) at 1e-15 as at 1; a singular matrix is singular at every scale; a determinant below the
// smallest double keeps its logarithm.
TEST(GaussMixture, SmallMatrixRoutinesAtEveryScale)
{
    const double v[3][3] = {{4, 2, 0}, {2, 5, 1}, {0, 1, 3}};
    for (double scale : {1.0, 1e-6, 1e-15, 1e12}) {
        CDoubleMatrix a(3, 3), singular(3, 3);
        for (std::uint32_t i = 0; i < 3; ++i)
            for (std::uint32_t j = 0; j < 3; ++j) {
                a[i][j] = v[i][j] * scale;
                singular[i][j] = double(i + 1) * double(j + 1) * scale;   // rank 1
            }
        CDoubleMatrix lu = a;
        std::vector<int> perm;
        double det = 0, logDet = 0;
        int sign = 0;
        ASSERT_TRUE(LUDecompose(lu, perm, det, &logDet, &sign)) << scale;
        EXPECT_NEAR(logDet, std::log(44.0) + 3 * std::log(scale), 1e-12) << scale;
        EXPECT_EQ(sign, 1);
        CDoubleMatrix inv = a;
        ASSERT_TRUE(InvertGaussJordan(inv)) << scale;
        EXPECT_NEAR(inv.At(1, 1) * scale, 12.0 / 44, 1e-14) << scale;
        std::valarray<double> ev;
        ASSERT_TRUE(SymmetricEigenvalues(a, ev));
        std::sort(std::begin(ev), std::end(ev));
        EXPECT_NEAR(ev[0] / scale, 2.0, 1e-12) << scale;
        CDoubleMatrix singularLu = singular;
        EXPECT_FALSE(LUDecompose(singularLu, perm, det)) << scale;
        CDoubleMatrix singularInv = singular;
        EXPECT_FALSE(InvertGaussJordan(singularInv)) << scale;
        ASSERT_TRUE(SymmetricEigenvalues(singular, ev));
        std::sort(std::begin(ev), std::end(ev));
        EXPECT_EQ(ev[0], 0.0) << scale;
        EXPECT_EQ(ev[1], 0.0) << scale;
        EXPECT_NEAR(ev[2] / scale, 14.0, 1e-12) << scale;
    }
    // 40 parameters of variance 1e-10: the determinant 1e-400 underflows, its logarithm does not.
    CDoubleMatrix many(40, 40);
    for (std::uint32_t i = 0; i < 40; ++i) many[i][i] = 1e-10;
    std::vector<int> perm;
    double det = 0, logDet = 0;
    int sign = 0;
    ASSERT_TRUE(LUDecompose(many, perm, det, &logDet, &sign));
    EXPECT_NEAR(logDet, 40 * std::log(1e-10), 1e-9);
    EXPECT_EQ(sign, 1);
}
