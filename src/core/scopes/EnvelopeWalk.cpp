/*
 * Maps display envelopes, a lower and an upper value per point, to window pixels and answers which
 * traces meet a level band or lie nearest a position. EnvelopeWalk picks the range of points
 * first; the two searches then loop over that range, skip traces whose envelope is null, and test
 * each point against the window again.
 */
#include "scopes/EnvelopeWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/DisplayEnvelope.h"
#include "numerics/Rounding.h"

int SEnvelopeWalk::X(int i) const
{
    return numerics::RoundToInt(XExact(i));
}

SEnvelopeWalk EnvelopeWalk(double datStart, double datEnd, double start, double end, int width)
{
    SEnvelopeWalk w;
    w.d0 = datStart;
    w.step = (datEnd - datStart) / kEnvelopePoints;
    w.start = start;
    w.end = end;
    w.width = width;
    // A window of no length, or an envelope not loaded, has nothing to draw.
    if (!(end > start) || !(w.step > 0.0)) return w;
    int i = 0;
    while (i < kEnvelopePoints && w.Time(i) < start - w.step) ++i;
    // One step of margin is kept on both sides: with a step of 1 and a window from 10 to 20,
    // points from 9 to 21 are walked. A window beyond the data leaves last below first, so loops
    // over the range do nothing.
    w.first = i;
    while (i < kEnvelopePoints && !(w.Time(i) > end + w.step)) ++i;
    w.last = i - 1;
    return w;
}

int EnvelopeValueY(float v, float max, float min, int height)
{
    // An axis of no span draws everything on its middle row.
    if (!(max != min)) return height / 2;
    // The maximum falls on row 0 and the minimum on row height: for 10 to -10 over 200 rows, a
    // value of 5 gives row 50.
    return numerics::RoundFloatToInt((max - v) * (float(height) / (max - min)));
}

std::vector<int> TracesCrossingLevels(const SEnvelopeWalk& walk, const std::vector<int>& traces,
                                      const EnvelopeSource& envelope, float level1, float level2)
{
    const float hi = std::max(level1, level2), lo = std::min(level1, level2);
    std::vector<int> out;
    for (int t : traces) {
        const auto [lower, upper] = envelope(t);
        if (!lower || !upper) continue;
        for (int i = walk.first; i <= walk.last; ++i) {
            if (!walk.InWindow(i)) continue;
            // Touching a level counts, and so does lying wholly outside the band; NaN fails all
            // four tests and selects nothing.
            if (lower[i] >= hi || lower[i] <= lo || upper[i] >= hi || upper[i] <= lo) {
                out.push_back(t);
                break;
            }
        }
    }
    return out;
}

int NearestEnvelopeTrace(const SEnvelopeWalk& walk, const std::vector<int>& traces, const EnvelopeSource& envelope,
                         float max, float min, int height, int x, int y)
{
    double best = std::numeric_limits<double>::infinity();
    int found = -1;
    for (std::size_t k = 0; k < traces.size(); ++k) {
        const auto [lower, upper] = envelope(traces[k]);
        if (!lower || !upper) continue;
        for (int i = walk.first; i <= walk.last; ++i) {
            if (!walk.InWindow(i)) continue;
            // Points without data (NaN) are no candidates.
            if (std::isnan(lower[i]) || std::isnan(upper[i])) continue;
            const double dx = walk.XExact(i) - x;
            double d = std::hypot(dx, double(EnvelopeValueY(lower[i], max, min, height)) - y);
            if (upper[i] != lower[i])
                d = std::min(d, std::hypot(dx, double(EnvelopeValueY(upper[i], max, min, height)) - y));
            if (d < best) {
                best = d;
                // This is the position in traces, not the trace number; on a tie the earlier entry
                // stays, and -1 means no usable point.
                found = int(k);
            }
        }
    }
    return found;
}
