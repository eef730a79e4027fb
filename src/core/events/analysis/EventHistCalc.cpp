/*
 * Computes event histograms from a CEventBlock or from measured values, with their statistics and
 * the counts expected by chance. Starts are handled as sample numbers within one block at a time
 * and turned into milliseconds at the end, so lags don't cross blocks. CalcEventPsth and
 * EventPsthBootstrap share one stimulus scan, which keeps their counts comparable. The negative
 * latencies that CalcEventPsth counts can go through EventPsthPreStimRate into
 * CalcEventHistExpected. The last functions colour events by the histogram's partitions and word
 * the history of it.
 */
#include "events/analysis/EventHistCalc.h"

#include <algorithm>
#include <boost/math/distributions/poisson.hpp>
#include <cmath>
#include <span>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventChan.h"
#include "doc/EventMeasures.h"
#include "fitting/HistogramStats.h"
#include "graphs/ClusterColours.h"
#include "graphs/GraphAxes.h"
#include "numerics/Rounding.h"
#include "numerics/RunningStats.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

namespace {

double EvHistInterval(const CEventBlock& block)
{
    return block.m_pDoc->GetSampleInterval();
}

int EvHistSamples(double ms, double interval)
{
    // Rounds to the nearest sample: 2.5 ms at an interval of 0.1 ms is 25 samples.
    return int(std::lround(ms / interval));
}

// The channel's starts of block b: channel 1 or channel 2.
std::vector<int> EvHistStarts(const CEventBlock& block, int b, bool second)
{
    const int n = second ? block.GetNumEvsInBlock2(b) : block.GetNumEvsInBlock1(b);
    // A negative count is taken as 0; cast to size_t unchanged it would become a huge size.
    std::vector<int> s(std::size_t(std::max(0, n)));
    for (int j = 0; j < n; ++j) s[std::size_t(j)] = second ? block.GetEvStart2(b, j) : block.GetEvStart1(b, j);
    return s;
}

// Lags of targets about references (samples): a target before ref + lo moves the remembered index
// on, the scan stops at ref + lo + span.
void EvHistLags(const std::vector<int>& refs, const std::vector<int>& targets, int lo, int span, bool skipZero,
                double interval, std::vector<float>& out)
{
    // Both lists must ascend. For a reference at 100 with lo -50 and span 100, targets from 50 to
    // 149 count. The remembered index stops at the last target that was too early, so a target
    // inside overlapping windows gives a lag for each of those references.
    std::size_t from = 0;
    for (const int s : refs) {
        for (std::size_t j = from; j < targets.size(); ++j) {
            const int t = targets[j];
            if (t < s + lo) {
                from = j;
                continue;
            }
            if (t >= s + lo + span) break;
            // An autocorrelation passes the same list twice, and without this each event would be
            // paired with itself at lag 0.
            if (skipZero && t == s) continue;
            out.push_back(float((t - s) * interval));
        }
    }
}

// Latencies of responses u about stimuli s in [s + lo, s + lo + span): one index that never moves
// back. Each stimulus's latencies go to visit(k, latency).
template <typename Visit>
void EvHistStimulusScan(const std::vector<int>& stims, const std::vector<int>& resp, int lo, int span, Visit visit)
{
    // A response is used up by the first stimulus whose window holds it. With lo 0, span 100 and
    // stimuli at 0 and 50, a response at 60 is given to the first with latency 60 and the second
    // doesn't see it. Both lists must ascend.
    std::size_t r = 0;
    for (std::size_t k = 0; k < stims.size(); ++k) {
        const int t = stims[k];
        while (r < resp.size() && resp[r] < t + lo) ++r;
        while (r < resp.size() && resp[r] < t + lo + span) visit(k, resp[r++] - t);
    }
}

std::string EvHistMeanSD(std::span<const float> v, double& mean, double& sd)
{
    const numerics::MeanVariance mv = numerics::MeanAndVariance(v);
    // No values give a mean of 0, whatever mv.mean holds.
    mean = v.empty() ? 0.0 : mv.mean;
    sd = std::sqrt(mv.variance);
    return {};
}

bool IsCountCode(int code)
{
    return code == kEvHistCountIn || code == kEvHistCountFrom || code == kEvHistDistrib;
}

}   // namespace

bool IsEventTimeBinCode(int code)
{
    return code == kEvHistFreqInBin || code == kEvHistCountInBin;
}

bool CalcEventTimeBinHist(const CEventBlock& block, int code, int nBins, double binWidth, bool binWidthSet,
                          SEventTimeBinHist& out, double& minDuration)
{
    out = {};
    const double si = EvHistInterval(block);
    // Fifty samples, for instance 5 ms at 0.1 ms. Set before the first return so that the caller
    // has it when the region is refused.
    minDuration = 50.0 * si;
    if (block.GetNumBlocks() == 0) return false;
    // This histogram covers block 0; any further blocks play no part.
    const double dur = block.GetBlockDuration(0);
    if (dur < minDuration) return false;
    out.start = block.GetBlockStartTime(0);
    const int regionSamples = block.GetBlockLength(0);
    int s = 0;
    if (!binWidthSet) {
        // Bins are whole samples, rounded down. A region of 1000 ms at 0.1 ms in 30 bins gives 333
        // samples a bin; the bins then cover 9990 of 10000 samples, and events in the last 10 fall
        // in none.
        s = numerics::CountToInt(numerics::TruncToCount((dur / std::max(1, nBins)) / si));
        // A region of fewer samples than bins: one sample a bin (a width of 0 would never advance).
        if (s < 1) {
            s = 1;
            nBins = regionSamples;
        }
    } else {
        // A width beyond the region becomes one bin of the whole region. The added half sample
        // keeps the truncation below from losing a sample to floating-point error.
        if (binWidth > dur) binWidth = si / 2.0 + dur;
        // A width that was set is held to at least 10 samples.
        s = std::max(10, numerics::CountToInt(numerics::TruncToCount(binWidth / si)));
        nBins = numerics::CountToInt(numerics::TruncToCount(dur / (s * si)));
        // More than 250 bins are replaced by 250 wider ones. A 10000 ms region at 0.1 ms with 10
        // ms bins would need 1000, so s goes from 100 to 400 samples, or 40 ms.
        if (nBins > 250) {
            nBins = 250;
            s = std::max(1, numerics::CountToInt(numerics::TruncToCount((dur / 250.0) / si)));
        }
        nBins = std::max(1, nBins);
    }
    out.nBins = std::clamp(nBins, 1, std::max(1, regionSamples));
    out.binSamples = s;
    out.binWidth = s * si;
    out.end = out.start + out.nBins * out.binWidth;
    // An event on a boundary counts in the earlier bin: each bin takes the events after those counted.
    const int first = block.GetBlockStart(0);
    const int nEv = block.GetNumEvsInBlock1(0);
    out.numEvents = nEv;
    out.counts.assign(std::size_t(out.nBins), 0.0f);
    int j = 0;
    for (int k = 0; k < out.nBins; ++k) {
        // The upper edge is inclusive. With first 1000 and s 100, bin 0 takes starts 1000 to 1100
        // and bin 1 takes 1101 to 1200.
        const int hi = first + (k + 1) * s;
        int n = 0;
        while (j < nEv && block.GetEvStart1(0, j) <= hi) {
            // An event that began before the region is passed over without being counted, so it
            // can't hold up the index.
            if (block.GetEvStart1(0, j) >= first) ++n;
            ++j;
        }
        // Bin width is in milliseconds, so the frequency is per second: 5 events in 200 ms give
        // 25.
        out.counts[std::size_t(k)] = code == kEvHistFreqInBin ? float(n / (out.binWidth / 1000.0)) : float(n);
    }
    double mean = 0.0, sd = 0.0;
    EvHistMeanSD(out.counts, mean, sd);
    out.stats = StrFormat("counts in hist\t%d\r\nmean val in time bins\t%lf\r\ns.d. of vals in time bins\t%lf\r\n", nEv,
                          mean, sd);
    return true;
}

std::vector<float> CalcEventCorrelLags(const CEventBlock& block, int code, double xmin, double xmax)
{
    const double si = EvHistInterval(block);
    // The span is rounded from the difference, not taken from two rounded limits, so the window's
    // length doesn't depend on where it lies.
    const int lo = EvHistSamples(xmin, si), span = EvHistSamples(xmax - xmin, si);
    std::vector<float> out;
    for (int b = 0; b < block.GetNumBlocks(); ++b) {
        // Channel 1 gives the targets and, in a cross-correlation, channel 2 the references: a
        // positive lag means the channel-1 event came later.
        const std::vector<int> targets = EvHistStarts(block, b, false);
        if (targets.empty()) continue;
        if (code == kEvHistAutoCorr) {
            EvHistLags(targets, targets, lo, span, true, si, out);
        } else {
            const std::vector<int> refs = EvHistStarts(block, b, true);
            if (!refs.empty()) EvHistLags(refs, targets, lo, span, false, si, out);
        }
    }
    return out;
}

SEventPsth CalcEventPsth(const CEventBlock& block, double xmin, double xmax, int nBins)
{
    SEventPsth out;
    const double si = EvHistInterval(block);
    const int lo = EvHistSamples(xmin, si), span = EvHistSamples(xmax - xmin, si);
    nBins = std::max(1, nBins);
    const double range = xmax - xmin;
    // One accumulator a bin. Where a block has both stimuli and responses, each stimulus adds its
    // count for that bin, which makes the mean a count per stimulus and the s.d. its spread
    // between stimuli.
    std::vector<numerics::RunningStats> stats(static_cast<std::size_t>(nBins));
    for (int b = 0; b < block.GetNumBlocks(); ++b) {
        const std::vector<int> stims = EvHistStarts(block, b, true);
        const std::vector<int> resp = EvHistStarts(block, b, false);
        // Measured inside a block; the gap between the last stimulus of one block and the first of
        // the next is not considered.
        for (std::size_t k = 1; k < stims.size(); ++k)
            out.minStimInterval = std::min(out.minStimInterval, (stims[k] - stims[k - 1]) * si);
        if (stims.empty() || resp.empty()) {
            for (numerics::RunningStats& r : stats) r.Add(0.0);
            continue;
        }
        std::vector<int> perStim(std::size_t(nBins), 0);
        std::size_t current = 0;
        // Closes one stimulus: adds its count to each bin's statistics, zeros included, and clears
        // the counts for the next.
        auto flush = [&] {
            for (int i = 0; i < nBins; ++i) stats[std::size_t(i)].Add(perStim[std::size_t(i)]);
            std::fill(perStim.begin(), perStim.end(), 0);
        };
        EvHistStimulusScan(stims, resp, lo, span, [&](std::size_t k, int lag) {
            // The scan doesn't visit a stimulus without responses, so it is closed here with
            // zeros. If visits go from stimulus 0 to 3, this closes 0 with its counts and then 1
            // and 2 empty.
            while (current < k) {
                flush();
                ++current;
            }
            const double v = lag * si;
            if (lag < 0) ++out.negLatencies;
            out.latencies.push_back(float(v));
            // With limits -100 and 100 and 50 bins, a latency of 10 ms gives floor(27.5), bin 27.
            // The test below is needed because limits rounded to samples can let through a latency
            // just outside xmin to xmax.
            const int bin = int(std::floor(nBins * (v - xmin) / range));
            if (bin >= 0 && bin < nBins) ++perStim[std::size_t(bin)];
        });
        // Closes the last stimulus visited and those after it that had no response; without this
        // their counts would be missing from the means.
        while (current < stims.size()) {
            flush();
            ++current;
        }
    }
    out.binMean.resize(std::size_t(nBins));
    out.binSD.resize(std::size_t(nBins));
    for (int i = 0; i < nBins; ++i) {
        const numerics::RunningStats& r = stats[std::size_t(i)];
        out.binMean[std::size_t(i)] = r.GetCount() > 0 ? float(r.GetSum() / r.GetCount()) : 0.0f;
        const double var = r.Variance();
        // A spread needs at least two values; with fewer, or no variance, the bin shows 0.
        out.binSD[std::size_t(i)] = r.GetCount() > 1 && var > 0.0 ? float(std::sqrt(var)) : 0.0f;
    }
    return out;
}

std::pair<double, double> EventHistXLimits(int code, double xmin, double xmax)
{
    switch (code) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 31:
    case 35:
    case 36:
    case 37:
    case 38:
        // The lower limit is raised to 0 and the upper one kept.
        if (xmin < 0.0) xmin = 0.0;
        break;
    case 11:
    case 28: return {0.0, 1.0};
    case 29: return {-0.5, 0.5};
    case 48:
        xmin = 0.0;
        // Too large a limit falls back to 100 and not to the bound itself: 1500 becomes 100, while
        // 800 stays.
        if (xmax > 1000.0) xmax = 100.0;
        break;
    case 49:
    case 32:
        // A limit on the wrong side of zero or beyond 1000 is replaced: an xmin of 5 or -2000
        // becomes -100, while -500 stays.
        if (xmin > 0.0 || xmin < -1000.0) xmin = -100.0;
        if (xmax < 0.0 || xmax > 1000.0) xmax = 100.0;
        break;
    default: break;
    }
    // Ensures a range of positive width for the binning: limits 0 and -3 become 0 and 1.
    if (xmax <= xmin) xmax = xmin + 1.0;
    return {xmin, xmax};
}

SEventValueHist CalcEventValueHist(std::vector<float> values, const SEventValueHistInput& in)
{
    SEventValueHist out;
    // NaN goes first, as it would upset the search for the smallest and largest value. nValues is
    // taken before the log step, so it includes values that step drops.
    values.erase(std::remove_if(values.begin(), values.end(), [](float v) { return std::isnan(v); }), values.end());
    out.nValues = int(values.size());
    if (in.logData) {
        const auto notPositive = [](float v) { return !(v > 0.0f); };
        const auto end = std::remove_if(values.begin(), values.end(), notPositive);
        out.droppedNonPositive = end != values.end();
        values.erase(end, values.end());
        // From here the values are base-10 logarithms, and in.xmin and in.xmax are compared with
        // them as they are, so they must be logarithms too.
        for (float& v : values) v = std::log10(v);
    }
    out.xmin = in.xmin;
    out.xmax = in.xmax;
    if (in.autoX && !values.empty()) {
        const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        std::tie(out.xmin, out.xmax) = CHistData::XRangeFromData(*mn, *mx);
    }
    // Skipped for logarithms, which may rightly be negative: a value of 0.1 becomes -1, and a
    // lower limit of 0 would cut it off.
    if (!in.logData) std::tie(out.xmin, out.xmax) = EventHistXLimits(in.code, out.xmin, out.xmax);
    out.nBins = std::max(1, in.nBins);
    // Count measures: bins of k whole counts, fewer than 100 of them, over the whole-number range
    // the axis shows (its limits round away from zero).
    if (IsCountCode(in.code) && !in.logData) {
        out.xmin = ApplyLimitRounding(3, out.xmin);
        out.xmax = ApplyLimitRounding(3, out.xmax);
        double r = out.xmax - out.xmin;
        if (r == 0.0) r = 1.0;
        if (r <= 100.0) {
            // Up to a range of 100, each whole count has a bin of its own: a range of 12 gives 12
            // bins.
            out.nBins = std::max(1, int(std::lround(r)));
        } else {
            // Finds the smallest k that brings the bins below 100. A range of 250 gives 125 for k
            // = 2 and 83.3 for k = 3, so 84 bins of 3 counts; xmax then moves to xmin + 252 to end
            // on a whole bin.
            int k = 2;
            while (r / k >= 100.0) ++k;
            const double bins = std::ceil(r / k);
            out.nBins = int(std::lround(bins));
            out.xmax = out.xmin + k * bins;
        }
    }
    out.bins.SetNumBins(out.nBins);
    out.bins.ClearCounts();
    // Must see the values before they are trimmed below, or the counts below and above the
    // histogram would be lost. The mean and s.d. then use just the values in the range, xmax
    // excluded.
    out.bins.AddData(std::span<const float>(values), out.xmin, out.xmax);
    out.binWidth = CHistData::BinWidth(out.xmin, out.xmax, out.nBins);
    values.erase(std::remove_if(values.begin(), values.end(), [&](float v) { return v < out.xmin || v >= out.xmax; }),
                 values.end());
    out.values = std::move(values);
    const int below = out.bins.GetCountBelow(), above = out.bins.GetCountAbove(), inside = out.bins.GetTotal();
    const std::string head =
        StrFormat("counts below hist\t%d\tcounts above hist\t%d\r\ncounts in hist\t%d\r\n", below, above, inside);
    if (out.values.size() < 2) {
        out.stats = head + "Need at least 2 items in histogram for stats\r\n";
    } else if (in.code == kEvHistPhaseIn || in.code == kEvHistPhaseNear) {
        // Works on a copy so that out.values stays unshifted. Phases about zero, -0.5 to 0.5, are
        // moved to 0 to 1 for CircularStats and the mean is moved back: 0.7 is reported as 0.2.
        std::vector<float> phases = out.values;
        const bool near = in.code == kEvHistPhaseNear;
        if (near)
            for (float& p : phases) p += 0.5f;
        SCircularStats c;
        if (!CircularStats(phases.data(), int(phases.size()), c)) {
            out.stats = head + "CIRCULAR STATISTICS: no mean (vector lengths zero)\r\n";
        } else {
            const double mean = near ? c.meanPhase - 0.5 : c.meanPhase;
            out.stats =
                head + StrFormat("CIRCULAR STATISTICS\r\nmean\t%f\r\ns.d.\t%f\r\nvector strength\t%f\r\np\t%f\r\n",
                                 mean, double(c.deviation), double(c.vectorStrength), double(c.p));
        }
    } else {
        double mean = 0.0, sd = 0.0;
        EvHistMeanSD(out.values, mean, sd);
        out.stats = StrFormat("mean val in hist\t%lf\r\ns.d. of vals in hist\t%lf\r\ncounts in hist\t%d\r\ncounts "
                              "below \t%d\r\ncounts above\t%d\r\n",
                              mean, sd, inside, below, above);
    }
    return out;
}

SEventHistExpected CalcEventHistExpected(int code, const CEventBlock& block, double binWidth, double preStimRate)
{
    SEventHistExpected e;
    const double total = std::max(0, block.GetNumSamples()) * EvHistInterval(block);
    const int n1 = block.GetNumEvents1(), n2 = std::max(0, block.GetNumEvs2());
    // Channel-1 events per millisecond. With 200 events in 100000 ms the rate is 0.002; 50
    // channel-2 events and 5 ms bins then expect 50 * 0.002 * 5 = 0.5 counts a bin.
    double rate = total > 0.0 ? n1 / total : 0.0;
    // A negative preStimRate means there is none; 0 is a real rate and is used.
    if (code == kEvHistPsth && preStimRate >= 0.0) rate = preStimRate;
    e.expected = (code == kEvHistAutoCorr ? n1 : n2) * rate * binWidth;
    // The Poisson distribution needs a finite mean, and one of 0 has no useful limits, so e.lower
    // and e.upper then keep their initial values.
    if (e.expected > 0.0 && std::isfinite(e.expected)) {
        const boost::math::poisson_distribution<double> poisson(e.expected);
        // Leaving 0.5% in each tail gives the 99% limits; the complement keeps precision in the
        // upper tail.
        e.lower = boost::math::quantile(poisson, 0.005);
        e.upper = boost::math::quantile(boost::math::complement(poisson, 0.005));
    }
    return e;
}

double EventPsthPreStimRate(const CEventBlock& block, int negLatencies, double xmin)
{
    const int n2 = std::max(0, block.GetNumEvs2());
    // Without time before the stimulus, or without stimuli, there is no such rate; -1 makes
    // CalcEventHistExpected use the overall one.
    if (xmin >= 0.0 || n2 == 0) return -1.0;
    // Events per millisecond over the time watched before the stimuli: 30 negative latencies, xmin
    // -100 and 50 stimuli give 30 / 5000 = 0.006.
    return negLatencies / (-xmin * n2);
}

std::string EventHistCorrelStatsText(int code, const CEventBlock& block, int count, const SEventHistExpected& e)
{
    const double dur = std::max(0, block.GetNumSamples()) * EvHistInterval(block) / 1000.0;
    return StrFormat("Analysis dur: %.4lf s, counts: %d\r\nExpected counts/bin if no %s: %lf\r\n99%% confidence "
                     "limits:\r\nlower: %lf\tupper: %lf\r\n",
                     dur, count, code == kEvHistPsth ? "stimulus effect" : "correlation", e.expected, e.lower, e.upper);
}

SEventBootstrap EventPsthBootstrap(const CEventBlock& block, double xmin, double xmax, int nBins, int runs,
                                   std::mt19937& engine, IProgress* progress)
{
    SEventBootstrap out;
    if (runs < 1 || nBins < 1) return out;
    out.runs = runs;
    const double si = EvHistInterval(block);
    const int a = EvHistSamples(xmin, si), bEnd = EvHistSamples(xmax, si);
    const int lo = a, span = EvHistSamples(xmax - xmin, si);
    struct SBlockTrains {
        std::vector<int> stims, resp;
    };
    std::vector<SBlockTrains> blocks;
    for (int b = 0; b < block.GetNumBlocks(); ++b) {
        SBlockTrains t{EvHistStarts(block, b, true), EvHistStarts(block, b, false)};
        const int start = block.GetBlockStart(b);
        // Both trains move by the same amount, so latencies don't change, and 0 becomes the
        // block's start, which the max(0, ...) below relies on.
        for (int& s : t.stims) s -= start;
        for (int& s : t.resp) s -= start;
        // A block lacking stimuli or responses can't add to the histogram, so it is left out once
        // here and not tested in each run.
        if (!t.stims.empty() && !t.resp.empty()) blocks.push_back(std::move(t));
    }
    std::vector<int> maxima, minima;   // grown run by run: a run stopped early holds only what it made
    std::vector<int> hist(static_cast<std::size_t>(nBins));
    std::vector<int> u;
    double meanSum = 0.0;
    CProgressPoll poll(progress);
    for (int r = 0; r < runs; ++r) {
        // A cancelled bootstrap discards the runs made so far: limits from part of them would look
        // like a full result.
        if (poll.Poll(r)) return SEventBootstrap{0, 0.0, 0, 0, true};
        std::fill(hist.begin(), hist.end(), 0);
        for (const SBlockTrains& t : blocks) {
            const std::vector<int>& tr = t.resp;
            const int n = int(tr.size());
            u.assign(tr.begin(), tr.end());
            // Builds a random train from the real intervals, drawn with replacement. From 10, 30,
            // 35, 60 the intervals are 20, 5 and 25; drawing 5, 5, 20 gives 10, 15, 20, 40. The
            // first event is then placed again, one drawn interval before the second: 15 - 25 is
            // raised to 0. A lone response has no interval and stays where it is.
            if (n > 1) {
                std::uniform_int_distribution<int> pick(1, n - 1);
                for (int j = 1; j < n; ++j) {
                    const int i = pick(engine);
                    u[std::size_t(j)] = u[std::size_t(j - 1)] + (tr[std::size_t(i)] - tr[std::size_t(i - 1)]);
                }
                const int i = pick(engine);
                u[0] = std::max(0, u[1] - (tr[std::size_t(i)] - tr[std::size_t(i - 1)]));
            }
            EvHistStimulusScan(t.stims, u, lo, span, [&](std::size_t, int lag) {
                // The scan's window can be a sample longer than bEnd - a, because the span is
                // rounded separately. Limits -0.04 and 0.14 at 0.1 ms give a = 0 and bEnd = 1 but
                // a span of 2.
                if (lag < a || lag >= bEnd) return;
                const int bin = int(std::floor(double(nBins) * (lag - a) / double(bEnd - a)));
                if (bin >= 0 && bin < nBins) ++hist[std::size_t(bin)];
            });
        }
        // Each run gives its lowest and highest bin, so the limits apply to the histogram as a
        // whole and not to one chosen bin.
        const auto [mn, mx] = std::minmax_element(hist.begin(), hist.end());
        minima.push_back(*mn);
        maxima.push_back(*mx);
        double sum = 0.0;
        for (const int h : hist) sum += h;
        meanSum += sum / nBins;
    }
    std::sort(minima.begin(), minima.end());
    std::sort(maxima.begin(), maxima.end());
    // Leaves out 0.5% at each end: 1000 runs give k = 5, so the limits are minima[5] and
    // maxima[995]. Below 200 runs k is 0, the extremes are taken, and the upper index is held to
    // runs - 1.
    const int k = runs / 200;
    out.mean = meanSum / runs;
    out.lower = minima[std::size_t(k)];
    out.upper = maxima[std::size_t(std::min(runs - k, runs - 1))];
    return out;
}

std::string EventBootstrapText(const SEventBootstrap& b, bool twoDecimals)
{
    return StrFormat(twoDecimals ? "Bootstrap (%d runs):\r\nExpected counts/bin if no stimulus effect: %.2f\r\n99%% "
                                   "confidence limits:\r\n\tlower: %d\tupper: %d\r\n"
                                 : "Bootstrap (%d runs):\r\nExpected counts/bin if no stimulus effect: %f\r\n99%% "
                                   "confidence limits:\r\n\tlower: %d\tupper: %d\r\n",
                     b.runs, b.mean, b.lower, b.upper);
}

int ColourEventsByBoundaries(CEventChan& chan, const CEventBlock& block, const std::vector<float>& values,
                             std::vector<double> boundaries)
{
    // upper_bound needs ascending boundaries; the vector came by value, so the caller's order is
    // untouched.
    std::sort(boundaries.begin(), boundaries.end());
    const int n = std::min(int(values.size()), block.GetNumEvents1());
    int coloured = 0;
    for (int i = 0; i < n; ++i) {
        const int e = block.GetEvIdx1(i);
        if (e < 0 || e >= chan.GetNumEvents()) continue;
        const float v = values[std::size_t(i)];
        // A value on a boundary belongs to the partition above it. With boundaries 2 and 5, 1
        // gives 0, 2 gives 1 and 5 gives 2; NaN joins the last partition, also 2.
        const int k = std::isnan(v)
                          ? int(boundaries.size())
                          : int(std::upper_bound(boundaries.begin(), boundaries.end(), double(v)) - boundaries.begin());
        chan.SetEventColour(e, ClusterColour(k));
        ++coloured;
    }
    return coloured;
}

std::string EventPartitionHistory(int chan, int code, int chan2, std::vector<double> boundaries)
{
    std::sort(boundaries.begin(), boundaries.end());
    // Channels count from 0 in the code and from 1 in the text; a negative chan2 means there is no
    // base channel and drops its line.
    std::string text = StrFormat("Colour event channel %d by histogram partition\r\n", chan + 1) +
                       StrFormat("Analysis: %s\r\n", GetEvParamName(code).c_str());
    if (chan2 >= 0) text += StrFormat("\tBase channel: %d\r\n", chan2 + 1);
    text += "Cursor positions:";
    for (const double p : boundaries) text += StrFormat("\t%lf", p);
    return text + "\r\n\r\n";
}
