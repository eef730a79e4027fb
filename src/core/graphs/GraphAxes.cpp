/*
 * Settles what an axis limit becomes when it is set: a lock refuses it, then the bound and last
 * the rounding mode act on the value.
 */
#include "graphs/GraphAxes.h"

#include <algorithm>
#include <cmath>

#include "numerics/Rounding.h"

double ApplyLimitRounding(int mode, double value)
{
    switch (mode) {
    case 1: return std::floor(value);
    case 2: return std::ceil(value);
    case 3: return value < 0.0 ? std::floor(value) : std::ceil(value);
    case 4: return value > 0.0 ? std::floor(value) : std::ceil(value);
    case 5: {
        // Halves away from zero, as RoundToInt, without its 32-bit range.
        return std::round(value);
    }
    default: return value;
    }
}

int LimitEditDecimals(int axisDecimals, double value)
{
    if (axisDecimals != -1) return axisDecimals;
    return std::min(4, numerics::NumDecimalPlaces(value));
}

bool CGraphAxes::SetLimit(EGraphLimit which, double value)
{
    if (m_Locks[which]) return false;
    const int axis = AxisOf(which);
    // The enum alternates minimum and maximum, so kY2Min (4) is even and belongs to axis 4 / 2 =
    // 2.
    const bool isMin = (int(which) % 2) == 0;
    if (isMin) value = std::max(value, m_Lower[axis]);
    else value = std::min(value, m_Upper[axis]);
    m_Limits[which] = ApplyLimitRounding(m_Rounding[which], value);
    return true;
}

double CGraphAxes::GetYMin() const
{
    // Stacked limits 0 to 10 give -10, which puts the stored minimum at mid-height.
    return m_bStacked ? m_Limits[kYMin] - GetYRange() : m_Limits[kYMin];
}
