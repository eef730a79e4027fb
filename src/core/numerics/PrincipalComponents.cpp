/*
 * Finds principal components by forming a symmetric cross-product matrix, reducing it to
 * tridiagonal form with tred2 and diagonalising that with tqli, which must run in this order on
 * the same arrays. FindPrincipalComponents works in place on one-based data, while CentredPCA
 * copies a flat row-major table and can solve the smaller of two equivalent problems. Both sort
 * the eigenvectors through an index list instead of moving columns, and both turn a failed
 * convergence into a note, carrying on with what was reached. The remaining functions are separate
 * statistics helpers: moments, correlation and cross-product matrices, and selection of the k-th
 * smallest value.
 */
#include "numerics/PrincipalComponents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numerics/LuDecomposition.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

namespace numerics {

namespace {

// Frees one-based blocks of the allocators when the analysis ends, also by an exception.
struct CDoubleVectorGuard {
    double* v;
    long hi;
    ~CDoubleVectorGuard() { release_dvector(v, 1, hi); }
};
struct CDoubleMatrixGuard {
    double** m;
    long n;
    ~CDoubleMatrixGuard() { release_double_matrix(m, 1, n, 1, n); }
};
struct CIntVectorGuard {
    int* v;
    long hi;
    ~CIntVectorGuard() { release_ivector(v, 1, hi); }
};

// symmat[j1][j2] = symmat[j2][j1] = sum_i data[i][j1] data[i][j2] over one-based data[1..n][1..m],
// summed in T.
template <class T>
void SymmetricCrossProducts(T** data, int n, int m, T** symmat)
{
    for (int j1 = 1; j1 <= m; ++j1) {
        // Starting at j1 computes the upper triangle alone; the mirrored store below fills the
        // rest.
        for (int j2 = j1; j2 <= m; ++j2) {
            T sum = 0;
            for (int i = 1; i <= n; ++i) sum += data[i][j1] * data[i][j2];
            symmat[j1][j2] = sum;
            symmat[j2][j1] = sum;
        }
    }
}

}  // namespace

// Factoring out the larger magnitude keeps the squares from overflowing or underflowing: for 3 and
// 4 it computes 4 * sqrt(1 + 0.75 * 0.75) = 5. Two zeros return 0 before the division could give 0
// / 0.
double Hypotenuse(double a, double b)
{
    const double absa = std::fabs(a);
    const double absb = std::fabs(b);
    if (absa > absb) return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
    return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

// Leaves data centred in place, which FindPrincipalComponents relies on when it projects the rows
// later. The matrix holds plain sums of products, not divided by the number of observations, so
// the eigenvalues are sums of squares rather than variances.
void covcol(double** data, int nObs, int nVar, double** symmat, double* mean)
{
    for (int j = 1; j <= nVar; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= nObs; ++i) sum += data[i][j];
        mean[j] = sum / nObs;
    }
    for (int i = 1; i <= nObs; ++i)
        for (int j = 1; j <= nVar; ++j) data[i][j] -= mean[j];
    SymmetricCrossProducts(data, nObs, nVar, symmat);
}

// Householder reduction of the symmetric matrix a. On return d holds the diagonal, e[2..n] the
// elements beside it with e[1] = 0, and a is replaced by the orthogonal matrix that tqli needs as
// its starting z. Rows are eliminated from the last upwards, and the transformations are then
// multiplied together from the first row down. Cancelling throws and leaves a half transformed.
void tred2(double** a, int n, double* d, double* e, IProgress* progress)
{
    CProgressPoll poll(progress);
    for (int i = n; i >= 2; --i) {
        if (poll.Poll(n - i)) throw CPcaCancelled();
        const int l = i - 1;
        double h = 0.0;
        double scale = 0.0;
        if (l > 1) {
            for (int k = 1; k <= l; ++k) scale += std::fabs(a[i][k]);
            if (scale == 0.0) {
                // Here h stays 0, and the accumulation below reads that zero from d[i] as "no
                // transformation for this row".
                e[i] = a[i][l];   // nothing to reflect
            } else {
                // Scaling keeps h from overflowing or underflowing; e[i] is multiplied back by
                // scale.
                for (int k = 1; k <= l; ++k) {
                    a[i][k] /= scale;
                    h += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                // g takes the sign opposite to f so that f - g adds magnitudes and loses no
                // digits. Leaving the scaling aside, the row (3, 4) has h = 25, f = 4 and g = -5;
                // then h becomes 45 and the row (3, 9), and 45 is half the squared length of that
                // vector.
                double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e[i] = scale * g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0.0;
                for (int j = 1; j <= l; ++j) {
                    // Column i above the diagonal keeps the vector divided by h for the
                    // accumulation; the reduction itself works from the lower triangle.
                    a[j][i] = a[i][j] / h;
                    g = 0.0;
                    for (int k = 1; k <= j; ++k) g += a[j][k] * a[i][k];
                    // Elements right of the diagonal are read from their mirror a[k][j], because
                    // only the lower triangle is kept up to date.
                    for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
                    e[j] = g / h;
                    f += e[j] * a[i][j];
                }
                const double hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = a[i][j];
                    // e[1..l] is scratch space at this point. The entries up to j are already
                    // corrected when row j is updated, which is all the inner loop reads, and the
                    // final values are stored when i comes down to them.
                    e[j] = g = e[j] - hh * f;
                    for (int k = 1; k <= j; ++k) a[j][k] -= (f * e[k] + g * a[i][k]);
                }
            }
        } else {
            e[i] = a[i][l];
        }
        // d[i] carries h over to the accumulation and receives the real diagonal element there.
        d[i] = h;
    }
    d[1] = 0.0;
    e[1] = 0.0;
    // Accumulate the transformations.
    for (int i = 1; i <= n; ++i) {
        if (poll.Poll(n + i)) throw CPcaCancelled();
        const int l = i - 1;
        // False for row 1 and for rows that needed no reflection, whose division by h never took
        // place.
        if (d[i] != 0.0) {
            for (int j = 1; j <= l; ++j) {
                double g = 0.0;
                for (int k = 1; k <= l; ++k) g += a[i][k] * a[k][j];
                for (int k = 1; k <= l; ++k) a[k][j] -= g * a[k][i];
            }
        }
        // The diagonal element must be saved before row and column i are reset to those of the
        // identity, which prepares the block for the next larger transformation.
        d[i] = a[i][i];
        a[i][i] = 1.0;
        for (int j = 1; j <= l; ++j) a[j][i] = a[i][j] = 0.0;
    }
}

// QL iteration with implicit shifts on the output of tred2. d becomes the eigenvalues, in no
// guaranteed order, and column k of z the eigenvector for d[k]; e is destroyed. If convergence
// fails it throws with d and z partly processed, and the callers here go on to use them.
void tqli(double* d, double* e, int n, double** z, IProgress* progress)
{
    CProgressPoll poll(progress);
    // After this shift e[i] couples d[i] with d[i + 1], the indexing the loops below assume.
    for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
    if (n >= 1) e[n] = 0.0;
    for (int l = 1; l <= n; ++l) {
        if (poll.Poll(2 * n + l)) throw CPcaCancelled();
        int iter = 0;
        int m;
        do {
            // Look for a negligible off-diagonal element to split the matrix.
            for (m = l; m <= n - 1; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                // The element is negligible once adding it no longer changes the sum in double
                // precision: beside dd = 1, 1e-17 vanishes and 1e-15 does not. If no such element
                // is found, m ends at n.
                if (std::fabs(e[m]) + dd == dd) break;
            }
            if (m != l) {
                // Each eigenvalue gets 30 sweeps; needing a 31st throws.
                if (iter++ == 30) throw CEigenError("No convergence in QL algorithm finding Eigenvalues");
                // Shift from the leading 2 x 2 block.
                double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
                double r = Hypotenuse(g, 1.0);
                // Giving the root the sign of g keeps the denominator away from zero and selects
                // the eigenvalue of the block nearer to d[l].
                g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
                double s = 1.0;
                double c = 1.0;
                double p = 0.0;
                int i;
                // Plane rotations run from m - 1 back to l, pushing the one element outside the
                // tridiagonal form along until it drops out at the end.
                for (i = m - 1; i >= l; --i) {
                    double f = s * e[i];
                    const double b = c * e[i];
                    e[i + 1] = (r = Hypotenuse(f, g));
                    // Both f and g are zero, so s and c cannot be formed. The pending change p is
                    // taken off d[i + 1] and the sweep is abandoned.
                    if (r == 0.0) {   // recover from underflow
                        d[i + 1] -= p;
                        e[m] = 0.0;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d[i + 1] - p;
                    r = (d[i] - g) * s + 2.0 * c * b;
                    d[i + 1] = g + (p = s * r);
                    g = c * r - b;
                    // The same rotation is applied to two columns of z, which keeps them in step
                    // with d.
                    for (int k = 1; k <= n; ++k) {
                        f = z[k][i + 1];
                        z[k][i + 1] = s * z[k][i] + c * f;
                        z[k][i] = c * z[k][i] - s * f;
                    }
                }
                // In a do-while loop, continue goes to the m != l test, which holds here, so the
                // split search starts again without the updates below.
                if (r == 0.0 && i >= l) continue;
                d[l] -= p;
                e[l] = g;
                e[m] = 0.0;
            }
        } while (m != l);
    }
}

// data is one-based and is overwritten: columns 1 to nComp receive the scores and later columns
// keep the centred values. eigenvalues and loadings are zero-based, and all nVar eigenvalues are
// written whatever nComp is. The returned notes report numerical trouble that did not stop the
// analysis.
std::vector<std::string> FindPrincipalComponents(double** data, int nVar, int nObs, double* eigenvalues,
                                                 double** loadings, bool addMean, int nComp)
{
    if (nVar < 1 || nObs < 1 || nComp < 1 || nComp > nVar)
        throw CNumericError(StrFormat("Principal components need at least one observation and variable and "
                                      "1 to %d components (asked for %d)", nVar, nComp));
    IHost& host = Host();
    std::vector<std::string> notes;

    CDoubleMatrixGuard symmat{double_matrix(1, nVar, 1, nVar), nVar};
    CDoubleVectorGuard mean{dvector(1, nVar), nVar};
    host.Trace("starting covcol in FindPrincipalComponents\n");
    covcol(data, nObs, nVar, symmat.m, mean.v);

    CDoubleVectorGuard d{dvector(1, nVar), nVar};
    CDoubleVectorGuard e{dvector(1, nVar), nVar};
    host.Trace("starting tred2 in FindPrincipalComponents\n");
    tred2(symmat.m, nVar, d.v, e.v);

    host.Trace("starting tqli in FindPrincipalComponents\n");
    try {
        tqli(d.v, e.v, nVar, symmat.m);
    } catch (const CEigenError& err) {
        notes.push_back(std::string("Note: ") + err.what());
    }

    // Component k is the eigenvector column of the k-th largest eigenvalue. The QL iteration mostly
    // leaves them ascending, so the columns are taken from the last one back, and any it left out of
    // order are sorted in.
    std::vector<int> col(static_cast<std::size_t>(nVar) + 1);
    // For nVar = 3 the list starts as 3, 2, 1; the stable sort leaves equal eigenvalues in that
    // order.
    for (int k = 1; k <= nVar; ++k) col[std::size_t(k)] = nVar - k + 1;
    std::stable_sort(col.begin() + 1, col.end(), [&d](int a, int b) { return d.v[a] > d.v[b]; });
    for (int k = 0; k < nVar; ++k) eigenvalues[k] = d.v[col[std::size_t(k) + 1]];
    for (int i = 1; i <= nVar; ++i)
        for (int k = 1; k <= nComp; ++k) loadings[i - 1][k - 1] = symmat.m[i][col[std::size_t(k)]];

    // Scores of the centred rows.
    std::vector<double> r(static_cast<std::size_t>(nVar) + 1);
    for (int i = 1; i <= nObs; ++i) {
        // The row is copied first because writing score k into data[i][k] would destroy a value
        // that the next component still needs.
        for (int j = 1; j <= nVar; ++j) r[j] = data[i][j];
        for (int k = 1; k <= nComp; ++k) {
            double sum = 0.0;
            for (int j = 1; j <= nVar; ++j) sum += r[j] * symmat.m[j][col[std::size_t(k)]];
            data[i][k] = sum;
        }
    }

    if (addMean) {
        // The coordinates of the mean in the eigenvector basis, added to every score.
        CIntVectorGuard indx{ivector(1, nVar), nVar};
        double parity = 0.0;
        try {
            // The decomposition overwrites the eigenvectors in symmat, so it has to come after the
            // loadings and scores have been taken. If it fails, the scores stay centred.
            LUDCMP(symmat.m, nVar, indx.v, parity);
        } catch (const CSingularMatrixError& err) {
            notes.push_back(std::string(err.what()) + " Reconstruction not possible.");
            return notes;
        }
        // The solution replaces the mean and is indexed by matrix column, hence the lookup through
        // col in the loop below.
        lubksb(symmat.m, nVar, indx.v, mean.v);
        for (int i = 1; i <= nObs; ++i)
            for (int k = 1; k <= nComp; ++k) data[i][k] += mean.v[col[std::size_t(k)]];
    }
    return notes;
}

// Leaves table unchanged and returns everything in zero-based row-major vectors. comps is clamped
// to 1..cols rather than rejected, whereas a table whose size does not match rows times cols
// throws.
cCentredPCA CentredPCA(const std::vector<double>& table, int rows, int cols, int comps, IProgress* progress)
{
    if (rows < 1 || cols < 1 || table.size() != std::size_t(rows) * std::size_t(cols))
        throw CNumericError("Principal components need a table of at least one row and one column");
    cCentredPCA r;
    r.rows = rows;
    r.cols = cols;
    r.comps = std::clamp(comps, 1, cols);
    const auto R = std::size_t(rows), C = std::size_t(cols), K = std::size_t(r.comps);
    // The centred table.
    r.means.assign(C, 0.0);
    for (std::size_t i = 0; i < R; ++i)
        for (std::size_t j = 0; j < C; ++j) r.means[j] += table[i * C + j];
    for (double& m : r.means) m /= double(rows);
    std::vector<double> x(table.size());
    for (std::size_t i = 0; i < R; ++i)
        for (std::size_t j = 0; j < C; ++j) x[i * C + j] = table[i * C + j] - r.means[j];

    // The smaller cross-product matrix: of the columns (G = X'X) or of the rows (H = XX').
    const bool byColumns = cols <= rows;
    const int m = byColumns ? cols : rows;
    const auto M = std::size_t(m);
    // tred2 reports steps up to 2m, tqli 2m + 1 to 3m, and the scores stay at 3m.
    if (progress) progress->SetRange(0, 3 * std::int64_t(m) + 1);
    CProgressPoll poll(progress);
    CDoubleMatrixGuard a{double_matrix(1, m, 1, m), m};
    for (int p = 1; p <= m; ++p)
        for (int q = 1; q <= m; ++q) a.m[p][q] = 0.0;
    if (byColumns) {
        std::vector<double> g(M * M, 0.0);
        // Adding row by row walks the table in storage order; only the upper triangle of g is
        // filled.
        for (std::size_t i = 0; i < R; ++i) {
            if ((i & 255) == 0 && poll.Poll(0)) throw CPcaCancelled();
            const double* row = &x[i * C];
            for (std::size_t p = 0; p < C; ++p) {
                const double v = row[p];
                double* gp = &g[p * M];
                for (std::size_t q = p; q < C; ++q) gp[q] += v * row[q];
            }
        }
        for (std::size_t p = 0; p < M; ++p)
            for (std::size_t q = p; q < M; ++q) a.m[p + 1][q + 1] = a.m[q + 1][p + 1] = g[p * M + q];
    } else {
        for (std::size_t p = 0; p < R; ++p) {
            if (poll.Poll(0)) throw CPcaCancelled();
            for (std::size_t q = p; q < R; ++q) {
                double sum = 0.0;
                for (std::size_t j = 0; j < C; ++j) sum += x[p * C + j] * x[q * C + j];
                a.m[p + 1][q + 1] = a.m[q + 1][p + 1] = sum;
            }
        }
    }

    CDoubleVectorGuard d{dvector(1, m), m};
    CDoubleVectorGuard e{dvector(1, m), m};
    tred2(a.m, m, d.v, e.v, progress);
    try {
        tqli(d.v, e.v, m, a.m, progress);
    } catch (const CEigenError& err) {
        r.notes.push_back(std::string("Note: ") + err.what());
    }
    // Largest first; rounding can leave an eigenvalue of a singular matrix a little below 0.
    std::vector<int> order(M);
    for (int k = 0; k < m; ++k) order[std::size_t(k)] = m - k;
    std::stable_sort(order.begin(), order.end(), [&d](int p, int q) { return d.v[p] > d.v[q]; });
    r.eigen.resize(M);
    for (std::size_t k = 0; k < M; ++k) r.eigen[k] = std::max(0.0, d.v[order[k]]);
    // The limit is relative to the largest eigenvalue, so it follows the scale of the data.
    const double zero = 1e-12 * (r.eigen.empty() ? 0.0 : r.eigen[0]);

    r.loadings.assign(C * K, 0.0);
    r.scores.assign(R * K, 0.0);
    // When more components are asked for than there are rows, the extra columns keep their zeros.
    for (std::size_t k = 0; k < K && k < M; ++k) {
        const int col = order[k];
        if (byColumns) {
            for (std::size_t j = 0; j < C; ++j) r.loadings[j * K + k] = a.m[j + 1][col];
        } else {
            // The column weights from the row vector u: v = X'u / sqrt(lambda); none for lambda 0.
            const double lambda = r.eigen[k];
            if (!(lambda > zero)) continue;
            // X'u has length sqrt(lambda), so for lambda = 4 the factor 0.5 brings the loadings to
            // unit length.
            const double f = 1.0 / std::sqrt(lambda);
            for (std::size_t j = 0; j < C; ++j) {
                double sum = 0.0;
                for (std::size_t i = 0; i < R; ++i) sum += x[i * C + j] * a.m[i + 1][col];
                r.loadings[j * K + k] = sum * f;
            }
        }
        // The sign that makes the largest loading positive.
        std::size_t big = 0;
        for (std::size_t j = 1; j < C; ++j)
            if (std::fabs(r.loadings[j * K + k]) > std::fabs(r.loadings[big * K + k])) big = j;
        // An eigenvector's sign is arbitrary; (0.6, -0.8) becomes (-0.6, 0.8). This precedes the
        // scores so that they carry the same sign.
        if (r.loadings[big * K + k] < 0.0)
            for (std::size_t j = 0; j < C; ++j) r.loadings[j * K + k] = -r.loadings[j * K + k];
    }
    // Scores: the centred rows on the loadings.
    for (std::size_t i = 0; i < R; ++i) {
        if ((i & 1023) == 0 && poll.Poll(3 * std::int64_t(m))) throw CPcaCancelled();
        const double* row = &x[i * C];
        for (std::size_t k = 0; k < K; ++k) {
            double sum = 0.0;
            for (std::size_t j = 0; j < C; ++j) sum += row[j] * r.loadings[j * K + k];
            r.scores[i * K + k] = sum;
        }
    }
    return r;
}

// The mean is summed in double and the powers of the deviations in float. The values 1, 2, 3, 4
// give mean 2.5, mean absolute deviation 1, variance 5 / 3 and skewness 0. Constant data leaves
// skew and curt at 0.
void MOMENT(const double* data, int n, float& ave, float& adev, float& sdev, float& var, float& skew,
            float& curt)
{
    if (n < 2 || !data) throw CNumericError("MOMENT needs at least 2 values");
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += data[j];
    const double mean = s / n;
    ave = static_cast<float>(mean);
    float sumAbs = 0.0f, sum2 = 0.0f, sum3 = 0.0f, sum4 = 0.0f;
    double ep = 0.0;
    for (int j = 0; j < n; ++j) {
        const double d = data[j] - mean;
        ep += d;
        sumAbs += static_cast<float>(std::fabs(d));
        const float p2 = static_cast<float>(d * d);
        sum2 += p2;
        sum3 += static_cast<float>(d * d * d);
        sum4 += static_cast<float>(d * d * d * d);
    }
    adev = sumAbs / n;
    // ep would be zero in exact arithmetic; its square corrects the variance for rounding in the
    // mean.
    var = static_cast<float>((sum2 - ep * ep / n) / (n - 1));
    sdev = std::sqrt(var);
    skew = 0.0f;
    curt = 0.0f;
    if (var != 0.0f) {
        skew = sum3 / (n * var * sdev);
        curt = sum4 / (n * var * var) - 3.0f;
    } else {
        Host().Trace("No skew/kurtosis when variance = 0 (in MOMENT)\n");
    }
}

// Overwrites data with standardised columns. Each is divided by sqrt(n) times its standard
// deviation, itself taken with divisor n, so that a plain sum of products is already the
// correlation. The eps limit is absolute: a column with standard deviation 0.004 counts as
// constant.
void CorrelationMatrix(double** data, int n, int m, double** symmat, double* mean)
{
    const double eps = 0.005;
    std::vector<double> sd(static_cast<std::size_t>(m > 0 ? m : 0) + 1);
    for (int j = 1; j <= m; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= n; ++i) sum += data[i][j];
        mean[j] = sum / n;
    }
    for (int j = 1; j <= m; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= n; ++i) sum += (data[i][j] - mean[j]) * (data[i][j] - mean[j]);
        sd[j] = std::sqrt(sum / n);
        if (sd[j] <= eps) sd[j] = 1.0;   // a (nearly) constant column is left unscaled
    }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) data[i][j] = (data[i][j] - mean[j]) / (std::sqrt(static_cast<double>(n)) * sd[j]);
    for (int j1 = 1; j1 <= m; ++j1) {
        // Set outright, so a constant column also shows 1 on the diagonal.
        symmat[j1][j1] = 1.0;
        for (int j2 = j1 + 1; j2 <= m; ++j2) {
            double sum = 0.0;
            for (int i = 1; i <= n; ++i) sum += data[i][j1] * data[i][j2];
            symmat[j1][j2] = sum;
            symmat[j2][j1] = sum;
        }
    }
}

// Sums in single precision without centring, and leaves data unchanged.
void CrossProductMatrix(float** data, int n, int m, float** symmat) { SymmetricCrossProducts(data, n, m, symmat); }

// Quickselect on one-based arr[1..n], which is reordered: afterwards nothing before arr[k] is
// larger than it and nothing after it is smaller. Each round partitions the range l..ir and keeps
// the side that contains k.
float SelectKthSmallest(unsigned long k, unsigned long n, float* arr)
{
    if (k < 1 || k > n || !arr) throw CNumericError("SelectKthSmallest: k must lie between 1 and n");
    unsigned long l = 1;
    unsigned long ir = n;
    for (;;) {
        if (ir <= l + 1) {
            if (ir == l + 1 && arr[ir] < arr[l]) std::swap(arr[l], arr[ir]);
            return arr[k];
        }
        // Median of the first, middle and last elements, moved next to the left end, with the
        // smaller and larger of the three as sentinels at l and ir.
        const unsigned long mid = (l + ir) >> 1;
        std::swap(arr[mid], arr[l + 1]);
        if (arr[l] > arr[ir]) std::swap(arr[l], arr[ir]);
        if (arr[l + 1] > arr[ir]) std::swap(arr[l + 1], arr[ir]);
        if (arr[l] > arr[l + 1]) std::swap(arr[l], arr[l + 1]);
        unsigned long i = l + 1;
        unsigned long j = ir;
        const float a = arr[l + 1];
        for (;;) {
            // Neither scan checks bounds; the sentinels at both ends stop them.
            do ++i; while (arr[i] < a);
            do --j; while (arr[j] > a);
            if (j < i) break;
            std::swap(arr[i], arr[j]);
        }
        // The pivot moves to its final sorted position j.
        arr[l + 1] = arr[j];
        arr[j] = a;
        // When j equals k both limits move and cross, so the next round returns arr[k].
        if (j >= k) ir = j - 1;
        if (j <= k) l = i;
    }
}

}  // namespace numerics
