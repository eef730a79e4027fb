#pragma once
// Streaming count, sum and sum of squares with the sample variance.
#include <cstdint>

namespace numerics {

class RunningStats {
public:
    RunningStats& Add(double x)
    {
        ++m_Count;
        m_Sum += x;
        m_SumSquares += x * x;
        return *this;
    }
    // (n * sum of squares - sum^2) / n / (n - 1); -1.0 with no values, NaN with one.
    double Variance() const;

    int32_t GetCount() const { return m_Count; }
    double GetSum() const { return m_Sum; }
    double GetSumSquares() const { return m_SumSquares; }

private:
    int32_t m_Count = 0;
    double m_Sum = 0.0;
    double m_SumSquares = 0.0;
};

}  // namespace numerics
