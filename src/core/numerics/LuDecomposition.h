#pragma once
// LU decomposition (Crout's method with partial pivoting on implicitly scaled rows) and solving
// with the factors. Both work in place on ONE-based arrays (indices 1..n) such as double_matrix,
// dvector and ivector make.
#include "numerics/Allocators.h"   // CNumericError

// Thrown by LUDCMP for a matrix with a row of zeros; what() is "Singular matrix in routine LUDCMP.".
class CSingularMatrixError : public CNumericError {
public:
    using CNumericError::CNumericError;
};

namespace numerics {

// Replaces a (1..n x 1..n) by its LU factors (L's unit diagonal not stored), records the row
// permutation in indx[1..n] and sets parity to +1 or -1 (even or odd number of interchanges).
// A pivot of exactly 0 becomes 1e-20, so a matrix that turns singular during the elimination still
// factors. A row of zeros (or of NaN) throws CSingularMatrixError before indx is touched.
void LUDCMP(double** a, int n, int* indx, double& parity);

// Solves A x = b for the factored A; b[1..n] is overwritten with x. a and indx are not changed,
// so one factorisation serves several right-hand sides.
void lubksb(double** a, int n, const int* indx, double* b);

}  // namespace numerics
