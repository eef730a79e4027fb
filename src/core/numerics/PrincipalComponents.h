#pragma once
// Principal component analysis by eigen-decomposition of the cross-product matrix of the centred
// data (Householder tridiagonalisation, then the QL algorithm with implicit shifts), and a few
// statistics routines of the same group. Matrices and vectors are ONE-based (indices from 1), as
// the allocators of Allocators.h make them, except where noted.
#include <stdexcept>
#include <string>
#include <vector>

#include "numerics/Allocators.h"   // CNumericError

class IProgress;

// Thrown by tqli when an eigenvalue needs more than 30 iterations; what() is
// "No convergence in QL algorithm finding Eigenvalues".
class CEigenError : public CNumericError {
public:
    using CNumericError::CNumericError;
};

// Thrown by a principal-component analysis the user cancels; what() is "Cancelled".
class CPcaCancelled : public std::runtime_error {
public:
    CPcaCancelled() : std::runtime_error("Cancelled") {}
};

namespace numerics {

// Principal components of the columns of a rows x cols table (one row per observation, row by row),
// each column centred by its mean, from the eigen-decomposition of the smaller of the two
// cross-product matrices of the centred table: cols x cols, or rows x rows when there are fewer
// rows. Both give the same components (signs aside); the cost grows with rows x cols x min(rows,
// cols), so thousands of short waveforms take milliseconds. Each component's sign makes its
// loading of largest magnitude positive.
struct cCentredPCA {
    int rows = 0, cols = 0, comps = 0;
    std::vector<double> eigen;        // min(rows, cols) values, largest first: the sums of squares
                                      // along the components (rows x the variance along each)
    std::vector<double> loadings;     // cols x comps, row by row: the weight of column j in component k
                                      // (unit vectors; all 0 for a component of eigenvalue 0 when the
                                      // rows are fewer)
    std::vector<double> scores;       // rows x comps, row by row: the centred row on component k
    std::vector<double> means;        // the column means
    std::vector<std::string> notes;   // "Note: " and the text of a failed QL iteration

    double Loading(int j, int k) const { return loadings[std::size_t(j) * std::size_t(comps) + std::size_t(k)]; }
    double Score(int i, int k) const { return scores[std::size_t(i) * std::size_t(comps) + std::size_t(k)]; }
};
// Needs rows, cols >= 1 and table.size() == rows x cols (CNumericError otherwise); comps is limited
// to 1 .. cols. The progress object (may be null) is polled for Cancel (CPcaCancelled).
cCentredPCA CentredPCA(const std::vector<double>& table, int rows, int cols, int comps, IProgress* progress = nullptr);

// PCA of data[1..nObs][1..nVar] (one row per observation):
// - data is centred in place (every column); columns 1..nComp are then replaced by the scores of
//   components 1..nComp (plus the projection of the column means when addMean is set);
// - eigenvalues[0..nVar-1] (zero-based) receive all eigenvalues, largest first; each is nObs times
//   the variance along its component;
// - loadings[i][k] (zero-based, nVar rows of at least nComp) is the weight of variable i + 1 in
//   component k + 1.
// Returns the notes for the caller to show, in order (none when all went well): a QL failure gives
// "Note: " and its text and the analysis goes on with what it has; with addMean, a failed LU
// decomposition of the eigenvector matrix gives its text and " Reconstruction not possible." and
// the scores stay without the mean. Needs 1 <= nComp <= nVar and nObs >= 1 (CNumericError otherwise).
std::vector<std::string> FindPrincipalComponents(double** data, int nVar, int nObs, double* eigenvalues,
                                                 double** loadings, bool addMean, int nComp);

// Column means into mean[1..nVar], data centred in place, symmat[1..nVar][1..nVar] the plain sum
// of cross-products of the centred columns.
void covcol(double** data, int nObs, int nVar, double** symmat, double* mean);
// Householder reduction of the symmetric a[1..n][1..n] to tridiagonal form: d[1..n] the diagonal,
// e[2..n] the sub-diagonal (e[1] = 0), a the accumulated orthogonal matrix. A progress object (may
// be null) is polled for Cancel (CPcaCancelled).
void tred2(double** a, int n, double* d, double* e, IProgress* progress = nullptr);
// Eigenvalues (into d) and eigenvectors (columns of z, which holds tred2's matrix on entry) of the
// tridiagonal matrix d, e by the QL algorithm with implicit shifts; not sorted. e is destroyed.
// Throws CEigenError after 30 iterations on one eigenvalue, CPcaCancelled when cancelled.
void tqli(double* d, double* e, int n, double** z, IProgress* progress = nullptr);
// sqrt(a^2 + b^2) without overflow.
double Hypotenuse(double a, double b);

// Moments of data[0..n-1] (zero-based): mean, mean absolute deviation, standard deviation, variance
// (divisor n - 1, with the round-off correction), skewness and kurtosis (excess). With zero variance
// skewness and kurtosis are 0 and a diagnostic trace is written. Needs n >= 2 (CNumericError).
void MOMENT(const double* data, int n, float& ave, float& adev, float& sdev, float& var, float& skew,
            float& curt);
// Correlation matrix of data[1..n][1..m] into symmat[1..m][1..m]; mean[1..m] receives the column
// means. data is standardised in place by (x - mean)/(sqrt(n) sd), sd with divisor n, and an sd of
// 0.005 or less counting as 1.
void CorrelationMatrix(double** data, int n, int m, double** symmat, double* mean);
// symmat[j1][j2] = sum_i data[i][j1] data[i][j2] over data[1..n][1..m], no centring.
void CrossProductMatrix(float** data, int n, int m, float** symmat);
// Rearranges arr[1..n] until arr[k] holds the k-th smallest value (smaller ones before it, larger
// after) and returns it. Needs 1 <= k <= n (CNumericError otherwise).
float SelectKthSmallest(unsigned long k, unsigned long n, float* arr);

}  // namespace numerics
