// NIPALS principal components (shared-matrix and CMatrix forms) against the eigen-analysis, and
// the EM mixture estimator on grouped samples of known mixtures.
#include <gtest/gtest.h>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/exponential.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <cmath>
#include <deque>
#include <functional>
#include <random>
#include <vector>

#include "numerics/Allocators.h"
#include "numerics/Mixture.h"
#include "numerics/Nipals.h"
#include "numerics/PrincipalComponents.h"
#include "platform/UiRequests.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

namespace {

// Rows of 4 variables driven by two latent factors of clearly different size plus noise.
std::vector<std::vector<float>> LatentData(int rows, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<float> g;
    const float l1[4] = {3, 2, 1, 0.5f}, l2[4] = {-0.5f, 1, 0.5f, -1};
    std::vector<std::vector<float>> data(rows, std::vector<float>(4));
    for (auto& r : data) {
        const float f1 = 2.0f * g(gen), f2 = g(gen);
        for (int j = 0; j < 4; ++j) r[j] = 10.0f + l1[j] * f1 + l2[j] * f2 + 0.05f * g(gen);
    }
    return data;
}

// Scores of the first nComp components by the eigen-analysis, in double.
std::vector<std::vector<double>> EigenScores(const std::vector<std::vector<float>>& rows, int nComp)
{
    const int n = static_cast<int>(rows.size()), m = static_cast<int>(rows[0].size());
    double** d = double_matrix(1, n, 1, m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) d[i + 1][j + 1] = rows[i][j];
    std::vector<double> ev(m);
    std::vector<std::vector<double>> ld(m, std::vector<double>(nComp));
    std::vector<double*> ldp(m);
    for (int j = 0; j < m; ++j) ldp[j] = ld[j].data();
    FindPrincipalComponents(d, m, n, ev.data(), ldp.data(), false, nComp);
    std::vector<std::vector<double>> s(nComp, std::vector<double>(n));
    for (int c = 0; c < nComp; ++c)
        for (int i = 0; i < n; ++i) s[c][i] = d[i + 1][c + 1];
    release_double_matrix(d, 1, n, 1, m);
    return s;
}

// Largest |a - sign b| relative to max |b|, the sign chosen to fit.
double ScoreMismatch(const std::vector<float>& a, const std::vector<double>& b)
{
    double scale = 0, errPlus = 0, errMinus = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        scale = std::max(scale, std::fabs(b[i]));
        errPlus = std::max(errPlus, std::fabs(a[i] - b[i]));
        errMinus = std::max(errMinus, std::fabs(a[i] + b[i]));
    }
    return std::min(errPlus, errMinus) / scale;
}

// X = a u e1' + b v e2' + c w e3' with orthonormal centred row patterns u, v, w and orthonormal
// column directions e1, e2, e3 (none along an axis, so row 0 mixes all three): the eigenvalues are
// a^2, b^2, c^2 and the power iteration converges at the rate (b/a)^2 per pass for the first
// component and (c/b)^2 for the second.
std::vector<std::vector<float>> SlowData(double a, double b, double c)
{
    const double u[4] = {0.5, -0.5, 0.5, -0.5}, v[4] = {0.5, 0.5, -0.5, -0.5}, w[4] = {0.5, -0.5, -0.5, 0.5};
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0);
    const double e1[3] = {1 / r2, 1 / r2, 0}, e2[3] = {1 / r3, -1 / r3, 1 / r3}, e3[3] = {-1 / r6, 1 / r6, 2 / r6};
    std::vector<std::vector<float>> rows(4, std::vector<float>(3));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = static_cast<float>(a * u[i] * e1[j] + b * v[i] * e2[j] + c * w[i] * e3[j]);
    return rows;
}

CSharedFloatMatrix ToShared(const std::vector<std::vector<float>>& rows)
{
    CSharedFloatMatrix m(static_cast<std::uint32_t>(rows.size()), static_cast<std::uint32_t>(rows[0].size()));
    for (std::uint32_t i = 0; i < rows.size(); ++i) m.GetRowRef(i) = rows[i];
    return m;
}

void ToCMatrix(const std::vector<std::vector<float>>& rows, CMatrix<float>& m)
{
    m.Resize(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[0].size(); ++j) m[static_cast<int>(i)][static_cast<int>(j)] = rows[i][j];
}

}  // namespace

TEST(Nipals, SharedFormMatchesEigenAnalysis)
{
    const auto rows = LatentData(200, 1);
    const auto want = EigenScores(rows, 2);
    CScriptedHost host;
    CSharedFloatMatrix x = ToShared(rows);
    CSharedFloatMatrix keep = x;   // a copy of the handle must keep the original values
    const CSharedFloatMatrix s = NIPALS_PCA(x, 2);
    ASSERT_EQ(s.GetNumRows(), 200u);
    ASSERT_EQ(s.GetNumCols(), 2u);
    for (int c = 0; c < 2; ++c) {
        std::vector<float> col = s.Column(static_cast<std::uint32_t>(c));
        EXPECT_LT(ScoreMismatch(col, want[c]), 2e-3) << "component " << c;
    }
    EXPECT_EQ(keep.At(0, 0), rows[0][0]);
    // x was centred and deflated twice: what is left is the small third and fourth components.
    double left = 0;
    for (std::uint32_t i = 0; i < 200; ++i)
        for (std::uint32_t j = 0; j < 4; ++j) left = std::max(left, std::fabs(static_cast<double>(x.At(i, j))));
    EXPECT_LT(left, 0.5);
    EXPECT_TRUE(host.messages.empty());
    ASSERT_FALSE(host.traces.empty());
    EXPECT_EQ(host.traces[0], "in NIPALS_PCA, items (rows) = 200, dimensions (cols) = 4\n");
}

TEST(Nipals, MatrixFormMatchesEigenAnalysis)
{
    const auto rows = LatentData(150, 2);
    const auto want = EigenScores(rows, 2);
    CScriptedHost host;
    CMatrix<float> x, scores;
    ToCMatrix(rows, x);
    NIPALS_PCA_Tol(x, scores, 2, 1e-6);
    ASSERT_EQ(scores.GetNumRows(), 150);
    ASSERT_EQ(scores.GetNumCols(), 2);
    for (int c = 0; c < 2; ++c) {
        std::vector<float> col(150);
        for (int i = 0; i < 150; ++i) col[i] = scores[i][c];
        EXPECT_LT(ScoreMismatch(col, want[c]), 1e-3) << "component " << c;
    }
    ASSERT_EQ(host.traces.size(), 3u);
    EXPECT_EQ(host.traces[1].rfind("did ", 0), 0u);
    EXPECT_NE(host.traces[1].find(" iterations for PC 0\n"), std::string::npos);
}

TEST(Nipals, ZeroFirstRowGivesNotANumber)
{
    // Row 0 all zeros after centring: p is 0, its normalisation gives NaN and the rest follows.
    const std::vector<std::vector<float>> rows = {{2, 3}, {1, 5}, {3, 1}};   // column means (2, 3)
    CSharedFloatMatrix x = ToShared(rows);
    const CSharedFloatMatrix s = NIPALS_PCA(x, 2);
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t c = 0; c < 2; ++c) EXPECT_TRUE(std::isnan(s.At(i, c)));

    CMatrix<float> m, sc;
    ToCMatrix(rows, m);
    NIPALS_PCA_Tol(m, sc, 2, 1e-3);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c) EXPECT_TRUE(std::isnan(sc[i][c]));
}

TEST(Nipals, SlowConvergenceAsksTheUser)
{
    // The first component converges at once (ratio 0.25), the second needs thousands of passes
    // (ratio 0.998).
    const auto rows = SlowData(2000, 1000, 999);
    // The question goes through AskUser: the answers come from a queue, the questions are counted.
    std::deque<bool> answers;
    std::vector<int> asked;   // the component of each question
    CUiRequestScope scope;
    scope.Handle<cNipalsContinueQuestion>([&](cNipalsContinueQuestion& q) {
        asked.push_back(q.m_Component);
        const bool yes = answers.empty() || answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    });
    EXPECT_STREQ(cNipalsContinueQuestion::kText, "Done 500 iterations without convergence in PCA. Continue?");
    {
        CScriptedHost host;
        answers = {true, true, false};
        CSharedFloatMatrix x = ToShared(rows);
        const CSharedFloatMatrix s = NIPALS_PCA(x, 2);
        EXPECT_EQ(asked, (std::vector<int>{1, 1, 1}));   // asked after passes 501, 502 and 503
        EXPECT_TRUE(host.messages.empty());
        // No: the whole result is zeros, the finished first component included.
        EXPECT_EQ(s.GetNumRows(), 4u);
        for (std::uint32_t i = 0; i < 4; ++i)
            for (std::uint32_t c = 0; c < 2; ++c) EXPECT_EQ(s.At(i, c), 0.0f);
    }
    {
        // The CMatrix form's tolerance is relative to the scores: 1e-6 asks for more than 500 passes.
        asked.clear();
        answers = {false};
        CMatrix<float> x, scores;
        ToCMatrix(rows, x);
        NIPALS_PCA_Tol(x, scores, 2, 1e-6);
        EXPECT_EQ(asked, (std::vector<int>{1}));
        // No: the first component's scores stay, the second column is not written (new storage
        // holds zeros).
        double first = 0;
        for (int i = 0; i < 4; ++i) {
            first = std::max(first, std::fabs(static_cast<double>(scores[i][0])));
            EXPECT_EQ(scores[i][1], 0.0f);
        }
        EXPECT_GT(first, 1000.0);
    }
}

namespace {

struct CGroupedSample {
    std::vector<float> x{0.0f};   // one-based
    std::vector<int> freq{0};
    int total = 0;
    int Classes() const { return static_cast<int>(x.size()) - 1; }
    void Add(double value, double expected)
    {
        x.push_back(static_cast<float>(value));
        freq.push_back(static_cast<int>(std::lround(expected)));
        total += freq.back();
    }
};

int Fit(int kind, const CGroupedSample& g, std::vector<float>& p, std::vector<float>& mean, std::vector<float>& sd,
        float tol = 1e-6f)
{
    const int nComp = static_cast<int>(p.size()) - 1;
    return mixture(kind, nComp, g.Classes(), 0, g.x.data(), g.freq.data(), p.data(), mean.data(), sd.data(), tol,
                   g.total, 0, 0);
}

}  // namespace

TEST(Mixture, TwoGaussians)
{
    // Expected class counts of 100,000 draws from 0.3 N(-2, 1) + 0.7 N(3, 1.5), classes of width
    // 0.25 from -7 to 10 (midpoints as class values).
    const boost::math::normal_distribution<double> a(-2, 1), b(3, 1.5);
    CGroupedSample g;
    for (double lo = -7; lo < 10; lo += 0.25) {
        const double e = 100000 * (0.3 * (cdf(a, lo + 0.25) - cdf(a, lo)) + 0.7 * (cdf(b, lo + 0.25) - cdf(b, lo)));
        g.Add(lo + 0.125, e);
    }
    std::vector<float> p = {0, 0.5f, 0.5f}, mean = {0, -1, 1}, sd = {0, 2, 2};
    ASSERT_EQ(Fit(MIXTURE_NORMAL, g, p, mean, sd), 0);
    EXPECT_NEAR(p[1], 0.3, 0.003);
    EXPECT_NEAR(p[2], 0.7, 0.003);
    EXPECT_NEAR(mean[1], -2, 0.01);
    EXPECT_NEAR(mean[2], 3, 0.01);
    // Grouping adds width^2/12 to each variance (Sheppard): sd 1.0026 and 1.5017.
    EXPECT_NEAR(sd[1], 1.0026, 0.01);
    EXPECT_NEAR(sd[2], 1.5017, 0.01);
    EXPECT_FLOAT_EQ(p[1] + p[2], 1.0f);
}

TEST(Mixture, ExponentialPoissonAndBinomialKinds)
{
    {
        // 0.4 Exp(mean 1) + 0.6 Exp(mean 8), classes of width 0.25 up to 60 at their midpoints.
        const boost::math::exponential_distribution<double> a(1.0), b(1.0 / 8);
        CGroupedSample g;
        for (double lo = 0; lo < 60; lo += 0.25) {
            const double e = 200000 * (0.4 * (cdf(a, lo + 0.25) - cdf(a, lo)) + 0.6 * (cdf(b, lo + 0.25) - cdf(b, lo)));
            g.Add(lo + 0.125, e);
        }
        std::vector<float> p = {0, 0.1f, 0.9f}, mean = {0, 0.5f, 10}, sd = {0, 0, 0};
        ASSERT_EQ(Fit(MIXTURE_EXPONENTIAL, g, p, mean, sd), 0);
        // Midpoints stand for whole classes, which biases the short component a little.
        EXPECT_NEAR(p[1], 0.4, 0.02);
        EXPECT_NEAR(mean[1], 1.0, 0.05);
        EXPECT_NEAR(mean[2], 8.0, 0.1);
    }
    // Exact count classes, no grouping bias: 0.5 Poisson(2) + 0.5 Poisson(9) on 0..30, and
    // 0.3 Bin(20, 0.2) + 0.7 Bin(20, 0.7) (means 4 and 14) on 0..20. Single-precision densities leave
    // the log-likelihood (about -2.4e5) jittering by ~1e-2, hence the tolerance.
    const boost::math::poisson_distribution<double> pa(2), pb(9);
    const boost::math::binomial_distribution<double> ba(20, 0.2), bb(20, 0.7);
    struct Case {
        int kind, top;
        std::function<double(int)> prob;
        float startMean[2];
        double p1, mean1, mean2;
    } cases[] = {
        {MIXTURE_POISSON, 30, [&](int k) { return 0.5 * pdf(pa, k) + 0.5 * pdf(pb, k); }, {1, 12}, 0.5, 2, 9},
        {MIXTURE_BINOMIAL, 20, [&](int k) { return 0.3 * pdf(ba, k) + 0.7 * pdf(bb, k); }, {6, 12}, 0.3, 4, 14},
    };
    for (const auto& c : cases) {
        CGroupedSample g;
        for (int k = 0; k <= c.top; ++k) g.Add(k, 100000 * c.prob(k));
        std::vector<float> p = {0, 0.4f, 0.6f}, mean = {0, c.startMean[0], c.startMean[1]}, sd = {0, 0, 0};
        ASSERT_EQ(Fit(c.kind, g, p, mean, sd, 0.05f), 0) << c.kind;
        EXPECT_NEAR(p[1], c.p1, 0.002) << c.kind;
        EXPECT_NEAR(mean[1], c.mean1, 0.01) << c.kind;
        EXPECT_NEAR(mean[2], c.mean2, 0.01) << c.kind;
    }
}

TEST(Mixture, FaultCodes)
{
    CScriptedHost host;
    CGroupedSample good;
    for (int k = 1; k <= 5; ++k) good.Add(k, 10.0 * k);
    struct Case {
        const char* what;
        int kind;
        std::vector<float> x;
        std::vector<int> freq;
        int total;
        std::vector<float> p, mean, sd;
        int fault;
        const char* trace;
    } cases[] = {
        {"kind 5", 5, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 2, 4}, {0, 1, 1}, 1, nullptr},
        {"kind 0", 0, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 2, 4}, {0, 1, 1}, 1, nullptr},
        {"classes 1, 3, 2", 1, {0, 1, 3, 2}, {0, 5, 5, 5}, 15, {0, 0.5f, 0.5f}, {0, 1.5f, 2.5f}, {0, 1, 1}, 5,
         "failed test 1\n"},
        {"total < 2 classes", 1, good.x, good.freq, 9, {0, 0.5f, 0.5f}, {0, 2, 4}, {0, 1, 1}, 6, "failed test 2\n"},
        {"negative frequency", 1, {0, 1, 2, 3}, {0, 10, -1, 10}, 19, {0, 0.5f, 0.5f}, {0, 1.5f, 2.5f}, {0, 1, 1}, 6,
         "failed test 3\n"},
        {"negative class, exponential", 2, {0, -1, 2, 3}, {0, 10, 10, 10}, 30, {0, 0.5f, 0.5f}, {0, 1, 2}, {0, 1, 1},
         7, "failed test 4\n"},
        {"proportion 1.5", 1, good.x, good.freq, good.total, {0, 1.5f, -0.5f}, {0, 2, 4}, {0, 1, 1}, 2, nullptr},
        {"mean outside classes", 1, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 2, 6}, {0, 1, 1}, 3, nullptr},
        {"negative sd", 1, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 2, 4}, {0, 1, -1}, 4, nullptr},
        {"equal means, exponential", 2, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 3, 3}, {0, 1, 2}, 8,
         nullptr},
        {"equal means and sds", 1, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 3, 3}, {0, 2, 2}, 9, nullptr},
        {"normal, zero sd", 1, good.x, good.freq, good.total, {0, 0.5f, 0.5f}, {0, 2, 4}, {0, 0, 1}, 10, nullptr},
    };
    for (auto& c : cases) {
        host.traces.clear();
        const int classes = static_cast<int>(c.x.size()) - 1;
        const int fault = mixture(c.kind, 2, classes, 0, c.x.data(), c.freq.data(), c.p.data(), c.mean.data(),
                                  c.sd.data(), 1e-6f, c.total, 0, 0);
        EXPECT_EQ(fault, c.fault) << c.what;
        if (c.trace) {
            ASSERT_EQ(host.traces.size(), 1u) << c.what;
            EXPECT_EQ(host.traces[0], c.trace) << c.what;
        }
    }
    // Equal means with different sds are allowed for the normal kind.
    std::vector<float> p = {0, 0.5f, 0.5f}, mean = {0, 3, 3}, sd = {0, 0.5f, 2};
    EXPECT_EQ(Fit(MIXTURE_NORMAL, good, p, mean, sd), 0);
    // A tolerance that can never be met stops at the iteration limit.
    p = {0, 0.5f, 0.5f};
    mean = {0, 2, 4};
    sd = {0, 1, 1};
    EXPECT_EQ(Fit(MIXTURE_NORMAL, good, p, mean, sd, -1.0f), 10);
}

// The self test's two exponentials. Reference: the maximum of the same likelihood,
// sum freq_i ln(P e^(-x_i/m1)/m1 + (1 - P) e^(-x_i/m2)/m2) over the 39 class midpoints, found by
// scipy.optimize.minimize (Nelder-Mead, then BFGS) in double precision: P 0.9339461, m1 0.4688278,
// m2 1.5522637.
TEST(Mixture, SelfTestFitsTwoExponentials)
{
    CScriptedHost host;
    const SMixtureTestResult r = TestMixture();
    EXPECT_EQ(r.fault, 0);
    ASSERT_EQ(host.traces.size(), 1u);
    EXPECT_EQ(host.traces[0], "return value from mixture = 0\n");
    EXPECT_NEAR(r.p[0], 0.9339461, 1e-4);
    EXPECT_NEAR(r.mean[0], 0.4688278, 1e-4);
    EXPECT_NEAR(r.mean[1], 1.5522637, 1e-3);
    EXPECT_FLOAT_EQ(r.p[0] + r.p[1], 1.0f);
}
