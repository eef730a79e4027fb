/*
 * Computes the sample variance from running totals: 1, 2, 3 give (3 * 14 - 36) / 3 / 2 = 1.
 */
#include "numerics/RunningStats.h"

namespace numerics {

double RunningStats::Variance() const
{
    if (m_Count <= 0)
        return -1.0;
    const double n = m_Count;
    return (n * m_SumSquares - m_Sum * m_Sum) / n / static_cast<double>(m_Count - 1);
}

}  // namespace numerics
