/*
 * Reads samples from the document and turns them into point arrays for plotting, with colours that
 * follow time. The phase-plane fills pair each value with its slope and add a time for the third
 * axis; the trace-versus-trace fill pairs two traces sample by sample. Each fill moves the
 * document's read position and does not put it back. Within one result the arrays run in parallel,
 * so index i means the same point in each.
 */
#include "graphs/PhasePlaneData.h"

#include <algorithm>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "graphs/ColourMatrixData.h"
#include "numerics/FivePointDerivative.h"

const char* const kPhasePlaneTooManyOpen =
    "You cannot draw the phase-plane of this many samples (maximum 10e6). Reduce duration of data in main view.";
const char* const kPhasePlaneTooManyCmd =
    "You cannot draw the phase-plane of this many samples (maximum 10e6). Ignoring command.";
const char* const kTraceVsTraceTooMany =
    "You cannot plot this many samples against each other (maximum 10,000,000). Choose a shorter analysis window.";

// Colours n points by their place in the sequence, so the first and last points span the time
// range whatever the sample interval.
static void PPTimeColours(std::valarray<COLORREF>& colours, std::size_t n)
{
    colours.resize(n);
    for (std::size_t i = 0; i < n; ++i) colours[i] = ProgramColourMap[std::size_t(TimeColourIndex((long long)i, (long long)n))];
}

void FillPhasePlaneVisible(CDataDoc& doc, int trace, int startSample, int n, SPhasePlanePoints& out)
{
    n = std::max(n, 0);
    // The array is sized before the read, because the read call is given no count.
    out.values.resize(std::size_t(n));
    doc.SetReadPosition(startSample);
    if (n) doc.GetNextSamplesValarray(out.values, trace);
    numerics::FivePointDerivative(out.values, out.slopes, doc.GetSampleIntervalF());
    PPTimeColours(out.colours, std::size_t(n));
    FillSampleTimes(out.z, startSample, std::size_t(n), doc.GetSampleIntervalF());
}

void FillSampleTimes(std::valarray<float>& z, int startSample, std::size_t n, float dt)
{
    z.resize(n);
    const float t0 = float(startSample) * dt;
    // Each time is computed from the index and not by repeated addition, so rounding errors do not
    // build up along a long trace.
    for (std::size_t i = 0; i < n; ++i) z[i] = t0 + float(i) * dt;
}

void FillPhasePlaneSweeps(CDataDoc& doc, int trace, int chan, const std::vector<int>& events, int offset, int L,
                          bool average, SPhasePlanePoints& out)
{
    const float dt = doc.GetSampleIntervalF();
    const std::size_t K = events.size();
    L = std::max(L, 0);
    if (K == 0 || L == 0) {
        out = {};
        return;
    }
    std::vector<float> sweep(static_cast<std::size_t>(L));
    if (average) {
        out.values.resize(std::size_t(L));
        out.values = 0.0f;
        for (int e : events) {
            doc.SetReadPosition(doc.GetEventStart(chan, e) + offset);
            doc.GetNextSamplesVector(sweep, trace);
            for (int j = 0; j < L; ++j) out.values[std::size_t(j)] += sweep[std::size_t(j)];
        }
        // The sweeps are averaged first and the slope is taken from the mean. Times start at 0
        // here, whatever the offset or the events' positions.
        out.values /= float(K);
        numerics::FivePointDerivative(out.values, out.slopes, dt);
        PPTimeColours(out.colours, std::size_t(L));
        FillSampleTimes(out.z, 0, std::size_t(L), dt);
        return;
    }
    // Sweep i fills elements i * L to (i + 1) * L - 1 of all four arrays.
    const std::size_t n = K * std::size_t(L);
    out.values.resize(n);
    out.slopes.resize(n);
    out.colours.resize(n);
    out.z.resize(n);
    // The colour range runs from the start of the first listed event's sweep to the end of the
    // last one's, which covers the whole set when the events are in time order. The minimum span
    // of 1 and the clamp below keep the table index valid in any other order.
    const long long first = (long long)doc.GetEventStart(chan, events.front()) + offset;
    const long long last = (long long)doc.GetEventStart(chan, events.back()) + offset + L;
    const long long span = std::max(last - first, 1LL);
    for (std::size_t i = 0; i < K; ++i) {
        const int s = doc.GetEventStart(chan, events[i]) + offset;
        doc.SetReadPosition(s);
        doc.GetNextSamplesVector(sweep, trace);
        float* v = &out.values[i * std::size_t(L)];
        for (int j = 0; j < L; ++j) {
            v[j] = sweep[std::size_t(j)];
            const long long p = (long long)s + j + 1;   // the read position after sample j
            // For sweeps of 100 samples starting at 0 and 900 the span is 1000, so the second
            // sweep begins at 900 * 256 / 1000 = 230 and ends at 255.
            const long long idx = std::clamp(((p - first - 1) * 256) / span, 0LL, 255LL);
            out.colours[i * std::size_t(L) + std::size_t(j)] = ProgramColourMap[std::size_t(idx)];
            out.z[i * std::size_t(L) + std::size_t(j)] = float(doc.GetEventStart(chan, events[i])) * dt +
                                                         float(offset) * dt + float(j) * dt;
        }
        // Working on this sweep's L values alone keeps the slope from being taken across the jump
        // to the next sweep.
        numerics::FivePointDerivative(v, &out.slopes[i * std::size_t(L)], L, dt);
    }
}

bool FillTraceVsTrace(CDataDoc& doc, int traceX, int traceY, int start, int end, std::valarray<float>& x,
                      std::valarray<float>& y, std::valarray<COLORREF>& colours)
{
    // The subtraction is done in 64 bits so that it cannot overflow; an end before start counts as
    // no samples.
    const long long n = std::max(0LL, (long long)end - start);
    if (n > kTraceVsTraceMaxPoints) {
        x.resize(0);
        y.resize(0);
        colours.resize(0);
        return false;
    }
    x.resize(std::size_t(n));
    y.resize(std::size_t(n));
    if (n) {
        doc.SetReadPosition(start);
        doc.GetNextSamplesValarray(x, traceX);
        // The position is set again so that both reads begin at the same sample and x[i] and y[i]
        // belong together.
        doc.SetReadPosition(start);
        doc.GetNextSamplesValarray(y, traceY);
    }
    PPTimeColours(colours, std::size_t(n));
    return true;
}
