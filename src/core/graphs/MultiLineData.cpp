/*
 * Fits the chart's limits to the values of all lines and converts client pixels back to data
 * through those limits. Both work on plain values and keep no state, so limits fitted by the first
 * can be passed straight to the second.
 */
#include "graphs/MultiLineData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/Rounding.h"

bool MultiLineAutoScale(const std::vector<cXYLine>& lines, SMultiLineLimits& limits)
{
    constexpr float kBig = std::numeric_limits<float>::max();
    // The extremes start inverted, so the first value sets both ends, and a range still inverted
    // after the loop shows that no value was found.
    float xmin = kBig, xmax = -kBig, ymin = kBig, ymax = -kBig;
    bool any = false;
    for (const cXYLine& l : lines) {
        if (l.m_pX && !l.m_pX->empty()) {
            const auto [lo, hi] = std::minmax_element(l.m_pX->begin(), l.m_pX->end());
            xmin = std::min(xmin, *lo);
            xmax = std::max(xmax, *hi);
            any = true;
        }
        if (l.m_pY && !l.m_pY->empty()) {
            const auto [lo, hi] = std::minmax_element(l.m_pY->begin(), l.m_pY->end());
            ymin = std::min(ymin, *lo);
            ymax = std::max(ymax, *hi);
        }
        // Tested on the running range after each line: a first line flat at 5 leaves 4.95 to 5.05,
        // which later lines can only extend.
        if (numerics::IsNearlyEqualFloat(xmin, xmax, 1e-7f)) {
            const float d = std::fabs(xmin) / 100.0f;
            xmin -= d;
            xmax += d;
        }
        if (numerics::IsNearlyEqualFloat(ymin, ymax, 1e-7f)) {
            const float d = std::fabs(ymin) / 100.0f;
            ymin -= d;
            ymax += d;
        }
    }
    // Without any value the limits stay as they were (the fit has nothing to go by).
    if (!any || xmin > xmax || ymin > ymax) return false;
    limits.xmax = numerics::RoundUpSignificantFloat(xmax, 2);
    limits.xmin = numerics::RoundDownSignificantFloat(xmin, 2);
    limits.ymax = numerics::RoundUpSignificantFloat(ymax, 2);
    limits.ymin = numerics::RoundDownSignificantFloat(ymin, 2);
    return true;
}

std::pair<double, double> MultiLineClientToData(int x, int y, int clientRight, int clientBottom, const SMultiLineLimits& l)
{
    const int R = clientRight, B = clientBottom;
    double dx = l.xmax;
    if (x < 70) dx = l.xmin;
    else if (x <= R - 10) dx = l.xmin + (l.xmax - l.xmin) * double(x - 70) / double(R - 10 - 70);
    double dy = l.ymin;
    if (y < 10) dy = l.ymax;
    else if (y <= B - 55) dy = l.ymin + (l.ymax - l.ymin) * double(B - 55 - y) / double(B - 55 - 10);
    return {dx, dy};
}
