/*
 * Bins the sample values of a trace and fits a mixture of normal components to the counts. The
 * values come from memory or block by block from the document; both routes call StartBins, then
 * BinBlock, and fill the same histogram fields. The fit, its figures and the curve work from that
 * histogram, so it must be filled first. PackParams and UnpackParams share one parameter order and
 * have to change together.
 */
#include "fitting/TraceValueHist.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/math/distributions/normal.hpp>

#include "doc/DataDoc.h"
#include "fitting/HistMixtureFit.h"
#include "graphs/HistData.h"
#include "graphs/HistMixtureLikelihood.h"
#include "numerics/Minimisers.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"

const char* const kTraceValueEndTruncated = "The specified end time is after the end of the file: truncating.";

std::vector<CSampleRun> TraceValueRuns(const CDataDoc& doc, const STraceRegion& region)
{
    if (region.m_Region != 1 && region.m_Region != 2) return TraceStatsRuns(doc, region);
    const int n = doc.GetNumTraces() > 0 ? doc.GetNumSamples(0) : 0;
    const double dt = doc.GetSampleInterval();
    const double t0 = std::max(0.0, region.m_StartMs), t1 = std::max(0.0, region.m_EndMs);
    // A start between two samples begins at the next one; an end on a sample includes it.
    const double first = SampleAtOrAfter(t0, dt);
    // The + 1 turns an included end into an exclusive one: 1.05 to 2 ms at 0.1 ms per sample gives
    // 11 and 21, so samples 11 to 20.
    double last = SampleAtOrBefore(t1, dt) + 1.0;
    // With 100 samples at 0.1 ms the last one lies at 9.9 ms, so an end of 10 ms gives 101 and is
    // cut with the message.
    if (last > n) {
        Host().MessageBox(kTraceValueEndTruncated, MB_OK | MB_ICONEXCLAMATION);
        last = n;
    }
    std::vector<CSampleRun> runs;
    if (last > first) runs.emplace_back(int(first), int(last));
    return runs;
}

bool LoadTraceValues(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, std::size_t maxCount,
                     std::vector<float>& values)
{
    values.clear();
    bool all = true;
    ForEachValidBlock(doc, t, runs, [&](const float* v, int n) {
        // At a limit of 50,000 the first full block leaves room for 17,232 values. A second full
        // block is cut to that and ends the read with false; values that exactly fill the limit
        // still return true.
        const std::size_t room = maxCount - values.size();
        values.insert(values.end(), v, v + std::min<std::size_t>(room, std::size_t(n)));
        if (std::size_t(n) > room) all = false;
        return all;
    });
    return all;
}

void TraceValueRange(double mn, double mx, double& xmin, double& xmax)
{
    std::tie(xmin, xmax) = CHistData::XRangeFromData(mn, mx);
}

namespace {

// Bins one block into hist; closedTop counts values equal to the maximum in the last bin.
void BinBlock(const float* v, int n, bool closedTop, STraceValueHist& hist)
{
    for (int i = 0; i < n; ++i) {
        const double x = v[i];
        if (x != x) continue;
        // A value on the upper limit normally counts as above; with closedTop it goes on to the
        // last bin, where the min below holds it. NaN enters no tally.
        if (x >= hist.m_XMax && !(closedTop && x == hist.m_XMax)) {
            ++hist.m_nAbove;
        } else if (x < hist.m_XMin) {
            ++hist.m_nBelow;
        } else {
            const int k = std::min(CHistData::BinIndex(x, hist.m_XMin, hist.m_XMax, hist.m_nBins), hist.m_nBins - 1);
            hist.m_Counts[std::size_t(k)] += 1.0f;
            ++hist.m_nInRange;
        }
    }
}

void StartBins(STraceValueHist& hist)
{
    // BinBlock only adds, so bins and tallies must be zero before the first block. Without at
    // least one bin the last index would be -1.
    hist.m_nBins = std::max(1, hist.m_nBins);
    hist.m_Counts.resize(std::size_t(hist.m_nBins));
    hist.m_Counts = 0.0f;
    hist.m_nAbove = hist.m_nBelow = hist.m_nInRange = 0;
}

}   // namespace

void BinTraceValues(const std::vector<float>& values, bool autoX, STraceValueHist& hist)
{
    bool closedTop = false;
    if (autoX && !values.empty()) {
        const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
        TraceValueRange(*mn, *mx, hist.m_XMin, hist.m_XMax);
        closedTop = *mx >= hist.m_XMax;
    }
    StartBins(hist);
    BinBlock(values.data(), int(values.size()), closedTop, hist);
    // Taken over all the values, also those outside the range, so the binning does not affect
    // them.
    const numerics::MeanVariance mv = numerics::MeanAndVariance(std::span<const float>(values));
    hist.m_nValues = (long long)values.size();
    hist.m_Mean = mv.mean;
    hist.m_SD = values.size() > 1 ? mv.SD() : 0.0;
}

void BinTraceValuesStreamed(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, bool autoX,
                            STraceValueHist& hist)
{
    bool closedTop = false;
    if (autoX) {
        float mn = 3.4028234663852886e38f, mx = -3.4028234663852886e38f;
        // The limits must be known before a value can be binned, so automatic limits cost an extra
        // read of the runs.
        ForEachValidBlock(doc, t, runs, [&](const float* v, int n) {
            for (int i = 0; i < n; ++i) {
                mn = std::min(mn, v[i]);
                mx = std::max(mx, v[i]);
            }
            return true;
        });
        TraceValueRange(mn, mx, hist.m_XMin, hist.m_XMax);
        closedTop = mx >= hist.m_XMax;
    }
    StartBins(hist);
    numerics::MeanVariance moments;
    ForEachValidBlock(doc, t, runs, [&](const float* v, int n) {
        BinBlock(v, n, closedTop, hist);
        moments = numerics::CombineMeanVariance(moments, numerics::MeanAndVariance(std::span<const float>(v, n)));
        return true;
    });
    hist.m_nValues = (long long)moments.count;
    hist.m_Mean = moments.mean;
    hist.m_SD = moments.count > 1 ? moments.SD() : 0.0;
}

void NormaliseProportions(SNormalMixture& mix)
{
    NormaliseMixProportions(mix.m_p, mix.m_n);
}

void ApplyEqualSDs(SNormalMixture& mix)
{
    if (mix.m_bEqualSD)
        for (int i = 1; i < mix.m_n; ++i) mix.m_s[i] = mix.m_s[0];
}

std::vector<double> PackParams(const SNormalMixture& mix)
{
    // Two components give m0, s0, p0, m1, s1, p1, or with equal S.D.s m0, p0, m1, p1 and the
    // shared s last.
    std::vector<double> p;
    for (int i = 0; i < mix.m_n; ++i) {
        p.push_back(mix.m_m[i]);
        if (!mix.m_bEqualSD) p.push_back(mix.m_s[i]);
        p.push_back(mix.m_p[i]);
    }
    if (mix.m_bEqualSD) p.push_back(mix.m_s[0]);
    return p;
}

void UnpackParams(SNormalMixture& mix, const std::vector<double>& p)
{
    const int stride = mix.m_bEqualSD ? 2 : 3;
    double sum = 0.0;
    for (int i = 0; i < mix.m_n; ++i) {
        mix.m_m[i] = p[std::size_t(stride * i)];
        mix.m_s[i] = mix.m_bEqualSD ? p.back() : p[std::size_t(stride * i + 1)];
        mix.m_p[i] = p[std::size_t(stride * i + stride - 1)];
        sum += mix.m_p[i];
    }
    // The vector's proportions need not add up to 1: 0.5 and 1.5 become 0.25 and 0.75. A sum that
    // is not positive leaves them as they are.
    if (sum > 0.0)
        for (int i = 0; i < mix.m_n; ++i) mix.m_p[i] /= sum;
}

void MixtureCurve(SNormalMixture& mix, const STraceValueHist& hist, std::valarray<float>& x, std::valarray<float>& y)
{
    constexpr int kPoints = 500;
    // Density times count times bin width is the expected count per bin: 1000 values, a width of
    // 0.5 and an S.D. of 1 put a lone component's peak near 199.
    const double scale = double(hist.m_nInRange) * hist.BinWidth();
    x.resize(kPoints);
    y.resize(kPoints);
    y = 0.0f;
    std::valarray<double> sum(0.0, kPoints);
    for (int j = 0; j < kPoints; ++j)
        x[std::size_t(j)] = float(hist.m_XMin + j * (hist.m_XMax - hist.m_XMin) / (kPoints - 1));
    for (int i = 0; i < mix.m_n; ++i) {
        if (!(mix.m_p[i] > 0.0)) continue;
        // The normal distribution needs an S.D. above 0. The 1 is written into the caller's
        // mixture, so it outlasts this call.
        if (mix.m_s[i] == 0.0) mix.m_s[i] = 1.0;
        const boost::math::normal_distribution<double> normal(mix.m_m[i], mix.m_s[i]);
        for (int j = 0; j < kPoints; ++j)
            sum[std::size_t(j)] += mix.m_p[i] * scale * boost::math::pdf(normal, double(x[std::size_t(j)]));
    }
    for (int j = 0; j < kPoints; ++j) y[std::size_t(j)] = float(sum[std::size_t(j)]);
}

SMixtureFigures MixtureFigures(const SNormalMixture& mix, const STraceValueHist& hist)
{
    const CHistMixtureLikelihood like(mix.m_bEqualSD ? 1u : 0u, hist.m_Counts, hist.m_XMin, hist.m_XMax,
                                      hist.m_nInRange, false);
    double ll = 0.0, aicc = 0.0, bic = 0.0;
    like.CalcAICandBIC(PackParams(mix), ll, aicc, bic);
    // For ll = -1250 and a saturated value of -1200 the first two are 1250 and 50, the second
    // being the shortfall from the saturated model.
    return {-ll, -(ll - like.GetSaturatedLogLikelihood()), bic};
}

void FitMixture(SNormalMixture& mix, const STraceValueHist& hist)
{
    const CHistMixtureLikelihood like(mix.m_bEqualSD ? 1u : 0u, hist.m_Counts, hist.m_XMin, hist.m_XMax,
                                      hist.m_nInRange, false);
    numerics::PowellMinimiser<const CHistMixtureLikelihood> powell(like, numerics::kMinimiserTolerance);
    const std::vector<double> start = PackParams(mix);
    Host().Trace(StrFormat("-LogLike before = %lf\n", like.NegLogLikelihood(start)));
    const std::vector<double> best = powell.powell(start);
    Host().Trace(StrFormat("-LogLike after = %lf\n", like.NegLogLikelihood(best)));
    UnpackParams(mix, best);
}

// Places points at evenly spaced ranks of the counts, spreading values evenly within a bin. Counts
// 2 and 6 with m = 4 give q = 1, 3, 5, 7 and points 0.5, 1.17, 1.5 and 1.83 bin widths above the
// lower limit. As q only rises, b and before move forward in one pass.
std::vector<double> ClusterPointsFromHistogram(const STraceValueHist& hist, int m)
{
    double total = 0.0;
    for (float c : hist.m_Counts) total += c;
    if (!(total > 0.0) || m < 1) return {};
    const int n = int(std::min(double(m), std::floor(total)));
    std::vector<double> points;
    points.reserve(std::size_t(n));
    const double width = hist.BinWidth();
    double before = 0.0;   // counts below the current bin
    std::size_t b = 0;
    for (int i = 0; i < n; ++i) {
        const double q = (i + 0.5) / n * total;
        while (b + 1 < hist.m_Counts.size() && before + hist.m_Counts[b] <= q) before += hist.m_Counts[b++];
        const double c = hist.m_Counts[b];
        const double within = c > 0.0 ? std::clamp((q - before) / c, 0.0, 1.0) : 0.5;
        points.push_back(hist.m_XMin + (double(b) + within) * width);
    }
    return points;
}

std::vector<double> ClusterPointsFromValues(std::vector<double> values, int m)
{
    if (m < 1 || values.size() <= std::size_t(m)) return values;
    std::sort(values.begin(), values.end());
    std::vector<double> points(static_cast<std::size_t>(m));
    // Ten values and m = 4 pick the sorted positions 1, 3, 6 and 8. The largest factor is (m -
    // 0.5) / m, so the index stays below the size.
    for (int i = 0; i < m; ++i) points[std::size_t(i)] = values[std::size_t((i + 0.5) / m * double(values.size()))];
    return points;
}
