/*
 * Splits the rows of a table into clusters by fitting Gaussian mixtures, from the matrix routines
 * up to the printed statistics. Run drives one fit: Cluster seeds the work mixture, Refine
 * alternates EStep and MStep on it, MergeClosest lowers the count by one, and CopyTo saves the
 * mixture to keep in the result, which then labels the rows. EStep writes the posteriors that
 * MStep reads, row by row with the current class count as the stride. LogDensity works from a
 * stored inverse and constant, so ComputeConstant has to follow a change of covariance before the
 * next EStep.
 */
#include "numerics/GaussMixtureModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/Allocators.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

namespace numerics {

namespace {

constexpr double kTiny = 2.220446049250313e-12;
constexpr int kStartClasses = 20;

// Writable element pointer of a d x d matrix (detaching it first when shared).
double* Elements(CDoubleMatrix& m)
{
    return &m.Row(0)[0].Ref();
}

}   // namespace

// A scale of 1000 gives about 2.2e-9. A zero matrix gives 0, which is why the callers test with <=
// and still reject its zero pivots.
double PivotTolerance(double scale)
{
    return kTiny * scale;
}

double MatrixScale(const CDoubleMatrix& a)
{
    double scale = 0.0;
    for (std::uint32_t i = 0; i < a.GetNumRows(); ++i)
        for (std::uint32_t j = 0; j < a.GetNumCols(); ++j) scale = std::max(scale, std::fabs(a.At(i, j)));
    return scale;
}

// Gaussian elimination that reaches rows through perm: step k uses row perm[k], whose multipliers
// end up left of the pivot and whose U part starts at it. For rows (0, 2) and (3, 4), perm becomes
// {1, 0}, the pivots are 3 and 2, and the one exchange makes det -6 with sign -1.
bool LUDecompose(CDoubleMatrix& a, std::vector<int>& perm, double& det, double* logAbsDet, int* sign)
{
    const int n = int(a.GetNumRows());
    perm.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) perm[std::size_t(i)] = i;
    det = 1.0;
    double logDet = 0.0;
    int s = 1;
    // Every return goes through here, so the optional outputs are filled on failure too.
    auto report = [&](bool ok) {
        if (!ok) det = 0.0, logDet = -std::numeric_limits<double>::infinity(), s = 0;
        if (logAbsDet) *logAbsDet = logDet;
        if (sign) *sign = s;
        return ok;
    };
    if (n == 0) return report(true);
    const double tolerance = PivotTolerance(MatrixScale(a));
    double* m = Elements(a);
    auto at = [m, n](int r, int c) -> double& { return m[std::size_t(r) * std::size_t(n) + std::size_t(c)]; };
    for (int k = 0; k < n; ++k) {
        int best = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(at(perm[std::size_t(i)], k)) > std::fabs(at(perm[std::size_t(best)], k))) best = i;
        if (best != k) {
            std::swap(perm[std::size_t(k)], perm[std::size_t(best)]);
            det = -det;
            s = -s;
        }
        const double pivot = at(perm[std::size_t(k)], k);
        det *= pivot;
        if (pivot == 0.0) {
            logDet = -std::numeric_limits<double>::infinity();
            s = 0;
        } else {
            logDet += std::log(std::fabs(pivot));
            if (pivot < 0.0) s = -s;
        }
        // Nothing is left to eliminate below the last pivot, so it skips the tolerance test. A
        // last pivot of exactly 0 therefore returns true with sign 0, and callers that go on to
        // solve must look at sign as well.
        if (k == n - 1) break;
        if (std::fabs(pivot) <= tolerance) return report(false);
        for (int i = k + 1; i < n; ++i) {
            double& f = at(perm[std::size_t(i)], k);
            f /= pivot;
            for (int j = k + 1; j < n; ++j) at(perm[std::size_t(i)], j) -= f * at(perm[std::size_t(k)], j);
        }
    }
    return report(true);
}

// Forward substitution into y, then back substitution into b. The last pivot must not be 0, since
// it is divided by here.
void LUBackSubstitute(const CDoubleMatrix& lu, const std::vector<int>& perm, std::valarray<double>& b)
{
    const int n = int(lu.GetNumRows());
    // A separate y is needed because b is read in perm order: storing step i in b[i] could
    // overwrite an element that a later step still reads.
    std::valarray<double> y(0.0, std::size_t(n));
    int first = -1;   // leading zeros of the right-hand side stay zero
    for (int i = 0; i < n; ++i) {
        const int r = perm[std::size_t(i)];
        double s = b[std::size_t(r)];
        if (first >= 0)
            for (int j = first; j < i; ++j) s -= lu.At(std::uint32_t(r), std::uint32_t(j)) * y[std::size_t(j)];
        else if (s != 0.0)
            first = i;
        y[std::size_t(i)] = s;
    }
    // Elements of b above i already hold the solution, so each step subtracts the known terms and
    // divides by its pivot.
    for (int i = n - 1; i >= 0; --i) {
        const int r = perm[std::size_t(i)];
        double s = y[std::size_t(i)];
        for (int j = i + 1; j < n; ++j) s -= lu.At(std::uint32_t(r), std::uint32_t(j)) * b[std::size_t(j)];
        b[std::size_t(i)] = s / lu.At(std::uint32_t(r), std::uint32_t(i));
    }
}

// The inverse is built in the storage of a itself, so no second matrix is needed. Rows (0, 2) and
// (4, 0) are exchanged, reduced to (1/4, 0) and (0, 1/2), and the final column exchange gives (0,
// 1/4) and (1/2, 0).
bool InvertGaussJordan(CDoubleMatrix& a)
{
    const int n = int(a.GetNumRows());
    if (n == 0) return true;
    const double tolerance = PivotTolerance(MatrixScale(a));
    double* m = Elements(a);
    auto at = [m, n](int r, int c) -> double& { return m[std::size_t(r) * std::size_t(n) + std::size_t(c)]; };
    std::vector<int> swaps(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
        if (std::fabs(at(p, k)) <= tolerance) return false;
        swaps[std::size_t(k)] = p;
        if (p != k)
            for (int j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
        const double pivot = at(k, k);
        // The pivot's slot takes the identity's 1 before the division, so it ends as 1/pivot.
        // Clearing at(i, k) below does the same for the other rows, which end with -f/pivot there.
        at(k, k) = 1.0;
        for (int j = 0; j < n; ++j) at(k, j) /= pivot;
        for (int i = 0; i < n; ++i) {
            if (i == k) continue;
            const double f = at(i, k);
            at(i, k) = 0.0;
            for (int j = 0; j < n; ++j) at(i, j) -= f * at(k, j);
        }
    }
    // Exchanging rows of the matrix exchanges columns of its inverse, so the swaps are undone on
    // columns, last one first.
    for (int k = n - 1; k >= 0; --k) {
        const int p = swaps[std::size_t(k)];
        if (p != k)
            for (int i = 0; i < n; ++i) std::swap(at(i, k), at(i, p));
    }
    return true;
}

bool SymmetricEigenvalues(const CDoubleMatrix& a, std::valarray<double>& eigenvalues)
{
    const int n = int(a.GetNumRows());
    eigenvalues.resize(std::size_t(n));
    if (n == 0) return true;
    // tred2 and tqli use arrays that start at 1, hence the shifted indices when copying in and
    // out.
    double** z = double_matrix(1, n, 1, n);
    double* d = dvector(1, n);
    double* e = dvector(1, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) z[i + 1][j + 1] = a.At(std::uint32_t(i), std::uint32_t(j));
    bool ok = true;
    tred2(z, n, d, e);
    // The exception is turned into a flag here so that the three buffers below are released on
    // failure too.
    try {
        tqli(d, e, n, z);
    } catch (const CEigenError&) {
        ok = false;
    }
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(d[i + 1]));
    for (int i = 0; i < n; ++i) {
        const double v = d[i + 1];
        // Rounding can leave a true zero as a tiny value of either sign. With a largest magnitude
        // of 5, anything within about 1.1e-11 becomes exactly 0.
        eigenvalues[std::size_t(i)] = std::fabs(v) <= PivotTolerance(largest) ? 0.0 : v;
    }
    release_dvector(e, 1, n);
    release_dvector(d, 1, n);
    release_double_matrix(z, 1, n, 1, n);
    return ok;
}

}   // namespace numerics

using namespace numerics;

// --- Sub-classes ---

void CGaussMixtureModel::cSubClass::Init(int d)
{
    // Earlier contents are dropped: weight, proportion, constant and means return to 0 and both
    // matrices are replaced.
    m_D = d;
    m_N = m_Pi = m_G = 0.0;
    m_Mean.resize(std::size_t(d), 0.0);
    m_R = CDoubleMatrix(std::uint32_t(d), std::uint32_t(d));
    m_Rinv = CDoubleMatrix(std::uint32_t(d), std::uint32_t(d));
    m_Init = 1;
}

void CGaussMixtureModel::cSubClass::ComputeConstant()
{
    // The factorisation overwrites its argument, so it runs on lu and the covariance itself stays
    // intact.
    CDoubleMatrix lu = m_R;
    std::vector<int> perm;
    double det = 0.0, logDet = 0.0;
    int sign = 0;
    const bool factored = LUDecompose(lu, perm, det, &logDet, &sign);
    if (!factored) Host().Trace("SINGULAR MATRIX!\n");
    // The logarithm of the determinant, not the determinant: a covariance of many parameters in
    // small units has a determinant below the smallest double while its logarithm is ordinary.
    const bool positive = factored && sign > 0 && std::isfinite(logDet);
    // Both tests matter: factored covers the earlier pivots, while sign and logDet catch a zero
    // last pivot or a negative determinant. The inverse is solved column by column from unit
    // vectors.
    if (positive) {
        CDoubleMatrix inv{std::uint32_t(m_D), std::uint32_t(m_D)};
        std::valarray<double> unit(0.0, std::size_t(m_D));
        for (int j = 0; j < m_D; ++j) {
            unit = 0.0;
            unit[std::size_t(j)] = 1.0;
            LUBackSubstitute(lu, perm, unit);
            inv.Column(std::uint32_t(j)) = unit;
        }
        m_Rinv = inv;
    }
    // A determinant of 0 (or below) gives an infinite constant: the sub-class then takes no rows.
    m_G = -0.5 * m_D * std::log(2.0 * std::numbers::pi) -
          (positive ? 0.5 * logDet : std::numeric_limits<double>::infinity());
}

// Half the squared Mahalanobis distance is taken from the constant. With one parameter, mean 0 and
// variance 4, the constant is about -1.612, and x = 2 gives q = 1 and a result of about -2.112.
double CGaussMixtureModel::cSubClass::LogDensity(const double* x) const
{
    if (!std::isfinite(m_G)) return -std::numeric_limits<double>::infinity();
    const double* inv = m_Rinv.GetElementPtr(0, 0);
    double q = 0.0;
    for (int i = 0; i < m_D; ++i) {
        const double di = x[i] - m_Mean[std::size_t(i)];
        for (int j = 0; j < m_D; ++j) q += di * inv[i * m_D + j] * (x[j] - m_Mean[std::size_t(j)]);
    }
    return -0.5 * q + m_G;
}

void CGaussMixtureModel::cSubClass::Merge(const cSubClass& a, const cSubClass& b)
{
    Init(a.m_D);
    const double total = a.m_N + b.m_N;
    // Two empty sub-classes have no weights to share out, so they count equally and the division
    // by 0 is avoided.
    const double w = total > 0.0 ? a.m_N / total : 0.5;
    m_Mean = w * a.m_Mean + (1.0 - w) * b.m_Mean;
    double* r = Elements(m_R);
    for (int i = 0; i < m_D; ++i)
        for (int j = i; j < m_D; ++j) {
            const auto ui = std::size_t(i), uj = std::size_t(j);
            const double v = w * (a.m_R.At(ui, uj) + (m_Mean[ui] - a.m_Mean[ui]) * (m_Mean[uj] - a.m_Mean[uj])) +
                             (1.0 - w) * (b.m_R.At(ui, uj) + (m_Mean[ui] - b.m_Mean[ui]) * (m_Mean[uj] - b.m_Mean[uj]));
            r[i * m_D + j] = r[j * m_D + i] = v;
        }
    m_Pi = a.m_Pi + b.m_Pi;
    m_N = total;
}

void CGaussMixtureModel::cSubClass::PrepareClassify(int index)
{
    for (int i = 0; i < m_D; ++i)
        for (int j = i + 1; j < m_D; ++j)
            if (m_R.At(std::uint32_t(i), std::uint32_t(j)) != m_R.At(std::uint32_t(j), std::uint32_t(i))) {
                Host().Trace(StrFormat("warning, nonnonsymetric covariance for class %d\n", index));
                // Ends the outer loop as well, so a class is reported once however many pairs
                // differ.
                i = m_D;
                break;
            }
    m_Rinv = m_R;
    // The inversion below works in place and must not reach m_R, which ListStats reads later.
    m_Rinv.Detach();
    std::valarray<double> ev;
    SymmetricEigenvalues(m_R, ev);
    double logSum = 0.0;
    for (std::size_t k = 0; k < ev.size(); ++k) {
        if (ev[k] <= 0.0) Host().Trace(StrFormat("Warning: nonpositive eigenvalues for class %d", index + 1));
        // The determinant is the product of the eigenvalues, so its logarithm is the sum of
        // theirs: 2 and 8 give ln 16.
        logSum += std::log(ev[k]);
    }
    m_G = -0.5 * m_D * std::log(2.0 * std::numbers::pi) - 0.5 * logSum;
    InvertGaussJordan(m_Rinv);
}

// --- Mixtures ---

void CGaussMixtureModel::cMixture::SetData(const CDoubleMatrix& data)
{
    m_Data = data;
    m_N = int(data.GetNumRows());
    m_D = int(data.GetNumCols());
    // Placeholder labels until Classify assigns real ones.
    m_Labels.resize(std::size_t(m_N), 1);
}

// Uses the row and column counts, so a mixture that is to be fitted needs SetData first.
// Posteriors and sub-classes start again from zero.
void CGaussMixtureModel::cMixture::SetNumClasses(int k)
{
    m_K = k;
    m_Posterior.assign(std::size_t(m_N) * std::size_t(k), 0.0);
    m_Classes.assign(std::size_t(k), cSubClass());
    for (cSubClass& c : m_Classes) c.Init(m_D);
}

// One proportion, d means and the d(d + 1)/2 distinct elements of a symmetric covariance: 1 + 2 +
// 3 = 6 for two parameters.
int CGaussMixtureModel::cMixture::ParamsPerClass() const
{
    return int(1.0 + m_D + m_D * (m_D + 1) / 2.0);
}

// Keeps the number of fitted parameters below the number of data values. 100 rows of 2 parameters
// give 201 / 6 - 1 = 32 in integer division; very small tables give 0 or -1.
int CGaussMixtureModel::cMixture::MaxClasses() const
{
    return (m_N * m_D + 1) / ParamsPerClass() - 1;
}

// The mean variance of the parameters divided by 100000: variances 4 and 6 give 5e-5. It is added
// to the covariance diagonals, so that a sub-class sitting on a few equal rows still has an
// invertible matrix.
double CGaussMixtureModel::cMixture::MinVariance() const
{
    if (m_N <= 0 || m_D <= 0) return 0.0;
    double sum = 0.0;
    for (int j = 0; j < m_D; ++j) {
        double mean = 0.0;
        for (int i = 0; i < m_N; ++i) mean += m_Data.At(std::uint32_t(i), std::uint32_t(j));
        mean /= m_N;
        double ss = 0.0;   // about the mean: exact for data far from 0 too
        for (int i = 0; i < m_N; ++i) {
            const double x = m_Data.At(std::uint32_t(i), std::uint32_t(j)) - mean;
            ss += x * x;
        }
        sum += ss / m_N;
    }
    return sum / m_D / 100000.0;
}

// The smallest gain in log-likelihood that keeps Refine going: 0.01 * 6 * ln 200, about 0.32, for
// 100 rows of 2 parameters.
double CGaussMixtureModel::cMixture::LikelihoodThreshold() const
{
    return 0.01 * ParamsPerClass() * std::log(double(m_N) * m_D);
}

void CGaussMixtureModel::cMixture::ComputeConstants()
{
    for (int k = 0; k < m_K; ++k) m_Classes[std::size_t(k)].ComputeConstant();
}

// Weights of 30 and 10 become 0.75 and 0.25; if all are 0 they stay 0.
void CGaussMixtureModel::cMixture::NormaliseProportions()
{
    double sum = 0.0;
    for (int k = 0; k < m_K; ++k) sum += m_Classes[std::size_t(k)].m_Pi;
    for (int k = 0; k < m_K; ++k) {
        double& pi = m_Classes[std::size_t(k)].m_Pi;
        pi = sum > 0.0 ? pi / sum : 0.0;
    }
}

void CGaussMixtureModel::cMixture::Seed(double rMin)
{
    std::valarray<double> mean(0.0, std::size_t(m_D));
    CDoubleMatrix s{std::uint32_t(m_D), std::uint32_t(m_D)};
    double* sp = Elements(s);
    for (int i = 0; i < m_N; ++i) {
        const double* x = m_Data.GetElementPtr(std::uint32_t(i), 0);
        for (int a = 0; a < m_D; ++a) mean[std::size_t(a)] += x[a];
    }
    mean /= double(m_N);
    // The sample covariance about the mean (the same as the sum of products over N minus the
    // product of the means, without its loss of digits for data far from 0).
    std::vector<double> dx(static_cast<std::size_t>(m_D));
    for (int i = 0; i < m_N; ++i) {
        const double* x = m_Data.GetElementPtr(std::uint32_t(i), 0);
        for (int a = 0; a < m_D; ++a) dx[std::size_t(a)] = x[a] - mean[std::size_t(a)];
        for (int a = 0; a < m_D; ++a)
            for (int b = 0; b < m_D; ++b) sp[a * m_D + b] += dx[std::size_t(a)] * dx[std::size_t(b)];
    }
    for (int a = 0; a < m_D; ++a)
        for (int b = 0; b < m_D; ++b) sp[a * m_D + b] /= m_N;
    // The regulariser goes in before the sub-classes copy s, so the first inverses already exist
    // for data with dependent columns.
    for (int a = 0; a < m_D; ++a) sp[a * m_D + a] += rMin;
    // Spreads the starting means evenly from the first row to the last: 101 rows and 5 sub-classes
    // give h = 25 and rows 0, 25, 50, 75 and 100. The start thus depends on the order of the rows.
    const double h = m_K > 1 ? double(m_N - 1) / double(m_K - 1) : 0.0;
    for (int k = 0; k < m_K; ++k) {
        cSubClass& c = m_Classes[std::size_t(k)];
        c.m_Mean = m_Data.Row(std::uint32_t(k * h));
        c.m_R = s;
        c.m_R.Detach();
        c.m_Pi = 1.0 / m_K;
    }
    ComputeConstants();
    NormaliseProportions();
}

// Computes each row's share in each sub-class and the log-likelihood of the data. The sub-classes
// need current constants, which Seed, MStep and MergeClosest leave behind.
double CGaussMixtureModel::cMixture::EStep()
{
    double total = 0.0;
    std::vector<double> l(static_cast<std::size_t>(m_K));
    for (int i = 0; i < m_N; ++i) {
        const double* x = m_Data.GetElementPtr(std::uint32_t(i), 0);
        double m = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < m_K; ++k) {
            l[std::size_t(k)] = m_Classes[std::size_t(k)].LogDensity(x);
            m = std::max(m, l[std::size_t(k)]);
        }
        double* post = &m_Posterior[std::size_t(i) * std::size_t(m_K)];
        if (!std::isfinite(m)) {
            // No sub-class gives this row a finite density: it counts equally for all.
            for (int k = 0; k < m_K; ++k) post[k] = 1.0 / m_K;
            continue;
        }
        double s = 0.0;
        for (int k = 0; k < m_K; ++k) {
            // Subtracting the row's largest log density keeps exp from underflowing for all
            // sub-classes at once. Logs of -1000 and -1001 with proportions 0.5 give 0.5 and
            // 0.184, hence shares of about 0.73 and 0.27, and ln 0.684 + m restores the true level
            // of about -1000.38.
            post[k] = m_Classes[std::size_t(k)].m_Pi * std::exp(l[std::size_t(k)] - m);
            s += post[k];
        }
        for (int k = 0; k < m_K; ++k) post[k] = s > 0.0 ? post[k] / s : 1.0 / m_K;
        total += std::log(s) + m;
    }
    m_LogLikelihood = total;
    return total;
}

// Re-estimates each sub-class from the posteriors of the preceding EStep: weight first, then the
// mean, then the covariance about that new mean.
void CGaussMixtureModel::cMixture::MStep(double rMin)
{
    for (int k = 0; k < m_K; ++k) {
        cSubClass& c = m_Classes[std::size_t(k)];
        double nk = 0.0;
        for (int i = 0; i < m_N; ++i) nk += m_Posterior[std::size_t(i) * std::size_t(m_K) + std::size_t(k)];
        // Both fields take the raw weight. NormaliseProportions later turns m_Pi into a fraction,
        // while m_N keeps the weight that MergeClosest needs.
        c.m_N = c.m_Pi = nk;
        if (nk <= 0.0) continue;   // an empty sub-class keeps its mean and covariance; its proportion is 0
        std::valarray<double> mean(0.0, std::size_t(m_D));
        for (int i = 0; i < m_N; ++i) {
            const double p = m_Posterior[std::size_t(i) * std::size_t(m_K) + std::size_t(k)];
            const double* x = m_Data.GetElementPtr(std::uint32_t(i), 0);
            for (int a = 0; a < m_D; ++a) mean[std::size_t(a)] += p * x[a];
        }
        mean /= nk;
        CDoubleMatrix r{std::uint32_t(m_D), std::uint32_t(m_D)};
        double* rp = Elements(r);
        std::vector<double> dx(static_cast<std::size_t>(m_D));
        for (int i = 0; i < m_N; ++i) {
            const double p = m_Posterior[std::size_t(i) * std::size_t(m_K) + std::size_t(k)];
            const double* x = m_Data.GetElementPtr(std::uint32_t(i), 0);
            for (int a = 0; a < m_D; ++a) dx[std::size_t(a)] = x[a] - mean[std::size_t(a)];
            for (int a = 0; a < m_D; ++a)
                for (int b = a; b < m_D; ++b) rp[a * m_D + b] += p * dx[std::size_t(a)] * dx[std::size_t(b)];
        }
        for (int a = 0; a < m_D; ++a) {
            // Only the upper triangle was summed; it is divided by the weight and mirrored, which
            // makes the matrix exactly symmetric. The regulariser follows the division so that it
            // is added unscaled.
            for (int b = a; b < m_D; ++b) rp[b * m_D + a] = rp[a * m_D + b] /= nk;
            rp[a * m_D + a] += rMin;
        }
        c.m_Mean = mean;
        c.m_R = r;
    }
    NormaliseProportions();
    ComputeConstants();
    NormaliseProportions();
}

// The constants must be current on entry because an EStep comes first. At least one MStep always
// runs, so the weights are set when MergeClosest follows.
double CGaussMixtureModel::cMixture::Refine(double rMin)
{
    if (m_K <= 0) return 0.0;
    CProgressPoll poll(m_pProgress);
    if (m_pProgress) {
        m_pProgress->SetText(StrFormat("Refining cluster %d", m_K));
        m_pProgress->SetPos(m_K);
    }
    const double eps = LikelihoodThreshold();
    double l = EStep();
    double change = 0.0;
    do {
        if (poll.Poll(m_K)) throw CClusterCancelled();
        const double old = l;
        MStep(rMin);
        l = EStep();
        // A fall in likelihood ends the loop just as a small gain does, since only a gain above
        // eps continues it.
        change = l - old;
    } while (change > eps);
    // Description length: the negative log-likelihood plus a penalty that grows with the number of
    // classes. For 3 classes, 2 parameters and 100 rows the penalty is 0.5 * 17 * ln 200, about
    // 45.
    return -l + 0.5 * (m_K * ParamsPerClass() - 1) * std::log(double(m_N) * m_D);
}

// Tries every pair and joins the one whose union costs least. It relies on the weights from the
// last MStep, which are still 0 straight after Seed.
void CGaussMixtureModel::cMixture::MergeClosest()
{
    if (m_K < 2) return;
    int bestI = 0, bestJ = 1;
    double best = 0.0;
    cSubClass bestMerged, merged;
    bool first = true;
    for (int i = 0; i < m_K; ++i)
        for (int j = i + 1; j < m_K; ++j) {
            const cSubClass& a = m_Classes[std::size_t(i)];
            const cSubClass& b = m_Classes[std::size_t(j)];
            merged.Merge(a, b);
            merged.ComputeConstant();
            // An empty sub-class adds nothing, whatever its constant.
            auto term = [](double n, double g) { return n > 0.0 ? n * g : 0.0; };
            // The 2 pi terms cancel, leaving the growth in weighted log determinant. Weights 1 and
            // 3 with variances 1 and a merged variance of 4 cost 0.5 * 4 * ln 4, about 2.77;
            // identical sub-classes cost 0.
            const double dist = term(a.m_N, a.m_G) + term(b.m_N, b.m_G) - term(a.m_N + b.m_N, merged.m_G);
            if (first || dist < best) {
                first = false;
                best = dist;
                bestI = i;
                bestJ = j;
                bestMerged = merged;
            }
        }
    m_Classes[std::size_t(bestI)] = bestMerged;
    // bestJ is always greater than bestI, so the erase does not move the merged sub-class.
    m_Classes.erase(m_Classes.begin() + bestJ);
    --m_K;
    // The row stride of the posteriors is the class count, so the old table no longer fits; the
    // next EStep fills the new one.
    m_Posterior.assign(std::size_t(m_N) * std::size_t(m_K), 0.0);
    ComputeConstants();
    NormaliseProportions();
}

// Copies the count and sub-classes only. Data, labels and posteriors of other stay as they were,
// and Run gives the result its data afterwards.
void CGaussMixtureModel::cMixture::CopyTo(cMixture& other) const
{
    other.m_K = m_K;
    other.m_Classes.assign(m_Classes.begin(), m_Classes.begin() + m_K);
    // Each copy owns its matrices.
    for (cSubClass& c : other.m_Classes) {
        c.m_R.Detach();
        c.m_Rinv.Detach();
    }
}

void CGaussMixtureModel::cMixture::Cluster(cMixture& result, int target)
{
    double rMin = MinVariance();
    // Written as a negation so that NaN takes this branch too. Data that are all 5 get 1e-12 * 25
    // = 2.5e-11, and data that are all 0 get 1.
    if (!(rMin > 0.0)) {
        // Constant data: a regulariser on the data's own scale keeps the covariances invertible.
        double scale = 0.0;
        for (int i = 0; i < m_N; ++i)
            for (int j = 0; j < m_D; ++j)
                scale = std::max(scale, std::fabs(m_Data.At(std::uint32_t(i), std::uint32_t(j))));
        rMin = scale > 0.0 ? 1e-12 * scale * scale : 1.0;
    }
    // Starts from at most half the usable count: 100 rows of 2 parameters give 16 instead of 20.
    // At 0 no sub-classes remain, the steps below have nothing to fit, and Run reports a count of
    // 0.
    const int half = std::max(0, MaxClasses() / 2);
    if (m_K > half) SetNumClasses(half);
    if (m_pProgress) m_pProgress->SetRange(0, std::max(m_K, 1));
    Seed(rMin);
    double best = Refine(rMin);
    CopyTo(result);
    if (target > 0) {
        // Merging only lowers the count, so a target above the starting count yields the starting
        // count.
        while (m_K > target) {
            MergeClosest();
            Refine(rMin);
            CopyTo(result);
        }
        return;
    }
    while (m_K >= 2) {
        MergeClosest();
        const double l = Refine(rMin);
        // The fit goes on down to one sub-class even after the length rises, since a smaller count
        // may still beat the best so far. On a tie the larger count stays.
        if (l < best) {
            best = l;
            CopyTo(result);
        }
    }
}

// Gives each row the sub-class of highest density. Unlike in EStep, the proportions play no part,
// and a tie goes to the lower index.
void CGaussMixtureModel::cMixture::Classify()
{
    for (int k = 0; k < m_K; ++k) m_Classes[std::size_t(k)].PrepareClassify(k);
    m_Labels.resize(std::size_t(m_N), 0);
    for (int i = 0; i < m_N; ++i) {
        const double* x = m_Data.GetElementPtr(std::uint32_t(i), 0);
        int label = 0;
        double best = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < m_K; ++k) {
            const cSubClass& c = m_Classes[std::size_t(k)];
            const double* inv = c.m_Rinv.GetElementPtr(0, 0);
            double v = c.m_G;
            for (int a = 0; a < m_D; ++a) {
                const double da = x[a] - c.m_Mean[std::size_t(a)];
                v -= 0.5 * da * da * inv[a * m_D + a];
                // The inverse is symmetric, so each off-diagonal pair is visited once and the
                // factor 0.5 cancels against the two equal terms.
                for (int b = a + 1; b < m_D; ++b) v -= da * (x[b] - c.m_Mean[std::size_t(b)]) * inv[a * m_D + b];
            }
            if (k == 0 || v > best) {
                best = v;
                label = k;
            }
        }
        m_Labels[std::size_t(i)] = label;
    }
}

// --- The model ---

CGaussMixtureModel::CGaussMixtureModel(const CDoubleMatrix& data, bool sort)
    : m_bSort(sort), m_NumRows(int(data.GetNumRows()))
{
    m_Work.SetData(data);
}

// The statistics are cleared before fitting, so a cancelled run leaves them empty. Classify must
// precede the copy of the labels, and ListStats must precede SortClusters, which reorders both
// together.
std::pair<int, std::valarray<int>> CGaussMixtureModel::Run(int target, IProgress* progress)
{
    m_Stats.clear();
    m_Work.SetProgress(progress);
    m_Work.SetNumClasses(kStartClasses);
    m_Result.SetNumClasses(kStartClasses);
    m_Work.Cluster(m_Result, target);
    m_Work.FreeClasses();
    m_Result.SetData(m_Work.GetData());
    if (m_Result.GetK() <= 0) return {0, {}};
    m_Result.Classify();
    // A copy, so sorting renumbers the returned labels while those in m_Result keep the order of
    // the fit.
    std::valarray<int> labels = m_Result.GetLabels();
    ListStats();
    if (m_bSort) SortClusters(labels);
    return {m_Result.GetK(), labels};
}

void CGaussMixtureModel::ListStats()
{
    m_Stats.clear();
    for (int k = 0; k < m_Result.GetK(); ++k) {
        const cSubClass& c = m_Result.GetClass(k);
        cSubClassStats s;
        s.m_Prop = c.m_Pi;
        s.m_Mean = c.m_Mean;
        s.m_Covar = c.m_R;
        s.m_Covar.Detach();
        m_Stats.push_back(std::move(s));
    }
}

void CGaussMixtureModel::SortClusters(std::valarray<int>& labels)
{
    std::vector<std::pair<double, int>> order;
    // The old index is the second key, so equal variances keep their order.
    for (std::size_t k = 0; k < m_Stats.size(); ++k) order.emplace_back(m_Stats[k].m_Covar.At(0, 0), int(k));
    std::sort(order.begin(), order.end());
    std::vector<int> place(order.size());
    // The inverse permutation maps an old label to its new place. Variances 9, 1 and 4 sort as old
    // classes 1, 2, 0, so place is {2, 0, 1} and a label 0 becomes 2.
    for (std::size_t r = 0; r < order.size(); ++r) place[std::size_t(order[r].second)] = int(r);
    for (int& l : labels) l = place[std::size_t(l)];
    std::vector<cSubClassStats> sorted;
    for (const auto& o : order) sorted.push_back(m_Stats[std::size_t(o.second)]);
    m_Stats = std::move(sorted);
}

std::string CGaussMixtureModel::FormatStats() const
{
    std::string text;
    for (std::size_t k = 0; k < m_Stats.size(); ++k) {
        const cSubClassStats& s = m_Stats[k];
        // Numbered from 1 in the text, while the labels from Run start at 0.
        text += StrFormat("sub class %d\r\n", int(k + 1));
        text += StrFormat("\tprop:\t%lf\r\n", s.m_Prop);
        text += "\tmeans\t";
        for (double m : s.m_Mean) text += StrFormat("%lf\t", m);
        text += "\r\n\tcovar\r\n";
        for (std::uint32_t i = 0; i < s.m_Covar.GetNumRows(); ++i) {
            text += "\t";
            for (std::uint32_t j = 0; j < s.m_Covar.GetNumCols(); ++j) text += StrFormat("%lf\t", s.m_Covar.At(i, j));
            text += "\r\n";
        }
    }
    return text;
}

// Prints square roots of the covariance elements; with one parameter that is the standard
// deviation, so a variance of 4 shows as 2.000000.
std::string CGaussMixtureModel::FormatStats1D() const
{
    std::string text;
    for (std::size_t k = 0; k < m_Stats.size(); ++k) {
        const cSubClassStats& s = m_Stats[k];
        text += StrFormat("sub class %d\r\n", int(k + 1));
        text += StrFormat("\tprop:\t%lf\r\n", s.m_Prop);
        text += "\tmean\t";
        for (double m : s.m_Mean) text += StrFormat("%lf\t", m);
        text += "\r\n\ts.d.";
        for (std::uint32_t i = 0; i < s.m_Covar.GetNumRows(); ++i) {
            text += "\t";
            for (std::uint32_t j = 0; j < s.m_Covar.GetNumCols(); ++j)
                text += StrFormat("%lf\t", std::sqrt(s.m_Covar.At(i, j)));
            text += "\r\n";
        }
    }
    return text;
}
