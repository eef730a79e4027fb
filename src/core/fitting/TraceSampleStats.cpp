/*
 * Turns a region of a recording into half-open runs of sample positions and measures one trace's
 * samples in them, skipping gaps. MeasureTraceLine sets the order: runs, then the count of valid
 * samples, then one of two measuring paths chosen by that count. Both paths read through
 * ForEachValidBlock, whose callback can end the reading by returning false. A cancelled progress
 * poll travels back that way, through MeasureTwoPass, to the report line.
 */
#include "fitting/TraceSampleStats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/median.hpp>
#include <boost/accumulators/statistics/stats.hpp>

#include "doc/DataDoc.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

namespace {

constexpr int kReadBlock = 32768;

// The sample at or before a time, held to the int range (negative times: 0).
int TruncSample(double ms, double dt)
{
    const double s = SampleAtOrBefore(ms, dt);
    // Written so that NaN also gives 0. The upper limit is tested before the cast because
    // converting a double outside the int range is undefined.
    if (!(s > 0.0)) return 0;
    return s >= 2147483647.0 ? 2147483647 : int(s);
}

}   // namespace

double SampleAtOrBefore(double ms, double dt)
{
    // The margin absorbs binary rounding: 0.3 / 0.1 comes out just below 3 and would otherwise
    // floor to 2.
    return std::floor(ms / dt + 1e-6);
}

double SampleAtOrAfter(double ms, double dt)
{
    return std::ceil(ms / dt - 1e-6);
}

std::vector<CSampleRun> TraceStatsRuns(const CDataDoc& doc, const STraceRegion& region)
{
    std::vector<CSampleRun> runs;
    const int n = doc.GetNumTraces() > 0 ? doc.GetNumSamples(0) : 0;
    const double dt = doc.GetSampleInterval();
    switch (region.m_Region) {
    case 0: runs.emplace_back(0, n); break;
    case 1:
    case 2: {
        // The end sample is left out: 1 to 2 ms at 0.1 ms per sample is [10, 20), ten samples. A
        // window that lies past the data shrinks to nothing and adds no run.
        const int first = std::min(TruncSample(region.m_StartMs, dt), n);
        const int last = std::min(TruncSample(region.m_EndMs, dt), n);
        if (last > first) runs.emplace_back(first, last);
        break;
    }
    default: {
        const CEventChan* chan = doc.GetEventChan(region.m_GateChan);
        for (int i = 0; i < chan->GetNumEvents(); ++i) {
            // Events reaching outside the data are cut to it, and those left empty are dropped.
            // The runs stay in event order and are not merged.
            const int first = std::clamp(chan->GetEventStart(i), 0, n);
            const int last = std::clamp(chan->GetEventEnd(i), 0, n);
            if (last > first) runs.emplace_back(first, last);
        }
        break;
    }
    }
    return runs;
}

long long CountValidSamplesInRuns(const CDataDoc& doc, int t, const std::vector<CSampleRun>& runs)
{
    long long count = 0;
    for (const auto& [first, last] : runs) count += doc.CountValidSamplesInRange(t, first, last);
    return count;
}

bool ForEachValidBlock(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs,
                       const std::function<bool(const float*, int)>& take)
{
    std::vector<float> block(kReadBlock);
    auto readSpan = [&](int from, int to) {
        for (int p = from; p < to; p += kReadBlock) {
            const int count = std::min(kReadBlock, to - p);
            doc.ReadSamples(t, p, count, block.data());
            if (!take(block.data(), count)) return false;
        }
        return true;
    };
    for (const auto& [first, last] : runs) {
        if (!doc.HasGaps()) {
            if (!readSpan(first, last)) return false;
            continue;
        }
        // Only the valid (even) runs of the trace's segment list, cut to [first, last).
        const CSegmentList& segments = doc.GetTraceSegments(t);
        // The list alternates valid and gap lengths, starting with a valid one. For lengths 100,
        // 50, 200 and the run [80, 200) this reads [80, 100), skips the gap [100, 150), reads
        // [150, 200) and then stops because start has reached 350.
        long long start = 0;
        for (std::size_t run = 0; run < segments.size() && start < last; ++run) {
            const long long end = start + segments[run];
            if (run % 2 == 0 && end > first &&
                !readSpan(int(std::max<long long>(start, first)), int(std::min<long long>(end, last))))
                return false;
            start = end;
        }
    }
    return true;
}

STraceStatsValues MeasureInMemory(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, long long count)
{
    std::vector<float> values;
    values.reserve(std::size_t(count));
    ForEachValidBlock(doc, t, runs, [&](const float* v, int n) {
        values.insert(values.end(), v, v + n);
        return true;
    });
    STraceStatsValues out;
    out.m_Count = (long long)values.size();
    // Without values the zeros of a fresh result stand; minmax_element would return end iterators,
    // which must not be dereferenced.
    if (values.empty()) return out;
    const numerics::MeanVariance mv = numerics::MeanAndVariance(std::span<const float>(values));
    out.m_Mean = mv.mean;
    out.m_SD = mv.SD();
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    out.m_Min = *mn;
    out.m_Max = *mx;
    const numerics::MedianSpread ms = numerics::MedianAndMAD(std::span<const float>(values));
    out.m_Median = ms.median;
    out.m_MAD = ms.spread;
    return out;
}

bool MeasureTwoPass(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, long long count, int traceNumber,
                    IProgress* progress, STraceStatsValues& out)
{
    namespace acc = boost::accumulators;
    using CMedian = acc::accumulator_set<double, acc::stats<acc::tag::median(acc::with_p_square_quantile)>>;
    if (progress) {
        progress->SetText(StrFormat("Pass 1 of 2: trace %d", traceNumber));
        progress->SetRange(0, 100);
    }
    CProgressPoll poll(progress);
    long long done = 0;
    auto percent = [&] { return count > 0 ? std::int64_t(100.0 * double(done) / double(count)) : 0; };
    CMedian median;
    numerics::MeanVariance moments;
    // Starting from the opposite ends of the float range lets the first sample replace both
    // extremes.
    double mx = -3.4028234663852886e38, mn = 3.4028234663852886e38;
    const bool pass1 = ForEachValidBlock(doc, t, runs, [&](const float* v, int n) {
        // Each block's mean and variance by the two-pass kernel, combined with the runs before it.
        moments = numerics::CombineMeanVariance(moments, numerics::MeanAndVariance(std::span<const float>(v, n)));
        for (int i = 0; i < n; ++i) {
            median(double(v[i]));
            mx = std::max(mx, double(v[i]));
            mn = std::min(mn, double(v[i]));
        }
        done += n;
        // Poll's true means stop, while the reader goes on when its callback returns true, hence
        // the negation.
        return !poll.Poll(percent());
    });
    // Cancelling here leaves out untouched; cancelling in pass 2 leaves it filled except for the
    // MAD, so out is complete only when the result is true.
    if (!pass1) return false;
    out.m_Count = done;
    out.m_Mean = moments.mean;
    out.m_SD = done > 1 ? moments.SD() : 0.0;
    out.m_Max = mx;
    out.m_Min = mn;
    out.m_Median = acc::median(median);
    out.m_bStreamed = true;

    if (progress) progress->SetText(StrFormat("Pass 2 of 2: trace %d", traceNumber));
    done = 0;
    // The deviations need the finished median, so they take a second read of the same runs. With a
    // centre of 2 the value 9 enters as 7.
    CMedian deviation;
    const double centre = out.m_Median;
    const bool pass2 = ForEachValidBlock(doc, t, runs, [&](const float* v, int n) {
        for (int i = 0; i < n; ++i) deviation(std::fabs(double(v[i]) - centre));
        done += n;
        return !poll.Poll(percent());
    });
    if (!pass2) return false;
    out.m_MAD = acc::median(deviation);
    return true;
}

std::string TraceStatsHeader(int timeUnits)
{
    const char* unit = timeUnits == 1 ? "s" : timeUnits == 2 ? "min" : "ms";
    return StrFormat("ID\tDur (%s)\tcount\tMean\tS.D.\tMax\tMin\tMedian\tMAD\r\n", unit);
}

std::string MeasureTraceLine(CDataDoc& doc, int t, const STraceRegion& region, int timeUnits, IProgress* progress)
{
    const double divisor = timeUnits == 1 ? 1000.0 : timeUnits == 2 ? 60000.0 : 1.0;
    const std::vector<CSampleRun> runs = TraceStatsRuns(doc, region);
    const long long count = CountValidSamplesInRuns(doc, t, runs);
    // The duration comes from the counted samples, so gaps do not lengthen it: 600,000 samples at
    // 0.1 ms are 60.00 s or 1.00 min.
    std::string line = StrFormat("%d\t%.2lf\t%lld\t", t + 1, double(count) * doc.GetSampleInterval() / divisor, count);
    if (count == 0) return line + "\r\n";
    STraceStatsValues v;
    if (count >= kTraceStatsStreamCount) {
        if (!MeasureTwoPass(doc, t, runs, count, t + 1, progress, v)) return line + "Interrupted\r\n";
    } else {
        v = MeasureInMemory(doc, t, runs, count);
    }
    return line + StrFormat("%f\t%f\t%f\t%f\t%f\t%f\r\n", v.m_Mean, v.m_SD, v.m_Max, v.m_Min, v.m_Median, v.m_MAD);
}
