/*
 * Relates event channels in time, working on start samples that must ascend, since the searches
 * walk forward and never step back. For correlation, the events of one channel become merged
 * windows, whose covered length gives the chance level and whose hits in the other channel give
 * the observed count; the index and the tiling coefficient both build on this. For latency, one
 * vector per dependent channel is filled from a region, and vectors of that shape feed the axis
 * range, pixel counts, histogram, text and principal components. No state is kept between calls.
 */
#include "events/analysis/EventTimingCalc.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <climits>
#include <cmath>
#include <limits>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventChan.h"
#include "doc/EventCollation.h"
#include "numerics/Allocators.h"
#include "numerics/PrincipalComponents.h"
#include "platform/Host.h"

// A single forward pass over both channels. With stimuli at 100 and 200 and offset -20 the windows
// begin at 80 and 180, so a response at 190 goes to row 1 with latency -10 * dt. With no responses
// the result has no rows at all, not one empty row per stimulus.
std::vector<std::vector<SStimRespMark>> StimResponseRows(std::span<const int> stim, std::span<const int> resp,
                                                         std::int64_t offset, double dt)
{
    std::vector<std::vector<SStimRespMark>> rows;
    const std::size_t ns = stim.size();
    if (ns == 0 || resp.empty()) return rows;
    rows.resize(ns);
    // Window starts in 64 bits: an offset near the int limits must not wrap.
    auto window = [&](std::size_t i) { return (long long)stim[i] + (long long)offset; };
    std::size_t i = 0;
    long long next = ns == 1 ? LLONG_MAX : window(1);
    std::size_t k = 0;
    while (k < resp.size() && resp[k] < window(0)) ++k;
    for (; k < resp.size(); ++k) {
        const long long t = resp[k];
        // A loop, not a single test: several windows may begin before the next response, and the
        // stimuli passed over keep empty rows.
        while (t >= next) {
            ++i;
            next = i + 1 < ns ? window(i + 1) : LLONG_MAX;
        }
        rows[i].push_back({int(k), float(dt) * float(t - stim[i])});
    }
    return rows;
}

int StimRespClickRow(double y, int nStim)
{
    // The negated test also rejects NaN, and it must precede the conversion, which would truncate
    // -0.3 to row 0.
    if (!(y >= 0.0) || nStim < 1) return -1;
    const int row = int(y);
    return row < nStim ? row : -1;
}

// Merging keeps a sample from being counted twice. Starts 100, 120, 200 with w0 = -10 and w1 = 15
// give [90, 135] and [190, 215]: 120 opens at 110, inside the first window, and only moves its
// end, while 200 opens at 190, beyond it. Windows sharing just one sample also merge.
std::vector<CEventWindow> EventWindows(std::span<const int> starts, int first, int last, long long w0, long long w1)
{
    std::vector<CEventWindow> windows;
    if (first < 0 || last < first) return windows;
    const long long s0 = starts[std::size_t(first)];
    CEventWindow cur{std::max(s0 + w0, 0LL), s0 + w1};
    for (int i = first + 1; i <= last; ++i) {
        const long long s = starts[std::size_t(i)];
        if (s + w0 > cur.second) {
            windows.push_back(cur);
            cur = {s + w0, s + w1};
        } else {
            cur.second = s + w1;
        }
    }
    windows.push_back(cur);
    return windows;
}

long long WindowsCovered(const std::vector<CEventWindow>& windows)
{
    long long c = 0;
    for (const auto& [a, b] : windows) c += b - a + 1;
    return c;
}

// Both lists ascend, so w only advances and a window is dropped once a start lies past its end.
// The windows must not overlap, as those from EventWindows do not.
int CountInsideWindows(std::span<const int> starts, const std::vector<CEventWindow>& windows)
{
    int count = 0;
    std::size_t w = 0;
    for (int s : starts) {
        while (w < windows.size() && windows[w].second < s) ++w;
        if (w == windows.size()) break;
        if (windows[w].first <= s) ++count;
    }
    return count;
}

// Compares the hits with those expected if the other channel's events fell evenly over the
// analysis window. If 200 of 1000 samples are covered and 20 of 50 events hit, 10 are expected
// inside and 40 outside: the index is 2, chi-squared 90.25 / 10 + 90.25 / 40 = 11.28, and the line
// ends in three stars. The early returns leave result untouched.
std::string CorrelIndexLine(const SCorrelChan& ref, const SCorrelChan& other, int length, long long w0, long long w1,
                            SCorrelIndex* result)
{
    const auto windows = EventWindows(ref.m_Starts, ref.m_First, ref.m_Last, w0, w1);
    const long long covered = WindowsCovered(windows);
    if (covered == 0 || length <= 0) return StrFormat("no events in chan %s\r\n", ref.m_Name.c_str());
    const float f = float(covered) / float(length);
    const int in = CountInsideWindows(other.m_Starts, windows);
    const int n = other.NumInRange();
    if (n < 1) return StrFormat("no events in chan %s\r\n", other.m_Name.c_str());
    const float expIn = float(n) * f;
    // The chi-squared approximation is poor for small expected counts, so both the inside and the
    // outside expectation must reach 5.
    if (expIn < 5.0f)
        return StrFormat("too few %s events expected within window of %s events \r\n", other.m_Name.c_str(),
                         ref.m_Name.c_str());
    const float index = float(in) / expIn;
    const float expOut = (1.0f - f) * float(n);
    if (expOut < 5.0f)
        return StrFormat("too few %s events expected NOT within window of %s events \r\n", other.m_Name.c_str(),
                         ref.m_Name.c_str());
    const double a = std::fabs(in - double(expIn)) - 0.5;
    const double b = std::fabs((n - in) - double(expOut)) - 0.5;
    const double chi2 = a * a / expIn + b * b / expOut;
    const double p = boost::math::cdf(boost::math::complement(boost::math::chi_squared(1.0), chi2));
    if (result) *result = {true, index, p};
    std::string line = StrFormat("%.4f\t%.4f", double(index), p);
    if (p < 0.001)
        line += "\t***";
    else if (p < 0.01)
        line += "\t**";
    else if (p < 0.05)
        line += "\t*";
    return line + "\r\n";
}

bool SpikeTimeTilingCoefficient(const SCorrelChan& a, const SCorrelChan& b, int length, long long d, double& sttc)
{
    const auto wa = EventWindows(a.m_Starts, a.m_First, a.m_Last, -d, d);
    const auto wb = EventWindows(b.m_Starts, b.m_First, b.m_Last, -d, d);
    const long long ca = WindowsCovered(wa), cb = WindowsCovered(wb);
    if (ca == 0 || cb == 0 || length <= 0) return false;
    const float ta = float(ca) / float(length), tb = float(cb) / float(length);
    // A nonzero cover means the channel has at least one event in range, so neither NumInRange()
    // divisor is zero here.
    const float pa = float(CountInsideWindows(a.m_Starts, wb)) / float(a.NumInRange());
    const float pb = float(CountInsideWindows(b.m_Starts, wa)) / float(b.NumInRange());
    // Each term sets the share of one channel's events near the other against the share of time
    // the other covers. With pa = 0.6, tb = 0.2, pb = 0.5 and ta = 0.3 the terms are 0.455 and
    // 0.235, and their mean is 0.345.
    sttc = ((pa - tb) / (1.0f - pa * tb) + (pb - ta) / (1.0f - pb * ta)) / 2.0f;
    return true;
}

std::string CorrelIdxText(const std::vector<SCorrelChan>& chans, int method, int length, long long w0, long long w1)
{
    const std::size_t n = chans.size();
    std::string text;
    if (method == 0) {
        text = "Reference\tother\tIndex\tp\tsig\r\n";
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t o = 0; o < n; ++o)
                if (o != r)
                    text += chans[r].m_Name + "\t" + chans[o].m_Name + "\t" +
                            CorrelIndexLine(chans[r], chans[o], length, w0, w1);
        return text;
    }
    // The coefficient is the same for (a, b) and (b, a), so only cells right of the diagonal are
    // filled and the rest stay blank. This method takes w1 as its half-window and ignores w0.
    text = "\t";
    for (std::size_t c = 1; c < n; ++c) text += chans[c].m_Name + "\t";
    text += "\r\n";
    for (std::size_t r = 0; r + 1 < n; ++r) {
        text += chans[r].m_Name + "\t";
        for (std::size_t c = 1; c < n; ++c) {
            if (c <= r) {
                text += "\t";
                continue;
            }
            double v = 0.0;
            text += SpikeTimeTilingCoefficient(chans[r], chans[c], length, w1, v) ? StrFormat("%f", v) : "No events";
            text += "\t";
        }
        text += "\r\n";
    }
    return text + "\r\n";
}

int MultiChanLatencies(const CEventBlock& region, const std::vector<int>& dependents,
                       std::vector<std::vector<float>>& out)
{
    out.assign(dependents.size(), {});
    std::vector<CEventBlock::cBlock> blocks;
    for (int i = 0; i < region.GetNumBlocks(); ++i) blocks.push_back(region.GetBlock(i));
    for (std::size_t k = 0; k < dependents.size(); ++k) {
        CEventBlock block;
        // Each dependent channel gets its own block object with the region's base channel, trace
        // and time blocks, so value i of every output vector belongs to the same base event.
        block.SetBlocks(*region.m_pDoc, region.m_Chan1, dependents[k], region.m_Trace, blocks);
        CalcLatencyFromNearest(block, out[k]);
        for (float& v : out[k]) {
            if (std::isnan(v)) {
                out.clear();
                return dependents[k];
            }
            // The sign is turned so that a dependent event after its base event has a positive
            // latency.
            v = -v;
        }
    }
    return -1;
}

std::vector<int> RegionBaseEvents(const CEventBlock& region)
{
    std::vector<int> events;
    for (const cEventBlockEntry& b : region.m_Blocks)
        for (int i = 0; i < b.count1; ++i) events.push_back(b.first1 + i);
    return events;
}

std::pair<double, double> LatencyAutoRange(const std::vector<std::vector<float>>& latencies)
{
    float lo = -1.0f, hi = 1.0f;
    for (const auto& v : latencies) {
        // An empty vector has no minimum or maximum to dereference.
        if (v.empty()) continue;
        const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
        lo = std::min(lo, *mn);
        hi = std::max(hi, *mx);
    }
    return {lo, hi};
}

double LatencyAxisScale(double earliest, double latest, int left, int right)
{
    // Written as a negation so that a NaN limit also gives 0, the value on which
    // CountLatencyPixels returns an empty result.
    if (!(latest > earliest)) return 0.0;
    const double s = double(right - left) / (latest - earliest);
    return std::isfinite(s) && s > 0.0 ? s : 0.0;
}

SLatencyHeat CountLatencyPixels(const std::vector<std::vector<float>>& latencies, const std::vector<int>& rowOffsets,
                                int numBase, double earliest, double scale, int left, int right)
{
    SLatencyHeat heat;
    if (scale <= 0.0) return heat;
    for (std::size_t k = 0; k < latencies.size() && k < rowOffsets.size(); ++k) {
        const auto& v = latencies[k];
        for (int i = 0; i < numBase && i < int(v.size()); ++i) {
            const double px = std::round((double(v[std::size_t(i)]) - earliest) * scale);
            // Tested before the conversion to int, which is undefined for NaN or values out of
            // range; halving the limits leaves room to add left.
            if (!(px >= double(INT_MIN / 2) && px <= double(INT_MAX / 2))) continue;
            const int x = int(px) + left;
            if (x < left || x > right) continue;
            ++heat.m_nDisplayed;
            const int c = ++heat.m_Counts[{x, rowOffsets[k]}];
            // The maximum is therefore 0 or at least 2, never 1, which LatencyHeatValue relies on
            // for its divisor. When it is 0 every count is 1 and the heat value is zero.
            if (c > 1) heat.m_nMaxCount = std::max(heat.m_nMaxCount, c);
        }
    }
    return heat;
}

float LatencyHeatValue(int count, int maxCount)
{
    return float(count - 1) / float(maxCount - 1);
}

COLORREF LatencyHeatColour(float v)
{
    // (r, g, b) at 0, 1/3, 2/3 and 1.
    static const double stops[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    const double t = std::clamp(double(v), 0.0, 1.0) * 3.0;
    // Capped at 2 so that v = 1 ends the last segment with f = 1 instead of reading past the
    // stops. For v = 0.5, t is 1.5, so k = 1 and f = 0.5, giving (128, 255, 0).
    const int k = std::min(2, int(t));
    const double f = t - k;
    auto mix = [&](int c) { return int(std::lround(stops[k][c] + f * (stops[k + 1][c] - stops[k][c]))); };
    return RGB(mix(0), mix(1), mix(2));
}

std::string LatencyText(const std::vector<int>& chans, const std::vector<std::vector<float>>& latencies, int numBase)
{
    std::string text;
    // The names come from chans but the rows run over latencies, so both must have the same order
    // and length for the columns to line up. A missing value prints as 0.
    for (int c : chans) text += EventChanName(c) + "\t";
    text += "\n";
    for (int i = 0; i < numBase; ++i) {
        for (std::size_t k = 0; k < latencies.size(); ++k)
            text += StrFormat("%f\t", i < int(latencies[k].size()) ? double(latencies[k][std::size_t(i)]) : 0.0);
        text += "\n";
    }
    return text + "\n";
}

std::vector<int> LatencyHistogram(const std::vector<float>& latencies, int numBase, double earliest, double latest,
                                  int bins)
{
    std::vector<int> counts(std::size_t(std::max(0, bins)), 0);
    const double width = bins > 0 ? (latest - earliest) / bins : 0.0;
    if (!(width > 0.0) || !std::isfinite(width)) return counts;
    for (int i = 0; i < numBase && i < int(latencies.size()); ++i) {
        const double v = latencies[std::size_t(i)];
        if (!(v >= earliest && v <= latest)) continue;
        // From -10 to 10 in 20 bins the width is 1, so 0.4 falls in bin 10; the value 10 itself
        // works out as 20 and is brought back to bin 19.
        ++counts[std::size_t(std::min(bins - 1, int((v - earliest) / width)))];
    }
    return counts;
}

std::vector<std::vector<float>> LatencyPrincipalComponents(const std::vector<const std::vector<float>*>& sets,
                                                           int numBase)
{
    const int k = int(sets.size());
    if (k < 1 || numBase < 2) return {};
    // The data matrix is indexed from 1 and the loadings from 0; each must be released with the
    // bounds it was allocated with.
    double** data = numerics::double_matrix(1, numBase, 1, k);
    double** loadings = numerics::double_matrix(0, k - 1, 0, k - 1);
    std::vector<double> eigen(std::size_t(k), 0.0);
    for (int i = 0; i < numBase; ++i)
        for (int c = 0; c < k; ++c) {
            const std::vector<float>& v = *sets[std::size_t(c)];
            data[i + 1][c + 1] = i < int(v.size()) ? double(v[std::size_t(i)]) : 0.0;
        }
    std::vector<std::vector<float>> scores(static_cast<std::size_t>(k),
                                           std::vector<float>(static_cast<std::size_t>(numBase)));
    try {
        // The call overwrites data with the scores, which are read back from it below.
        numerics::FindPrincipalComponents(data, k, numBase, eigen.data(), loadings, false, k);
        for (int c = 0; c < k; ++c) {
            int big = 0;
            for (int v = 1; v < k; ++v)
                if (std::fabs(loadings[v][c]) > std::fabs(loadings[big][c])) big = v;
            // An eigenvector's sign is arbitrary, so it is fixed here: loadings (-0.8, 0.6) give
            // sign -1, which flips that component's scores.
            const double sign = loadings[big][c] < 0.0 ? -1.0 : 1.0;
            for (int i = 0; i < numBase; ++i) scores[std::size_t(c)][std::size_t(i)] = float(sign * data[i + 1][c + 1]);
        }
    } catch (...) {
        // The matrices are raw allocations, so they are released here before the exception goes on
        // to the caller.
        numerics::release_double_matrix(loadings, 0, k - 1, 0, k - 1);
        numerics::release_double_matrix(data, 1, numBase, 1, k);
        throw;
    }
    numerics::release_double_matrix(loadings, 0, k - 1, 0, k - 1);
    numerics::release_double_matrix(data, 1, numBase, 1, k);
    return scores;
}
