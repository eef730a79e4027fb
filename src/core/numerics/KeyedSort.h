#pragma once
// Order statistics for the robust fits: sorting the rows of a matrix by one column, carrying the
// other columns along, and the median of a value array.
#include <valarray>

#include "numerics/SharedMatrix.h"

namespace numerics {

// Sorts the rows of m into ascending order of column key (quicksort with median-of-three
// partitioning, straight insertion below 7 rows; not stable). Throws CNumericError for a key
// column outside the matrix.
void KeyedQuickSort(CSharedMatrix<double>& m, int key);
// Exchanges two rows element by element over the length of the shorter one.
void SwapRows(CSharedMatrix<double>::RowRef a, CSharedMatrix<double>::RowRef b);
// The median (the mean of the two middle values for an even count); the array is not changed.
// Throws CNumericError for an empty array.
double VectorMedian(const std::valarray<double>& values);

}  // namespace numerics
