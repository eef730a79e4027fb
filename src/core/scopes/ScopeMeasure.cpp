/*
 * Measures gathered sweeps at two times and formats the results as text, and turns one trace's
 * sweeps into 3-D points. ScopeMeasureReport first converts the requested times to sample indices
 * that fit the sweep, then either averages the ready-made group means or measures sweep by sweep
 * while collecting statistics. The sweeps must already be gathered, and the event channel passed
 * in must be the one they came from, because file times are worked out again from the event
 * starts.
 */
#include "scopes/ScopeMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "numerics/RunningStats.h"
#include "platform/Host.h"
#include "scopes/ScopeSweeps.h"

namespace {

// Mean of n values from v[from].
double ScopeMeasureMean(const float* v, int from, int n)
{
    // Needs n of at least 1 and from + n within the sweep; ScopeMeasureReport settles both before
    // it calls. One NaN sample makes the whole mean NaN.
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += double(v[from + j]);
    return sum / double(n);
}

struct SScopeMeasureStats {
    numerics::RunningStats stats;
    // Gives 0 when nothing was added, so a report on no sweeps divides by nothing.
    double Mean() const { return stats.GetCount() > 0 ? stats.GetSum() / stats.GetCount() : 0.0; }
    // Sample s.d.; -1 for fewer than two values or a variance made negative by rounding.
    double SD() const
    {
        if (stats.GetCount() < 2) return -1.0;
        const double v = stats.Variance();
        return v >= 0.0 ? std::sqrt(v) : -1.0;
    }
};

}   // namespace

std::string ScopeNodeHeader(bool average)
{
    // The columns must stay in step with ScopeNodeLine, which picks its fields by the same flag.
    return average ? "Time (rel Scope)\tTrace value\tTrace SD\tTrace ID\r\n"
                   : "Time (rel Scope)\tTime (abs)\tTrace value\tTrace ID\tEvent ID\r\n";
}

std::string ScopeNodeLine(bool average, double timeReScope, double absTime, double value, double sd, int traceId,
                          int eventId)
{
    // The average line ignores absTime and eventId, and the sweep line ignores sd. Both ids are
    // printed as passed in, without the + 1 that ScopeMeasureReport adds.
    if (average) return StrFormat("%f\t%f\t%f\t%d\r\n", timeReScope, value, sd, traceId);
    return StrFormat("%f\t%f\t%f\t%d\t%d\r\n", timeReScope, absTime, value, traceId, eventId);
}

SScopeMeasureResult ScopeMeasureReport(const CDataDoc& doc, int chan, const CScopeSweeps& sweeps,
                                       const SScopeMeasureRequest& request, const SScopeMeasureAverages& averages)
{
    SScopeMeasureResult r;
    r.timeToAvgMs = request.timeToAvgMs;
    const int n = sweeps.NumSamples();
    // Without samples there is no index to clamp to, so the text stays empty and the requested
    // averaging time is handed back.
    if (n < 1) return r;
    // Times far beyond the sweep count as far beyond it (saturated counts), never as sample 0.
    const auto samples = [&doc](double ms) { return numerics::RoundToCount(ms / double(doc.GetSampleInterval())); };
    const int trig = doc.TimeToSample(request.startReTrigMs);
    const int s1 = int(std::clamp<std::int64_t>(samples(request.t1Ms), 0, n - 1));
    const int s2 = int(std::clamp<std::int64_t>(samples(request.t2Ms), 0, n - 1));
    // An averaging time of 0 rounds to no samples and is raised to one, which reads the single
    // sample at T.
    const std::int64_t avg = std::max<std::int64_t>(1, samples(request.timeToAvgMs));
    int m = int(std::min<std::int64_t>(avg, n));
    // The later of the two times decides, and both are then averaged over the same m samples so
    // that V1 and V2 stay comparable. With n 1000, s1 100, s2 980 and avg 50, last is 1030 and m
    // becomes 50 - 30 = 20. As s1 and s2 are at most n - 1, at least one sample remains.
    if (const std::int64_t last = std::max(s1, s2) + avg; last > n) {
        m = int(std::max<std::int64_t>(1, avg - (last - n)));
        r.timeToAvgMs = double(m) * double(doc.GetSampleIntervalF());
        r.shortened = true;
    }
    const int k = sweeps.NumSweeps();
    std::string& out = r.text;
    out += StrFormat(request.average ? "START MEASURE: AVERAGE SWEEPS\r\nSweep count total = \t%d\r\n"
                                     : "START MEASURE\r\nSweep count total = \t%d\r\n",
                     k);
    out += StrFormat("Rel T1 = \t%.3f\tRel T2 = \t%.3f\tT2 - T1\t%.3f \r\n", request.t1Ms, request.t2Ms,
                     request.t2Ms - request.t1Ms);
    if (m > 1) out += StrFormat("Each V is averaged over %.5f msec, starting at T\r\n", r.timeToAvgMs);
    if (request.average) {
        out += "Showing value of average and S.D. of sweeps (optionally for each colour) for all n\r\n";
        for (int t : request.traces) {
            out += StrFormat("Trace\t%d\r\n", t + 1);
            for (std::size_t g = 0; g < averages.groupCounts.size(); ++g) {
                // The averages lie group after group with one entry per trace: with 4 traces,
                // group 2 and trace 1 are entry 9. An entry that is absent or shorter than the
                // sweep is passed over.
                const std::size_t c = g * std::size_t(averages.traces) + std::size_t(t);
                if (!averages.mean || c >= averages.mean->size() || (*averages.mean)[c].size() < std::size_t(n))
                    continue;
                const float* mean = (*averages.mean)[c].data();
                const float* sd = (*averages.sd)[c].data();
                const double v1 = ScopeMeasureMean(mean, s1, m), v2 = ScopeMeasureMean(mean, s2, m);
                // This is the mean of the per-sample s.d. over the m samples, not the s.d. of the
                // averaged values.
                const double sd1 = ScopeMeasureMean(sd, s1, m), sd2 = ScopeMeasureMean(sd, s2, m);
                out += StrFormat("\tColour idx = %d\tcount = %d\r\n\tMean (V1) = \t%.3f\tS.D. (V1) = \t%.3f\r\n"
                                 "\tMean (V2) = \t%.3f\tS.D. (V2) = \t%.3f\r\n\tMean (V1-V2) =\t%.3f\r\n",
                                 int(g) + 1, averages.groupCounts[g], v1, sd1, v2, sd2, v1 - v2);
            }
        }
    } else {
        for (int t : request.traces) {
            if (t < 0 || t >= sweeps.NumTraces()) continue;
            out += StrFormat("Trace\t%d\r\n", t + 1);
            SScopeMeasureStats a, b, d;
            // The rows are collected apart because the means, known only after the last sweep, are
            // printed above them.
            std::string lines;
            for (int i = 0; i < k; ++i) {
                const int e = sweeps.EventIndex(i);
                const float* v = sweeps.Sweep(i, t);
                const double v1 = ScopeMeasureMean(v, s1, m), v2 = ScopeMeasureMean(v, s2, m);
                // The file sample at which the displayed sweep begins; adding s1 or s2 gives the
                // position whose file time is printed.
                const int start = doc.GetEventStart(chan, e) + trig;
                lines += StrFormat("\t%d\t%.3f\t%.5f\t%.3f\t%.5f\t%.5f\r\n", e + 1, doc.SampleToTime(start + s1), v1,
                                   doc.SampleToTime(start + s2), v2, v1 - v2);
                a.stats.Add(v1);
                b.stats.Add(v2);
                d.stats.Add(v1 - v2);
            }
            out += StrFormat("\tMean (V1) = \t%.3f\tS.D. (V1) = \t%.3f\r\n\tMean (V2) = \t%.3f\tS.D. (V2) = \t%.3f\r\n"
                             "\tMean (V1-V2) =\t%.3f\tS.S. (V1-V2)\t%.3f\r\n",
                             a.Mean(), a.SD(), b.Mean(), b.SD(), d.Mean(), d.SD());
            out += "\tEvent ID\tfile T1\tV1\tfile T2\tV2\tV1-V2\r\n" + lines + "\r\n";
        }
    }
    out += "\r\n";
    return r;
}

double ScopeSweepSampleTime(const CDataDoc& doc, int chan, int event, int offset, int j)
{
    // An event start of 5000, an offset of -200 and j 50 make sample 4850, which is 485 ms at an
    // interval of 0.1 ms. The sum is taken in long long, so it cannot overflow an int.
    return double((long long)doc.GetEventStart(chan, event) + offset + j) * doc.GetSampleInterval();
}

SScope3DPoints Scope3DPoints(const CDataDoc& doc, int chan, const CScopeSweeps& sweeps, int trace, int offset,
                             const std::vector<int>& which, const std::vector<COLORREF>& colours)
{
    // colours runs parallel to which, so it needs an entry for each listed sweep. offset must be
    // the one the sweeps were gathered with, or z no longer matches the samples in y.
    SScope3DPoints r;
    const int n = sweeps.NumSamples();
    r.perSweep = n;
    const std::size_t total = which.size() * std::size_t(n);
    r.x.reserve(total);
    r.y.reserve(total);
    r.z.reserve(total);
    r.colour.reserve(total);
    const double dt = doc.GetSampleInterval();
    bool black = false;
    for (std::size_t i = 0; i < which.size(); ++i) {
        const int s = which[i];
        const float* v = sweeps.Sweep(s, trace);
        const int event = sweeps.EventIndex(s);
        // One black sweep anywhere in the list is enough to switch the background, so the choice
        // is known only after the loop and the end points are recoloured below.
        black = black || colours[i] == 0;
        for (int j = 0; j < n; ++j) {
            r.x.push_back(float(j * dt));
            r.y.push_back(std::isfinite(v[j]) ? v[j] : 0.0f);
            r.z.push_back(float(ScopeSweepSampleTime(doc, chan, event, offset, j)));
            r.colour.push_back(j == n - 1 ? COLORREF(0) : colours[i]);
        }
    }
    if (black) {
        r.background = 0xFFFFFF;
        // k - 1 is the last point of each sweep: with n 4 these are points 3, 7 and 11. The test
        // on n keeps a step of zero from looping for ever.
        for (std::size_t k = std::size_t(n); k <= r.colour.size() && n > 0; k += std::size_t(n))
            r.colour[k - 1] = 0xFFFFFF;
    }
    return r;
}
