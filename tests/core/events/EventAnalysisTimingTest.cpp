// The timing analyses between channels: the stimulus-response latency raster, the correlation index
// and spike time tiling coefficient, multi-channel latencies, dwell-time fits and values at fixed
// points of event sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EventTestDoc.h"
#include "doc/EventBlock.h"
#include "events/analysis/EventTimingCalc.h"
#include "events/analysis/SojournCalc.h"
#include "events/analysis/ValAtTimeCalc.h"

namespace {

// The trains of the reference script: t += 1 + (x >> 16) % maxGap with x = 1664525 x + 1013904223 (mod 2^32).
std::vector<int> LcgTrain(unsigned seed, int n, unsigned maxGap, int first)
{
    std::vector<int> out;
    unsigned x = seed;
    int t = first;
    for (int i = 0; i < n; ++i) {
        x = 1664525u * x + 1013904223u;
        t += 1 + int((x >> 16) % maxGap);
        out.push_back(t);
    }
    return out;
}

SCorrelChan WholeChan(const std::vector<int>& starts, const char* name)
{
    return {starts, 0, int(starts.size()) - 1, name};
}

double Sttc(const std::vector<int>& a, const std::vector<int>& b, int d, int length)
{
    double v = 0.0;
    EXPECT_TRUE(SpikeTimeTilingCoefficient(WholeChan(a, "a"), WholeChan(b, "b"), length, d, v));
    return v;
}

}   // namespace

// Stimuli at 100, 200, 300 ms, responses at 50, 120, 130, 410 ms (1 ms samples).
TEST(StimRespRaster, RowsAndLatenciesByHand)
{
    const std::vector<int> stim{100, 200, 300}, resp{50, 120, 130, 410};
    auto rows = StimResponseRows(stim, resp, 0, 1.0);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0].m_Event, 1);
    EXPECT_FLOAT_EQ(rows[0][0].m_Latency, 20.0f);
    EXPECT_FLOAT_EQ(rows[0][1].m_Latency, 30.0f);
    EXPECT_TRUE(rows[1].empty());
    ASSERT_EQ(rows[2].size(), 1u);
    EXPECT_EQ(rows[2][0].m_Event, 3);
    EXPECT_FLOAT_EQ(rows[2][0].m_Latency, 110.0f);

    // An x minimum of -20 ms: windows from 80, 180, 280; the response at 190 belongs to stimulus 2
    // with latency -10, the one at 180 (exactly at the second window's start) to stimulus 2 too.
    rows = StimResponseRows(stim, std::vector<int>{85, 180, 190, 279}, -20, 1.0);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_FLOAT_EQ(rows[0][0].m_Latency, -15.0f);
    ASSERT_EQ(rows[1].size(), 3u);
    EXPECT_FLOAT_EQ(rows[1][0].m_Latency, -20.0f);
    EXPECT_FLOAT_EQ(rows[1][1].m_Latency, -10.0f);
    EXPECT_FLOAT_EQ(rows[1][2].m_Latency, 79.0f);
    EXPECT_TRUE(rows[2].empty());

    // Latencies in ms at 0.1 ms samples; an empty channel gives no rows.
    rows = StimResponseRows(std::vector<int>{1000}, std::vector<int>{1025}, 0, 0.1);
    EXPECT_NEAR(rows[0][0].m_Latency, 2.5f, 1e-6);
    EXPECT_TRUE(StimResponseRows(stim, std::vector<int>{}, 0, 1.0).empty());
}

// A click converts to data y; above the plot it would be row n, which has no stimulus.
TEST(StimRespRaster, ClickRowOutsideTheRowsIsIgnored)
{
    EXPECT_EQ(StimRespClickRow(0.0, 3), 0);
    EXPECT_EQ(StimRespClickRow(2.99, 3), 2);
    EXPECT_EQ(StimRespClickRow(3.0, 3), -1);
    EXPECT_EQ(StimRespClickRow(-0.01, 3), -1);
    EXPECT_EQ(StimRespClickRow(0.5, 0), -1);
}

TEST(CorrelIndex, WindowsMergeAndClipAtZero)
{
    const std::vector<int> s{5, 30, 40, 51, 100};
    const auto w = EventWindows(s, 0, 4, -10, 10);
    // 5 clipped to [0, 15]; 30 and 40 merge ([20, 50]); 51 begins at 41 <= 50: extends to 61; 100 apart.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0], (CEventWindow{0, 15}));
    EXPECT_EQ(w[1], (CEventWindow{20, 61}));
    EXPECT_EQ(w[2], (CEventWindow{90, 110}));
    EXPECT_EQ(WindowsCovered(w), 16 + 42 + 21);
    // A window beginning on the sample after the current one's end starts a new one.
    EXPECT_EQ(EventWindows(std::vector<int>{10, 31}, 0, 1, -10, 10).size(), 2u);
    EXPECT_EQ(EventWindows(std::vector<int>{10, 30}, 0, 1, -10, 10).size(), 1u);
    EXPECT_EQ(CountInsideWindows(std::vector<int>{0, 16, 19, 20, 61, 62, 110, 111}, w), 4);
    EXPECT_TRUE(EventWindows(s, -1, -2, -10, 10).empty());
}

// Reference: ten events, windows of 101 samples (f = 0.101 of 10000 samples); 100 other events of
// which k lie inside. Index and p from scipy.stats.chi2.sf (scipy 1.10.1) on the Yates-corrected
// statistic with single-precision expected counts.
TEST(CorrelIndex, IndexAndSignificanceAgainstScipy)
{
    std::vector<int> ref;
    for (int i = 0; i < 10; ++i) ref.push_back(500 + 1000 * i);
    auto other = [&](int inside) {
        std::vector<int> o;
        for (int i = 0; i < inside; ++i) o.push_back(ref[std::size_t(i % 10)] + (i / 10) - 1);
        for (int i = 0; int(o.size()) < 100; ++i) o.push_back(ref[std::size_t(i % 10)] + 200 + i / 10);
        std::sort(o.begin(), o.end());
        return o;
    };
    const struct {
        int inside;
        const char* line;
    } rows[] = {
        {30, "2.9703\t0.0000\t***\r\n"},   // p 1.21e-10
        {15, "1.4851\t0.1442\r\n"},      {17, "1.6832\t0.0337\t*\r\n"},   {18, "1.7822\t0.0141\t*\r\n"},
        {19, "1.8812\t0.0053\t**\r\n"},  {21, "2.0792\t0.0006\t***\r\n"},
    };
    for (const auto& r : rows) {
        const std::vector<int> o = other(r.inside);
        SCorrelIndex res;
        EXPECT_EQ(CorrelIndexLine(WholeChan(ref, "a"), WholeChan(o, "b"), 10000, -50, 50, &res), r.line) << r.inside;
    }
    // Too few expected inside (4.04 < 5) and an empty reference.
    std::vector<int> o40;
    for (int i = 0; i < 40; ++i) o40.push_back(9000 + i);
    EXPECT_EQ(CorrelIndexLine(WholeChan(ref, "a"), WholeChan(o40, "b"), 10000, -50, 50),
              "too few b events expected within window of a events \r\n");
    EXPECT_EQ(CorrelIndexLine(SCorrelChan{{}, -1, -2, "c"}, WholeChan(o40, "b"), 10000, -50, 50),
              "no events in chan c\r\n");
}

// The STTC against an independent numpy implementation of Cutts & Eglen (2014) on sample times
// (tiled fraction = samples within +/-d of a spike over the length; proportion of spikes within
// +/-d of the other train), numpy 1.24.2; the trains are the same generator written in Python.
TEST(CorrelIndex, SpikeTimeTilingCoefficientAgainstNumpy)
{
    const int length = 100000, d = 20;
    const std::vector<int> a = LcgTrain(1, 400, 400, 100), b = LcgTrain(2, 400, 400, 100);
    EXPECT_DOUBLE_EQ(Sttc(a, a, d, length), 1.0);
    EXPECT_NEAR(Sttc(a, b, d, length), 0.01915245649155737, 2e-6);   // independent trains
    std::vector<int> ra, rb;
    for (int i = 0; i < 400; ++i) {
        ra.push_back(100 + 200 * i);
        rb.push_back(200 + 200 * i);
    }
    EXPECT_NEAR(Sttc(ra, rb, d, length), -0.164, 2e-6);   // never together: anti-correlated
    std::vector<int> c = LcgTrain(3, 200, 800, 100);
    for (std::size_t i = 0; i < a.size(); i += 2) c.push_back(a[i] + 5);
    std::sort(c.begin(), c.end());
    EXPECT_NEAR(Sttc(a, c, d, length), 0.49346160767408875, 2e-6);   // half of a's spikes shared

    // The table: three channels give two columns and rows, the lower cell a tab only.
    const std::string text =
        CorrelIdxText({WholeChan(a, "a"), WholeChan(b, "b"), SCorrelChan{{}, -1, -2, "c"}}, 1, length, -d, d);
    EXPECT_EQ(text, "\tb\tc\t\r\na\t0.019152\tNo events\t\r\nb\t\tNo events\t\r\n\r\n");
}

// A wave passing channels 1, 2, 3 at 1, 2 and 3 ms (with +/-0.2 ms jitter) after each base event.
TEST(MultiChanLatency, PlantedTravellingWaveInOrder)
{
    auto doc = CArrayDoc::Blank(60000, 0.1);
    CTable base, ch[3];
    for (int k = 0; k < 50; ++k) {
        const int s = 1000 + 1000 * k;
        base.push_back({s, s + 1});
        for (int c = 0; c < 3; ++c) {
            const int jitter = ((k * 7 + c * 3) % 5) - 2;
            ch[c].push_back({s + 10 * (c + 1) + jitter, s + 10 * (c + 1) + jitter + 1});
        }
    }
    PutEvents(*doc, 0, base);
    for (int c = 0; c < 3; ++c) PutEvents(*doc, c + 1, ch[c]);
    std::vector<std::vector<float>> lat;
    // Region 2000..2999 ms: base events 19 .. 28 (a region that is not the whole file).
    const CEventBlock region = CEventBlock::ForWindow(*doc, 0, -1, -1, 20000, 29990);
    ASSERT_EQ(MultiChanLatencies(region, {3, 1, 2}, lat), -1);
    ASSERT_EQ(lat.size(), 3u);
    const std::vector<int> events = RegionBaseEvents(region);
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events.front(), 19);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const int k = events[i];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(lat[std::size_t((c + 1) % 3)][i],
                        0.1f * float(ch[c][std::size_t(k)].first - base[std::size_t(k)].first), 1e-4);
        EXPECT_LT(lat[1][i], lat[2][i]);
        EXPECT_LT(lat[2][i], lat[0][i]);
    }
    const auto [lo, hi] = LatencyAutoRange(lat);
    EXPECT_FLOAT_EQ(float(lo), -1.0f);
    EXPECT_FLOAT_EQ(float(hi), 3.2f);

    // Channel 4 has no event: its latencies are undefined and nothing is returned.
    EXPECT_EQ(MultiChanLatencies(region, {1, 4}, lat), 4);
    EXPECT_TRUE(lat.empty());
}

TEST(MultiChanLatency, HeatCountsAndScale)
{
    // Latencies 0, 0, 0 and 1 ms on one row, 2 on another, axis -1 .. 1 over 100 pixels from x 10.
    const double s = LatencyAxisScale(-1.0, 1.0, 10, 110);
    EXPECT_DOUBLE_EQ(s, 50.0);
    const SLatencyHeat heat =
        CountLatencyPixels({{0.0f, 0.0f, 0.0f, 1.0f}, {2.0f, -1.0f, 0.5f, 0.5f}}, {0, 20}, 4, -1.0, s, 10, 110);
    EXPECT_EQ(heat.m_nDisplayed, 7);   // 2 ms lies right of the axis
    EXPECT_EQ(heat.m_nMaxCount, 3);
    EXPECT_EQ(heat.m_Counts.at({60, 0}), 3);
    EXPECT_EQ(heat.m_Counts.at({10, 20}), 1);   // exactly at earliest: the left edge
    EXPECT_FLOAT_EQ(LatencyHeatValue(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(LatencyHeatValue(1, 3), 0.0f);
    EXPECT_FLOAT_EQ(LatencyHeatValue(1, 0), 0.0f);   // no position hit twice: all blue
    // Earliest equal to (or after) latest has no scale: nothing is counted.
    EXPECT_EQ(LatencyAxisScale(5.0, 5.0, 10, 110), 0.0);
    EXPECT_EQ(LatencyAxisScale(5.0, 4.0, 10, 110), 0.0);
    EXPECT_EQ(CountLatencyPixels({{5.0f}}, {0}, 1, 5.0, 0.0, 10, 110).m_nDisplayed, 0);
    EXPECT_EQ(LatencyText({0, 2}, {{1.5f, -2.0f}, {0.25f, 3.0f}}, 2),
              "a (1)\tc (3)\t\n1.500000\t0.250000\t\n-2.000000\t3.000000\t\n\n");
}

// The histogram display and the principal components handed to the 3-D dialog. References: numpy
// 1.24.2, np.histogram(v, bins=5, range=(1, 9)) of the finite values; the scores (X - mean) V of the
// eigenvectors V of the centred cross-product matrix (np.linalg.eigh), largest eigenvalue first, each
// column's largest-magnitude entry made positive.
TEST(MultiChanLatency, HistogramAndPrincipalComponents)
{
    const std::vector<float> a = {2.0f, 2.5f, 1.5f, 3.0f, 2.2f, 8.0f, 7.5f, 8.4f};
    const std::vector<float> b = {4.0f, 5.1f, 3.8f, 6.2f, 4.4f, 1.0f, 0.5f, 1.6f};
    const std::vector<float> c = {-1.0f, -0.5f, -1.2f, 0.3f, -0.8f, 2.0f, 2.6f, 1.9f};
    std::vector<float> h = a;
    h.insert(h.end(), {9.0f, 9.5f, 0.5f, std::nanf("")});
    EXPECT_EQ(LatencyHistogram(h, int(h.size()), 1.0, 9.0, 5), (std::vector<int>{4, 1, 0, 0, 4}));
    EXPECT_EQ(LatencyHistogram(h, 5, 1.0, 9.0, 5), (std::vector<int>{4, 1, 0, 0, 0}));   // the region's first 5
    EXPECT_EQ(LatencyHistogram(h, 8, 5.0, 5.0, 5), (std::vector<int>(5, 0)));            // no bin width

    const std::vector<std::vector<float>> pcs = LatencyPrincipalComponents({&a, &b, &c}, 8);
    ASSERT_EQ(pcs.size(), 3u);
    const double ref[3][8] = {{-2.740328, -2.698357, -3.109419, -2.540839, -2.703866, 4.575835, 4.662421, 4.554553},
                              {-0.793643, 0.512094, -1.222646, 1.917654, -0.305878, -0.107438, -0.529218, 0.529075},
                              {-0.108016, -0.050670, -0.009381, 0.264909, -0.080533, -0.161650, 0.659693, -0.514351}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(pcs[std::size_t(k)][std::size_t(i)], ref[k][i], 1e-5) << k << i;
    EXPECT_TRUE(LatencyPrincipalComponents({&a}, 1).empty());
}

// A two-state process (open and closed dwell times exponential with means 2 and 10 ms, fixed seed):
// the one-exponential fits recover each mean within three standard errors (mean / sqrt(n)).
TEST(Sojourn, FitsRecoverTheRatesOfATwoStateProcess)
{
    const double dt = 0.01, tauOpen = 2.0, tauClosed = 10.0;
    const int n = 2000;
    std::mt19937 rng(1234);
    std::exponential_distribution<double> open(1.0 / tauOpen), closed(1.0 / tauClosed);
    auto doc = CArrayDoc::Blank(10, dt);
    CTable events;
    double t = 5.0;
    for (int i = 0; i < n; ++i) {
        t += closed(rng);
        const int s = int(std::lround(t / dt));
        t += open(rng);
        events.push_back({s, std::max(s + 1, int(std::lround(t / dt)))});
    }
    PutEvents(*doc, 0, events);
    for (int type = 0; type < 2; ++type) {
        const std::vector<float> times = SojournTimes(*doc, 0, type == 1);
        ASSERT_EQ(int(times.size()), type == 0 ? n : n - 1);
        const double truth = type == 0 ? tauOpen : tauClosed;
        for (bool logX : {false, true}) {
            const std::vector<float> v = SojournHistValues(times, logX);
            const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
            SHistBinsView bins;
            const int nb = 50;
            bins.m_XMin = *mn;
            bins.m_XMax = *mx;
            bins.m_bLog = logX;
            const double w = (bins.m_XMax - bins.m_XMin) / nb;
            bins.m_Counts.resize(nb, 0.0f);
            for (int b = 0; b < nb; ++b) {
                bins.m_Edges.push_back({bins.m_XMin + b * w, bins.m_XMin + (b + 1) * w});
                bins.m_Centres.push_back(bins.m_XMin + (b + 0.5) * w);
            }
            for (float x : v) bins.m_Counts[std::size_t(std::min(nb - 1, int((x - bins.m_XMin) / w)))] += 1.0f;
            bins.m_nInRange = int(v.size());
            SHistMixture mix;
            mix.m_Type = kMixExponential;
            mix.m_m[0] = MeanSojourn(times) * 1.5;   // a poor start
            ASSERT_EQ(FitSojournMixture(mix, bins), "");
            EXPECT_NEAR(mix.m_m[0], truth, 3.0 * truth / std::sqrt(double(n))) << type << logX;
            const SSojournFigures f = SojournFigures(mix, bins);
            EXPECT_LT(f.m_LL, 0.0);
            EXPECT_LE(f.m_RelLL, 0.0);
            EXPECT_NEAR(f.m_BIC, -2.0 * f.m_LL + std::log(double(nb)), 1e-6);
        }
    }
}

// Expected counts per bin: 100 points, one component of mean 10 ms over bins 0-10 and 10-20.
TEST(Sojourn, MixtureCurveSkipsEmptyComponents)
{
    SHistBinsView bins;
    bins.m_Edges = {{0.0, 10.0}, {10.0, 20.0}};
    SHistMixture mix;
    mix.m_Type = kMixExponential;
    mix.m_n = 2;
    mix.m_p[0] = 1.0;
    mix.m_m[0] = 10.0;
    mix.m_p[1] = 0.0;   // proportion 0: adds nothing
    mix.m_m[1] = 0.0;
    std::valarray<float> x, y;
    SojournMixtureCurve(mix, bins, 100, x, y);
    EXPECT_FLOAT_EQ(x[0], 5.0f);
    EXPECT_NEAR(y[0], 100.0 * (1.0 - std::exp(-1.0)), 1e-4);
    EXPECT_NEAR(y[1], 100.0 * (std::exp(-1.0) - std::exp(-2.0)), 1e-4);
    // Log x: edges 0 and 1 are 1 ms and 10 ms.
    bins.m_Edges = {{0.0, 1.0}};
    bins.m_bLog = true;
    SojournMixtureCurve(mix, bins, 100, x, y);
    EXPECT_NEAR(y[0], 100.0 * (std::exp(-0.1) - std::exp(-1.0)), 1e-4);
    // A zero dwell time has no logarithm and is left out of the log display.
    EXPECT_EQ(SojournHistValues({0.0f, 1.0f, 100.0f}, true), (std::vector<float>{0.0f, 2.0f}));
}

// Two planted shapes: events of kind A rise to +5 at 0.5 ms, of kind B fall to -3 there.
TEST(ValAtTime, PlantedShapesSeparateAtTheCursor)
{
    std::vector<float> trace(20000, 0.0f);
    CTable events;
    for (int k = 0; k < 20; ++k) {
        const int s = 500 + 900 * k;
        events.push_back({s, s + 10});
        for (int j = 0; j < 10; ++j)
            trace[std::size_t(s + j)] = (k % 3 == 0 ? 5.0f : -3.0f) * float(j <= 5 ? j : 10 - j) / 5.0f;
    }
    trace[998] = 7.0f;
    auto doc = std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{trace}, 0.1);
    PutEvents(*doc, 0, events);
    PutEvents(*doc, 1, {{1000, 1001}, {5, 6}});
    const SValAtTimeSweep sweep{-1.0, 3.0};
    const int len = ValAtTimeSweepLength(sweep.m_DurationMs, 0.1);
    EXPECT_EQ(len, 31);
    // Cursor A at 0.25 of a 31-sample sweep: sample round(7.5) = 8; an event at sample 1000 reads 998.
    EXPECT_EQ(ValAtTimeCursorSample(0.25, len), 8);
    EXPECT_DOUBLE_EQ(ValueAtSweepSample(*doc, 1, 0, 1, sweep, 8), 7.0);
    // A sweep that would begin before the recording begins at sample 0.
    EXPECT_EQ(ValAtTimeSweepStart(5, -1.0, 0.1), 0);
    // Cursor B (0.5): sample 15 = 0.5 ms after each event, the shapes' extremes.
    const int b = ValAtTimeCursorSample(0.5, len);
    const CDoubleMatrix table = ValAtTimeTable(*doc, 0, 0, sweep, {b, ValAtTimeCursorSample(0.75, len)});
    ASSERT_EQ(table.GetNumRows(), 20u);
    for (int k = 0; k < 20; ++k) EXPECT_DOUBLE_EQ(table[std::uint32_t(k)][0], k % 3 == 0 ? 5.0 : -3.0) << k;
    // The shown events: from the start event, a count or -1 for all, stopping at the last.
    EXPECT_EQ(ValAtTimeShownEvents(17, -1, 20), (std::vector<int>{17, 18, 19}));
    EXPECT_EQ(ValAtTimeShownEvents(18, 25, 20), (std::vector<int>{18, 19}));
    EXPECT_EQ(ValAtTimeShownEvents(0, 2, 20), (std::vector<int>{0, 1}));
}
