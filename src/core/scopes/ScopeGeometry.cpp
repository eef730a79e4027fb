/*
 * Turns value ranges into stacked pixel bands, and stretches of a recording into one matrix row
 * per event. ScopeBandLayout works out a band's scale once and ScopeBandY only applies it, so the
 * bands must be laid out again when a range or the window height changes. GatherEventSweeps leaves
 * the edges of the recording to ReadPaddedSweep, and ScopeSweepsText prints the matrices it fills.
 */
#include "scopes/ScopeGeometry.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

std::vector<SScopeBand> ScopeBandLayout(int cy, const std::vector<std::pair<float, float>>& ranges)
{
    std::vector<SScopeBand> bands(ranges.size());
    if (ranges.empty()) return bands;
    // With cy 300 and three ranges h is 100, so band 1 runs from row 110 to row 190 and a range of
    // 1 to -1 gives 40 pixels per unit; ScopeBandY then puts 0.5 at 190 - 60 = row 130.
    const unsigned h = unsigned(std::max(cy, 0)) / unsigned(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        SScopeBand& b = bands[i];
        b.top = int(i * h + 10);
        b.bottom = int((i + 1) * h) - 10;
        b.max = ranges[i].first;
        b.min = ranges[i].second;
        b.scale = float(b.bottom - b.top) / (b.max - b.min);
    }
    return bands;
}

int ScopeBandY(const SScopeBand& b, float v)
{
    return b.bottom - RoundFloatToInt((v - b.min) * b.scale);
}

std::pair<float, float> ScopeRangeStep(EScopeRangeStep step, float max, float min)
{
    // From 1 and -1 the span is 2: Up gives 0.6 and -1.4, Inc 0.5 and -0.5, Dec 2 and -2.
    const float span = max - min;
    switch (step) {
    case EScopeRangeStep::Up: return {max - span / 5, min - span / 5};
    case EScopeRangeStep::Down: return {max + span / 5, min + span / 5};
    case EScopeRangeStep::Inc: return {max - span / 4, min + span / 4};
    case EScopeRangeStep::Dec: return {max + span / 2, min - span / 2};
    }
    return {max, min};
}

float ClampScopeCursor(float pos, float upper, float lower)
{
    // The upper limit is applied last, so it wins should the limits ever cross.
    return std::min(upper, std::max(lower, pos));
}

void ReadPaddedSweep(CDataDoc& doc, int t, long long start, int n, float* out)
{
    // z counts the samples before the recording: start -3 with n 5 zeroes out[0] to out[2], and
    // out[3] then takes document sample 0.
    const int z = start < 0 ? int(std::min<long long>(-start, n)) : 0;
    std::fill(out, out + z, 0.0f);
    if (z == n) return;
    const long long first = std::max<long long>(start, 0);
    // The read position is an int, so a start beyond its range is answered with NaN here instead
    // of being narrowed.
    if (first > std::numeric_limits<int>::max()) {
        std::fill(out + z, out + n, std::numeric_limits<float>::quiet_NaN());
        return;
    }
    doc.SetReadPosition(int(first));
    for (int j = z; j < n; ++j) out[j] = doc.GetSample(t);
}

void GatherEventSweeps(CDataDoc& doc, int chan, const std::vector<int>& events,
                       const std::array<bool, kScopeWndMaxTraces>& shown, int n, int offset, ScopeTraceSweeps& out)
{
    const int traces = std::min(doc.GetNumTraces(), kScopeWndMaxTraces);
    for (int t = 0; t < kScopeWndMaxTraces; ++t) {
        out[std::size_t(t)].Reset();
        if (!shown[std::size_t(t)] || t >= traces || n <= 0) continue;
        CSharedFloatMatrix m(std::uint32_t(events.size()), std::uint32_t(n), 0.0f);
        std::vector<float> row(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < events.size(); ++k) {
            // Widened before adding, so an event near the int limit cannot overflow with the
            // offset.
            const long long first = (long long)doc.GetEventStart(chan, events[k]) + offset;
            ReadPaddedSweep(doc, t, first, n, row.data());
            m[std::uint32_t(k)] = row;
        }
        out[std::size_t(t)] = m;
    }
}

std::string ScopeSweepsText(const ScopeTraceSweeps& sweeps)
{
    std::string text;
    char buf[64];
    for (int t = 0; t < kScopeWndMaxTraces; ++t) {
        const CSharedFloatMatrix& m = sweeps[std::size_t(t)];
        if (m.GetNumRows() == 0 || m.GetNumCols() == 0) continue;
        std::snprintf(buf, sizeof buf, "Trace %d\n", t);
        text += buf;
        for (std::uint32_t r = 0; r < m.GetNumRows(); ++r) {
            for (std::uint32_t j = 0; j < m.GetNumCols(); ++j) {
                std::snprintf(buf, sizeof buf, "%f\t", double(*m.GetElementPtr(r, j)));
                text += buf;
            }
            text += "\n";
        }
        text += "\n";
    }
    return text;
}
