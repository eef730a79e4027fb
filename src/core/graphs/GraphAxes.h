#pragma once
// CGraphAxes: the axis limits of a 2-D graph window with the rules that guard them: each of the six
// limits (x, first y and second y, minimum and maximum) is kept within its bound, can be locked so
// that its setter does nothing, and may be rounded by a mode. With stacked axes the first y axis
// takes the upper half of the plot: its effective minimum is the stored minimum less the y range.
#include <array>
#include <limits>

enum EGraphLimit : int { kXMin = 0, kXMax, kYMin, kYMax, kY2Min, kY2Max, kGraphLimitCount };

// Rounding modes of a limit: 0 (or any other value) unchanged, 1 floor, 2 ceiling, 3 away from
// zero, 4 toward zero, 5 nearest integer with halves away from zero.
double ApplyLimitRounding(int mode, double value);

// Decimals an axis edit shows a value with: the axis' own count when it is not -1, otherwise
// min(4, NumDecimalPlaces(value)).
int LimitEditDecimals(int axisDecimals, double value);

class CGraphAxes {
public:
    static constexpr double kNoBound = std::numeric_limits<double>::max();

    // Runs the limit through its lock, bound and rounding mode and stores it. False when locked.
    bool SetLimit(EGraphLimit which, double value);
    // Stores the value as it stands (values read back from the edit boxes).
    void StoreLimit(EGraphLimit which, double value) { m_Limits[which] = value; }
    double GetLimit(EGraphLimit which) const { return m_Limits[which]; }

    double GetXMin() const { return m_Limits[kXMin]; }
    double GetXMax() const { return m_Limits[kXMax]; }
    double GetYMax() const { return m_Limits[kYMax]; }
    double GetY2Min() const { return m_Limits[kY2Min]; }
    double GetY2Max() const { return m_Limits[kY2Max]; }
    double GetStoredYMin() const { return m_Limits[kYMin]; }
    // The effective y minimum: the stored one, less the y range with stacked axes.
    double GetYMin() const;
    double GetXRange() const { return m_Limits[kXMax] - m_Limits[kXMin]; }
    double GetYRange() const { return m_Limits[kYMax] - m_Limits[kYMin]; }
    double GetY2Range() const { return m_Limits[kY2Max] - m_Limits[kY2Min]; }

    // Bounds: the lower bound applies to the minimum, the upper bound to the maximum of an axis.
    // Setting one does not re-clamp the limits already stored.
    void SetLowerBound(int axis, double value) { m_Lower[axis] = value; }
    void SetUpperBound(int axis, double value) { m_Upper[axis] = value; }
    double GetLowerBound(int axis) const { return m_Lower[axis]; }
    double GetUpperBound(int axis) const { return m_Upper[axis]; }
    // Axis of a limit: 0 x, 1 first y, 2 second y.
    static int AxisOf(EGraphLimit which) { return int(which) / 2; }

    void SetLock(EGraphLimit which, int locked) { m_Locks[which] = locked; }
    int IsLocked(EGraphLimit which) const { return m_Locks[which]; }
    void SetRounding(EGraphLimit which, int mode) { m_Rounding[which] = mode; }
    int GetRounding(EGraphLimit which) const { return m_Rounding[which]; }

    void SetStacked(int stacked) { m_bStacked = stacked; }
    int IsStacked() const { return m_bStacked; }

private:
    std::array<double, kGraphLimitCount> m_Limits{0.0, 10.0, 0.0, 10.0, 0.0, 10.0};
    std::array<double, 3> m_Lower{-kNoBound, -kNoBound, -kNoBound};
    std::array<double, 3> m_Upper{kNoBound, kNoBound, kNoBound};
    std::array<int, kGraphLimitCount> m_Locks{};
    std::array<int, kGraphLimitCount> m_Rounding{};
    int m_bStacked = 0;
};
