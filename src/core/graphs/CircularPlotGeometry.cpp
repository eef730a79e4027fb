/*
 * Places a rose diagram in a client area and works out its wedge corners, label texts and bin
 * table. WedgePoints needs the centre and radius from CircleGeometry, so that is called first.
 * Angles run clockwise from the top; start and end are fractions of a turn with cycles, and
 * otherwise affect only the labels and the table.
 */
#include "graphs/CircularPlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/NumberText.h"
#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

SCircleGeometry CircleGeometry(int w, int h)
{
    SCircleGeometry g;
    const int s = std::min(w, h);
    // The inset of 35 on both sides gives the 70 in the radius: a side of 270 gives a square from
    // 35 to 235, radius 100 and centre 135.
    g.square = CRect(35, 35, s - 35, s - 35);
    g.radius = float(s - 70) / 2.0f;
    g.centre = CPoint((g.square.left + g.square.right) / 2, (g.square.top + g.square.bottom) / 2);
    return g;
}

void WedgePoints(const SCircleGeometry& g, int i, int bins, float count, float scaleMax, float start, float end,
                 bool cycles, CPoint& a0, CPoint& a1)
{
    const double twoPi = 2.0 * std::numbers::pi;
    const double offset = cycles ? start * twoPi : 0.0;
    // For 0.25 to 0.75 in 10 bins, cycles gives 18 degrees per bin starting at 90 degrees; without
    // cycles each bin takes 36 degrees.
    const double binAngle = cycles ? (end - start) * twoPi / bins : twoPi / bins;
    const float len = scaleMax > 0.0f ? g.radius * count / scaleMax : 0.0f;
    auto at = [&](double a) {
        // Client y grows downward, so the cosine is subtracted to make angle 0 point up.
        return CPoint(g.centre.x + RoundFloatToInt(float(len * std::sin(a))), g.centre.y - RoundFloatToInt(float(len * std::cos(a))));
    };
    const double b0 = i * binAngle + offset;
    a0 = at(b0);
    a1 = at(b0 + binAngle);
}

void CircleLabels(float start, float end, bool cycles, std::string labels[4])
{
    if (cycles) {
        labels[0] = "1 / 0";
        labels[1] = "0.25";
        labels[2] = "0.5";
        labels[3] = "0.75";
        return;
    }
    // The circle closes at the top, so that label carries both ends: 0 to 8 gives "8.0/0.0", then
    // 2.0, 4.0 and 6.0.
    labels[0] = FormatCLocale("%.1f/%.1f", double(end), double(start));
    labels[1] = FormatCLocale("%.1f", double(start + (end - start) / 4));
    labels[2] = FormatCLocale("%.1f", double(start + (end - start) / 2));
    labels[3] = FormatCLocale("%.1f", double(start + 3 * (end - start) / 4));
}

std::string CircularCountsAsText(const std::valarray<float>& counts, float start, float end, bool cycles)
{
    std::string s = "start A\tend A\tcount\n";
    const std::size_t n = counts.size();
    if (n == 0) return s;
    const double twoPi = 2.0 * std::numbers::pi;
    const double a0 = cycles ? start * twoPi : start;
    const double w = cycles ? (end - start) * twoPi / double(n) : double(end - start) / double(n);
    for (std::size_t i = 0; i < n; ++i)
        s += FormatCLocale("%f\t%f\t%f\n", a0 + double(i) * w, a0 + double(i) * w + w, double(counts[i]));
    return s;
}
