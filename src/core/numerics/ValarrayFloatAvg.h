#pragma once
// Averages equally long float arrays (sweeps, waveforms, templates) in double precision. It must
// be reset between averages: adding to, or averaging, an average already taken is an internal
// error (CNumericError "Accumulator NOT reset in CValarrayFloatAvg. Inform author.", which the
// caller reports).
#include <valarray>

class CValarrayFloatAvg {
public:
    explicit CValarrayFloatAvg(unsigned length);

    // Adds the array element by element. Throws CNumericError when its length is not the average's.
    void Add(const std::valarray<float>& array);
    // Divides the sums by the count in place (the object then holds the average) and returns them
    // as floats; the next Add or GetAverage needs a Reset first.
    std::valarray<float> GetAverage();
    void Reset();

    unsigned GetLength() const { return m_Length; }
    unsigned GetCount() const { return m_Count; }

private:
    void CheckReset() const;

    unsigned m_Length;
    unsigned m_Count = 0;
    std::valarray<double> m_Sums;
    bool m_Reset = true;
};

namespace numerics {

// Element-wise widening and narrowing.
std::valarray<double> ToDoubleValarray(const std::valarray<float>& a);
std::valarray<float> ToFloatValarray(const std::valarray<double>& a);

}  // namespace numerics
