// LU decomposition and solving, principal components by eigen-analysis, and the statistics
// routines of the same group. All matrices are one-based, made by the numeric allocators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "numerics/Allocators.h"
#include "numerics/LuDecomposition.h"
#include "numerics/PrincipalComponents.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

namespace {

// A one-based double matrix filled from rows, freed on scope exit.
class CTestMatrix {
public:
    CTestMatrix(std::initializer_list<std::vector<double>> rows)
        : m_nRows(static_cast<int>(rows.size())), m_nCols(static_cast<int>(rows.begin()->size()))
    {
        m_p = double_matrix(1, m_nRows, 1, m_nCols);
        int i = 1;
        for (const auto& r : rows) {
            for (int j = 1; j <= m_nCols; ++j) m_p[i][j] = r[j - 1];
            ++i;
        }
    }
    CTestMatrix(int rows, int cols) : m_nRows(rows), m_nCols(cols) { m_p = double_matrix(1, rows, 1, cols); }
    ~CTestMatrix() { release_double_matrix(m_p, 1, m_nRows, 1, m_nCols); }
    CTestMatrix(const CTestMatrix&) = delete;
    CTestMatrix& operator=(const CTestMatrix&) = delete;
    double** Get() { return m_p; }
    double* operator[](int i) { return m_p[i]; }

private:
    double** m_p = nullptr;
    int m_nRows, m_nCols;
};

// Runs the PCA; loadings as nVar rows of nComp.
struct CPcaResult {
    std::vector<double> eigenvalues;
    std::vector<std::vector<double>> loadings;
    std::vector<std::string> notes;
};

CPcaResult RunPca(CTestMatrix& data, int nVar, int nObs, bool addMean, int nComp)
{
    CPcaResult r;
    r.eigenvalues.assign(nVar, -1.0);
    r.loadings.assign(nVar, std::vector<double>(nComp, -99.0));
    std::vector<double*> rows(nVar);
    for (int i = 0; i < nVar; ++i) rows[i] = r.loadings[i].data();
    r.notes = FindPrincipalComponents(data.Get(), nVar, nObs, r.eigenvalues.data(), rows.data(), addMean, nComp);
    return r;
}

}  // namespace

TEST(LuDecomposition, PermutationMatrix)
{
    CTestMatrix a({{0, 1}, {1, 0}});
    int* indx = ivector(1, 2);
    double parity = 0;
    LUDCMP(a.Get(), 2, indx, parity);
    EXPECT_EQ(parity, -1.0);
    EXPECT_EQ(indx[1], 2);
    EXPECT_EQ(indx[2], 2);
    double b[3] = {0, 3, 4};
    lubksb(a.Get(), 2, indx, b);
    EXPECT_DOUBLE_EQ(b[1], 4);
    EXPECT_DOUBLE_EQ(b[2], 3);
    release_ivector(indx, 1, 2);
}

TEST(LuDecomposition, HandCheckedSystemWithTwoRightHandSides)
{
    // 2x + y + z = 5, 4x - 6y = -2, -2x + 7y + 2z = 9 has x = (1, 1, 2); det A = -16.
    CTestMatrix a({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}});
    int indx[4] = {0, 0, 0, 0};
    double parity = 0;
    LUDCMP(a.Get(), 3, indx, parity);
    EXPECT_EQ(indx[1], 1);   // scaled by each row's largest entry 2/2 beats 4/6 and 2/7: no interchange
    double det = parity;
    for (int j = 1; j <= 3; ++j) det *= a[j][j];
    EXPECT_NEAR(det, -16.0, 1e-12);

    double b1[4] = {0, 5, -2, 9};
    lubksb(a.Get(), 3, indx, b1);
    const double x1[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b1[i + 1], x1[i], 1e-14) << i;

    // A (1, -1, 3) = (4, 10, -3), solved with the same factors.
    double b2[4] = {0, 4, 10, -3};
    lubksb(a.Get(), 3, indx, b2);
    const double x2[] = {1, -1, 3};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b2[i + 1], x2[i], 1e-14) << i;
}

TEST(LuDecomposition, RandomSystemsSolve)
{
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n : {1, 5, 12}) {
        CTestMatrix a(n, n), orig(n, n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) orig[i][j] = a[i][j] = u(gen) + (i == j ? 3.0 : 0.0);
        std::vector<double> x(n + 1), b(n + 1);
        for (int i = 1; i <= n; ++i) x[i] = u(gen);
        for (int i = 1; i <= n; ++i) {
            b[i] = 0;
            for (int j = 1; j <= n; ++j) b[i] += orig[i][j] * x[j];
        }
        std::vector<int> indx(n + 1);
        double parity;
        LUDCMP(a.Get(), n, indx.data(), parity);
        lubksb(a.Get(), n, indx.data(), b.data());
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(b[i], x[i], 1e-13) << n << " " << i;
    }
}

TEST(LuDecomposition, SingularMatrices)
{
    // Singular without a zero row: factors, with the tiny pivot in place of 0.
    CTestMatrix a({{1, 2}, {2, 4}});
    int indx[3] = {0, 0, 0};
    double parity = 0;
    EXPECT_NO_THROW(LUDCMP(a.Get(), 2, indx, parity));
    EXPECT_EQ(a[2][2], 1e-20);
    EXPECT_EQ(indx[1], 2);   // a tie of scaled pivots goes to the later row

    // A zero row: the text, indx untouched.
    CTestMatrix z({{0, 0}, {1, 1}});
    int untouched[3] = {-5, -5, -5};
    try {
        LUDCMP(z.Get(), 2, untouched, parity);
        ADD_FAILURE() << "no throw";
    } catch (const CSingularMatrixError& e) {
        EXPECT_STREQ(e.what(), "Singular matrix in routine LUDCMP.");
    }
    EXPECT_EQ(untouched[1], -5);
    EXPECT_EQ(untouched[2], -5);
}

TEST(PrincipalComponents, TwoCollinearVariables)
{
    CScriptedHost host;
    CTestMatrix data({{1, 2}, {2, 4}, {3, 6}});
    // The cross-product matrix of the centred data.
    {
        CTestMatrix copy({{1, 2}, {2, 4}, {3, 6}}), sym(2, 2);
        double mean[3];
        covcol(copy.Get(), 3, 2, sym.Get(), mean);
        EXPECT_DOUBLE_EQ(mean[1], 2);
        EXPECT_DOUBLE_EQ(mean[2], 4);
        EXPECT_DOUBLE_EQ(sym[1][1], 2);
        EXPECT_DOUBLE_EQ(sym[1][2], 4);
        EXPECT_DOUBLE_EQ(sym[2][1], 4);
        EXPECT_DOUBLE_EQ(sym[2][2], 8);
    }
    const auto r = RunPca(data, 2, 3, false, 2);
    EXPECT_NEAR(r.eigenvalues[0], 10, 1e-12);
    EXPECT_NEAR(r.eigenvalues[1], 0, 1e-12);
    const double s5 = std::sqrt(5.0);
    EXPECT_NEAR(r.loadings[0][0], 1 / s5, 1e-12);
    EXPECT_NEAR(r.loadings[1][0], 2 / s5, 1e-12);
    EXPECT_NEAR(r.loadings[0][1], 2 / s5, 1e-12);
    EXPECT_NEAR(r.loadings[1][1], -1 / s5, 1e-12);
    EXPECT_NEAR(data[1][1], -s5, 1e-12);
    EXPECT_NEAR(data[2][1], 0, 1e-12);
    EXPECT_NEAR(data[3][1], s5, 1e-12);
    EXPECT_TRUE(host.messages.empty());
    const std::vector<std::string> traces = {"starting covcol in FindPrincipalComponents\n",
                                             "starting tred2 in FindPrincipalComponents\n",
                                             "starting tqli in FindPrincipalComponents\n"};
    EXPECT_EQ(host.traces, traces);
}

TEST(PrincipalComponents, EigenvaluesLargestFirst)
{
    // Eigen-decomposition of the cross-product matrix [[5, 1, -0.5], [1, 5, -0.5], [-0.5, -0.5, 2.75]]
    // (mpmath eigsy): 2.602819140155272, 4, 6.147180859844728. The QL iteration leaves them out of
    // order; component 1 is still the largest.
    CTestMatrix data({{3, 1, 0}, {1, 3, 0}, {0, 0, 1}, {2, 2, 2}});
    const auto r = RunPca(data, 3, 4, false, 3);
    EXPECT_NEAR(r.eigenvalues[0], 6.147180859844728, 1e-12);
    EXPECT_NEAR(r.eigenvalues[1], 4.0, 1e-12);
    EXPECT_NEAR(r.eigenvalues[2], 2.602819140155272, 1e-12);
    // Each loading column is a unit eigenvector of its eigenvalue.
    const double c[3][3] = {{5, 1, -0.5}, {1, 5, -0.5}, {-0.5, -0.5, 2.75}};
    for (int k = 0; k < 3; ++k) {
        double norm = 0;
        for (int i = 0; i < 3; ++i) {
            double cv = 0;
            for (int j = 0; j < 3; ++j) cv += c[i][j] * r.loadings[j][k];
            EXPECT_NEAR(cv, r.eigenvalues[k] * r.loadings[i][k], 1e-12);
            norm += r.loadings[i][k] * r.loadings[i][k];
        }
        EXPECT_NEAR(norm, 1.0, 1e-12);
    }
    // Component 2 (eigenvalue 4) is (1, -1, 0)/sqrt 2 up to sign.
    EXPECT_NEAR(std::fabs(r.loadings[0][1]), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(r.loadings[0][1], -r.loadings[1][1], 1e-12);
    EXPECT_NEAR(r.loadings[2][1], 0.0, 1e-12);
}

TEST(PrincipalComponents, ScoresWithMeanAndCentringBeyondComponents)
{
    const std::vector<std::vector<double>> rows = {{3, 1, 0}, {1, 3, 0}, {0, 0, 1}, {2, 2, 2}};
    const double mean[3] = {1.5, 1.5, 0.75};
    for (bool addMean : {false, true}) {
        CTestMatrix data({rows[0], rows[1], rows[2], rows[3]});
        const auto r = RunPca(data, 3, 4, addMean, 1);
        for (int i = 1; i <= 4; ++i) {
            // Score of component 1: projection of the centred row, or of the raw row with the mean.
            double proj = 0;
            for (int j = 0; j < 3; ++j) proj += (rows[i - 1][j] - (addMean ? 0.0 : mean[j])) * r.loadings[j][0];
            EXPECT_NEAR(data[i][1], proj, 1e-12) << i;
            // Columns beyond nComp hold the centred values.
            EXPECT_DOUBLE_EQ(data[i][2], rows[i - 1][1] - mean[1]);
            EXPECT_DOUBLE_EQ(data[i][3], rows[i - 1][2] - mean[2]);
        }
    }
}

TEST(PrincipalComponents, ConstantColumnAndBadArguments)
{
    CScriptedHost host;
    CTestMatrix data({{1, 7}, {2, 7}, {4, 7}});
    const auto r = RunPca(data, 2, 3, true, 2);
    EXPECT_TRUE(std::fabs(r.eigenvalues[0]) < 1e-12 || std::fabs(r.eigenvalues[1]) < 1e-12);
    EXPECT_NEAR(r.eigenvalues[0] + r.eigenvalues[1], 14.0 / 3.0, 1e-12);   // sum of squares of (-4/3, -1/3, 5/3)
    EXPECT_TRUE(host.messages.empty());

    double ev[2];
    double* ld[2] = {ev, ev};
    EXPECT_THROW(FindPrincipalComponents(data.Get(), 2, 3, ev, ld, false, 3), CNumericError);
    EXPECT_THROW(FindPrincipalComponents(data.Get(), 2, 3, ev, ld, false, 0), CNumericError);
    EXPECT_THROW(FindPrincipalComponents(data.Get(), 2, 0, ev, ld, false, 1), CNumericError);
}

TEST(PrincipalComponents, FailuresAreReturnedAndTheAnalysisGoesOn)
{
    // Not-a-number data: the QL iteration never converges, and the eigenvector matrix has no
    // usable row for the mean's reconstruction.
    CScriptedHost host;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CTestMatrix data({{1, nan}, {2, 3}, {4, 5}});
    const CPcaResult r = RunPca(data, 2, 3, true, 1);
    EXPECT_EQ(r.notes, (std::vector<std::string>{"Note: No convergence in QL algorithm finding Eigenvalues",
                                                 "Singular matrix in routine LUDCMP. Reconstruction not possible."}));
    EXPECT_TRUE(host.messages.empty());   // the caller shows them

    double d[3] = {0, nan, 1}, e[3] = {0, 0, 1};
    CTestMatrix z({{1, 0}, {0, 1}});
    EXPECT_THROW(tqli(d, e, 2, z.Get()), CEigenError);
}

TEST(PrincipalComponents, Hypotenuse)
{
    EXPECT_DOUBLE_EQ(Hypotenuse(3, 4), 5);
    EXPECT_DOUBLE_EQ(Hypotenuse(-4, 3), 5);
    EXPECT_EQ(Hypotenuse(0, 0), 0);
    EXPECT_DOUBLE_EQ(Hypotenuse(3e300, 4e300), 5e300);   // no overflow
}

TEST(PcaStatistics, Moments)
{
    // 2, 4, 4, 4, 5, 5, 7, 9: mean 5, mean abs deviation 1.5, variance 32/7; skewness and kurtosis
    // from mpmath: 0.5371324568903998, -0.87060546875.
    const double x[] = {2, 4, 4, 4, 5, 5, 7, 9};
    float ave, adev, sdev, var, skew, curt;
    MOMENT(x, 8, ave, adev, sdev, var, skew, curt);
    EXPECT_FLOAT_EQ(ave, 5);
    EXPECT_FLOAT_EQ(adev, 1.5);
    EXPECT_FLOAT_EQ(var, 32.0f / 7);
    EXPECT_FLOAT_EQ(sdev, 2.1380899f);
    EXPECT_NEAR(skew, 0.5371324568903998, 1e-6);
    EXPECT_NEAR(curt, -0.87060546875, 1e-6);

    CScriptedHost host;
    const double same[] = {3, 3, 3};
    MOMENT(same, 3, ave, adev, sdev, var, skew, curt);
    EXPECT_EQ(var, 0);
    EXPECT_EQ(skew, 0);
    EXPECT_EQ(curt, 0);
    ASSERT_EQ(host.traces.size(), 1u);
    EXPECT_EQ(host.traces[0], "No skew/kurtosis when variance = 0 (in MOMENT)\n");
    EXPECT_THROW(MOMENT(same, 1, ave, adev, sdev, var, skew, curt), CNumericError);
}

TEST(PcaStatistics, CorrelationAndCrossProducts)
{
    // Column 2 = 2 x column 1, column 3 = -column 1 + 10, column 4 constant.
    CTestMatrix data({{1, 2, 9, 5}, {2, 4, 8, 5}, {4, 8, 6, 5}, {5, 10, 5, 5}}), sym(4, 4);
    double mean[5];
    CorrelationMatrix(data.Get(), 4, 4, sym.Get(), mean);
    EXPECT_DOUBLE_EQ(mean[1], 3);
    EXPECT_DOUBLE_EQ(mean[4], 5);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(sym[j][j], 1.0);
    EXPECT_NEAR(sym[1][2], 1.0, 1e-14);
    EXPECT_NEAR(sym[1][3], -1.0, 1e-14);
    EXPECT_NEAR(sym[3][1], -1.0, 1e-14);
    EXPECT_EQ(sym[1][4], 0.0);   // a constant column is centred (zeros) and left unscaled
    // Standardised in place: (x - mean)/(sqrt(n) sd), sd of column 1 = sqrt(2.5).
    EXPECT_NEAR(data[1][1], -2 / (2 * std::sqrt(2.5)), 1e-14);

    float** f = matrix(1, 2, 1, 2);
    float** s = matrix(1, 2, 1, 2);
    f[1][1] = 1; f[1][2] = 2;
    f[2][1] = 3; f[2][2] = 4;
    CrossProductMatrix(f, 2, 2, s);
    EXPECT_EQ(s[1][1], 10.0f);
    EXPECT_EQ(s[1][2], 14.0f);
    EXPECT_EQ(s[2][1], 14.0f);
    EXPECT_EQ(s[2][2], 20.0f);
    release_matrix(f, 1, 2, 1, 2);
    release_matrix(s, 1, 2, 1, 2);
}

TEST(PcaStatistics, SelectKthSmallest)
{
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> u(0, 20);   // ties included
    for (unsigned long n : {1ul, 2ul, 3ul, 10ul, 101ul}) {
        std::vector<float> base(n);
        for (auto& v : base) v = static_cast<float>(u(gen));
        std::vector<float> sorted = base;
        std::sort(sorted.begin(), sorted.end());
        for (unsigned long k = 1; k <= n; ++k) {
            std::vector<float> arr(n + 1, -1.0f);
            std::copy(base.begin(), base.end(), arr.begin() + 1);
            EXPECT_EQ(SelectKthSmallest(k, n, arr.data()), sorted[k - 1]) << n << " " << k;
            for (unsigned long i = 1; i < k; ++i) EXPECT_LE(arr[i], arr[k]);
            for (unsigned long i = k + 1; i <= n; ++i) EXPECT_GE(arr[i], arr[k]);
            EXPECT_EQ(arr[0], -1.0f);
        }
    }
    float a[3] = {0, 1, 2};
    EXPECT_THROW(SelectKthSmallest(0, 2, a), CNumericError);
    EXPECT_THROW(SelectKthSmallest(3, 2, a), CNumericError);
}
