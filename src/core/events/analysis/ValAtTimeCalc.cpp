/*
 * Reads a trace at fixed cursor positions around each event, giving the table used to sort events
 * by shape; small helpers turn milliseconds into sweep samples, and the table loops over events
 * and cursors.
 */
#include "events/analysis/ValAtTimeCalc.h"

#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"

int ValAtTimeSweepStart(int eventStart, double startMs, double dt)
{
    // An event near the start of the data has its sweep moved to sample 0, so its cursors fall
    // later relative to the event: at 0.1 ms per sample and a start of -1 ms, event sample 5 gives
    // 0, not -5.
    return std::max(eventStart + int(std::lround(startMs / dt)), 0);
}

int ValAtTimeSweepLength(double durationMs, double dt)
{
    // Both end points count: 3 ms at 0.1 ms is 31 samples.
    return int(std::lround(durationMs / dt)) + 1;
}

int ValAtTimeCursorSample(double fraction, int length)
{
    return int(std::lround(double(length - 1) * fraction));
}

double ValueAtSweepSample(CDataDoc& doc, int chan, int trace, int ev, const SValAtTimeSweep& sweep, int k)
{
    const double dt = doc.GetSampleInterval();
    if (ValAtTimeSweepLength(sweep.m_DurationMs, dt) <= 0) return 0.0;
    const int start = ValAtTimeSweepStart(doc.GetEventStart(chan, ev), sweep.m_StartMs, dt);
    return doc.GetSampleValue(trace, start + k);
}

CDoubleMatrix ValAtTimeTable(CDataDoc& doc, int chan, int trace, const SValAtTimeSweep& sweep,
                             const std::vector<int>& cursorSamples)
{
    const int n = doc.GetNumEvents(chan);
    CDoubleMatrix table{std::uint32_t(n), std::uint32_t(cursorSamples.size())};
    for (int i = 0; i < n; ++i)
        for (std::size_t j = 0; j < cursorSamples.size(); ++j)
            table[std::uint32_t(i)][std::uint32_t(j)] =
                ValueAtSweepSample(doc, chan, trace, i, sweep, cursorSamples[j]);
    return table;
}

std::vector<int> ValAtTimeShownEvents(int first, int count, int numEvents)
{
    std::vector<int> out;
    first = std::max(first, 0);
    // A negative count becomes numEvents, which the loop cannot exceed.
    const int n = count < 0 ? numEvents : count;
    for (int i = first; i < numEvents && int(out.size()) < n; ++i) out.push_back(i);
    return out;
}
