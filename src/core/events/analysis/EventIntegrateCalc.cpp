/*
 * Cuts windows of equal length out of one trace at a run of events, averages them sample by
 * sample, and integrates a stretch of such an average above a baseline. A refused request comes
 * back without sweeps. The integration takes the average as a plain vector, so other times or
 * baselines can be tried without reading the trace again.
 */
#include "events/analysis/EventIntegrateCalc.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"

cIntegrateSweeps ReadIntegrateSweeps(CDataDoc& doc, int chan, int trace, int first, int count, double startMs,
                                     double durMs)
{
    cIntegrateSweeps r;
    const int n = doc.GetNumEvents(chan);
    const int m = doc.TimeToSample(durMs);
    if (n == 0 || m < 2 || trace < 0 || trace >= doc.GetNumTraces()) return r;
    if (m > doc.GetNumSamples(trace)) {
        r.longerThanData = true;
        return r;
    }
    first = std::clamp(first, 0, n - 1);
    // first is at most n - 1, so at least one event is left: with 10 events, first 7 and count 5,
    // 3 rows are read.
    count = std::clamp(count, 1, n - first);
    // In 64 bits: a start far beyond the recording must not wrap round to a position before it.
    const std::int64_t offset = numerics::RoundToCount(startMs / doc.GetSampleInterval());
    const std::int64_t end = doc.GetNumSamples(trace);
    std::vector<double> sum(std::size_t(m), 0.0);
    r.sweeps.assign(std::size_t(count), std::vector<float>(std::size_t(m)));
    for (int k = 0; k < count; ++k) {
        std::int64_t p = doc.GetEventStart(chan, first + k) + offset;
        if (p < 0) {
            ++r.beforeStart;
            p = 0;
        }
        std::vector<float>& row = r.sweeps[std::size_t(k)];
        if (p >= end) {   // wholly past the end of the data
            std::fill(row.begin(), row.end(), std::numeric_limits<float>::quiet_NaN());
        } else {
            doc.SetReadPosition(int(p));
            for (int j = 0; j < m; ++j) row[std::size_t(j)] = doc.GetSample(trace);
        }
        // A NaN in one row carries through the sum, so the average is NaN at that sample.
        for (int j = 0; j < m; ++j) sum[std::size_t(j)] += row[std::size_t(j)];
    }
    r.average.resize(std::size_t(m));
    for (int j = 0; j < m; ++j) r.average[std::size_t(j)] = float(sum[std::size_t(j)] / count);
    return r;
}

cIntegral IntegrateAverage(const CDataDoc& doc, const std::vector<float>& average, double integStartMs,
                           double integDurMs, float baseline)
{
    cIntegral r;
    const int m = int(average.size());
    r.i0 = std::max(0, doc.TimeToSample(integStartMs));
    // The end counts from the unclamped start: a start at sample -5 for 20 samples gives 0 to 15,
    // not 0 to 20.
    r.i1 = std::min(doc.TimeToSample(integStartMs) + doc.TimeToSample(integDurMs), m - 1);
    if (m < 2 || r.i1 <= r.i0) return r;
    for (int i = r.i0; i < r.i1; ++i) r.sum += average[std::size_t(i)] - baseline;
    r.ok = true;
    return r;
}
