#include "numerics/LuDecomposition.h"

#include <cmath>
#include <utility>
#include <vector>

namespace numerics {

void LUDCMP(double** a, int n, int* indx, double& parity)
{
    const double kTiny = 1.0e-20;
    // Implicit scaling: each row's scale is the reciprocal of its largest absolute entry.
    std::vector<double> scale(static_cast<std::size_t>(n > 0 ? n : 0) + 1);
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double t = std::fabs(a[i][j]);
            if (t > big) big = t;
        }
        if (big == 0.0) throw CSingularMatrixError("Singular matrix in routine LUDCMP.");
        scale[i] = 1.0 / big;
    }
    parity = 1.0;
    for (int j = 1; j <= n; ++j) {
        // Elements above the diagonal.
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        // On and below the diagonal, looking for the largest scaled pivot (the later row on a tie).
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double dum = scale[i] * std::fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
            parity = -parity;
            scale[imax] = scale[j];
        }
        indx[j] = imax;
        if (a[j][j] == 0.0) a[j][j] = kTiny;
        if (j != n) {
            const double dum = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i) a[i][j] *= dum;
        }
    }
}

void lubksb(double** a, int n, const int* indx, double* b)
{
    // Forward substitution, unscrambling the permutation as we go; ii is the first non-zero
    // element of the permuted right-hand side (0 while there is none).
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (ii) {
            for (int j = ii; j <= i - 1; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            ii = i;
        }
        b[i] = sum;
    }
    // Back substitution.
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

}  // namespace numerics
