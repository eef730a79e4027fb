/*
 * Sums float arrays in double and divides by the count on request; GetAverage clears a flag that
 * blocks further use until Reset zeroes the sums and count.
 */
#include "numerics/ValarrayFloatAvg.h"

#include "numerics/Allocators.h"   // CNumericError

// valarray takes the fill value first, then the size, unlike vector.
CValarrayFloatAvg::CValarrayFloatAvg(unsigned length) : m_Length(length), m_Sums(0.0, length) {}

void CValarrayFloatAvg::CheckReset() const
{
    if (!m_Reset) throw CNumericError("Accumulator NOT reset in CValarrayFloatAvg. Inform author.");
}

void CValarrayFloatAvg::Add(const std::valarray<float>& array)
{
    // Both checks precede the loop, so a rejected array leaves sums and count unchanged.
    if (array.size() != m_Length)
        throw CNumericError("CValarrayFloatAvg: the array's length differs from the average's length.");
    CheckReset();
    for (unsigned i = 0; i < m_Length; ++i)
        m_Sums[i] += array[i];
    ++m_Count;
}

std::valarray<float> CValarrayFloatAvg::GetAverage()
{
    CheckReset();
    // With no arrays added this is 0 / 0, giving NaN elements.
    m_Sums /= static_cast<double>(m_Count);
    m_Reset = false;
    return numerics::ToFloatValarray(m_Sums);
}

void CValarrayFloatAvg::Reset()
{
    m_Reset = true;
    // Assigning a scalar fills every element and keeps the length.
    m_Sums = 0.0;
    m_Count = 0;
}

namespace numerics {

std::valarray<double> ToDoubleValarray(const std::valarray<float>& a)
{
    std::valarray<double> d(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i];
    return d;
}

std::valarray<float> ToFloatValarray(const std::valarray<double>& a)
{
    std::valarray<float> f(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        f[i] = static_cast<float>(a[i]);
    return f;
}

}  // namespace numerics
