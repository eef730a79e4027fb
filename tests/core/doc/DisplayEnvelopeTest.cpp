// The display envelope: the zoom and reload rules as tables, the fold against a one-by-one fold, and
// FillDisplayEnvelope against a brute-force min/max over the same samples for every zoom level.
#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <limits>
#include <random>

#include "GeneratedDoc.h"
#include "doc/DisplayEnvelope.h"
#include "support/ScriptedHost.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kLowest = -3.4028235e38f;
constexpr float kHighest = 3.4028235e38f;

TEST(DisplayEnvelopeRules, SamplesPerPoint)
{
    const struct { int k; std::int64_t n; } rows[] = {{-5, 1}, {-1, 1}, {0, 1}, {1, 2}, {7, 128}, {19, 524288}, {20, 1048576}};
    for (const auto& r : rows) EXPECT_EQ(r.n, EnvelopeSamplesPerPoint(r.k)) << r.k;
}

TEST(DisplayEnvelopeRules, ZoomChosenForTheWindow)
{
    const struct { double start, end, interval; int k; } rows[] = {
        {0.0, 400.0, 0.1, 0},         // 4,000 samples cover exactly 400 ms
        {0.0, 401.0, 0.1, 1},
        {0.0, 12.5, 0.1, -5},         // 4,000 x 2^-5 x 0.1 = 12.5 ms
        {0.0, 12.6, 0.1, -4},
        {100.0, 900.0, 0.1, 1},       // the start counts: 800 ms from 100
        {0.0, 4000.0 * 524288.0, 1.0, 19},
        {0.0, 4000.0 * 524288.0 + 1.0, 1.0, 20},   // none fits
        {5.0, 5.0, 1.0, -5},
    };
    for (const auto& r : rows) EXPECT_EQ(r.k, ChooseEnvelopeZoom(r.start, r.end, r.interval)) << r.start << " " << r.end;
}

TEST(DisplayEnvelopeRules, SpanOfALoadedEnvelope)
{
    // Starts at the truncated sample; 4,000 points of 2^k samples (one sample for k <= 0).
    const struct { double start; int k; double interval, spanStart, spanEnd; } rows[] = {
        {10.07, 0, 0.1, 10.0, 410.0},
        {10.07, -3, 0.1, 10.0, 410.0},
        {10.07, 2, 0.1, 10.0, 1610.0},
        {0.0, 1, 1.0, 0.0, 8000.0},
    };
    for (const auto& r : rows) {
        const CEnvelopeSpan s = EnvelopeSpanFor(r.start, r.k, r.interval);
        EXPECT_NEAR(r.spanStart, s.start, 1e-9) << r.start << " k " << r.k;
        EXPECT_NEAR(r.spanEnd, s.end, 1e-9) << r.start << " k " << r.k;
    }
}

TEST(DisplayEnvelopeRules, ReloadRule)
{
    const CEnvelopeSpan span{100.0, 500.0};
    const struct { double start, end; int oldK, newK; bool reload; } rows[] = {
        {100.0, 500.0, 0, 0, false},    // the same window
        {200.0, 300.0, 0, 0, false},    // inside the span
        {99.0, 300.0, 0, 0, true},      // starts before the span
        {200.0, 500.5, 0, 0, true},     // ends after it
        {200.0, 300.0, 0, -3, false},   // levels both <= 0: one sample per point either way
        {200.0, 300.0, -5, 0, false},
        {200.0, 300.0, 0, 1, true},     // a level above 0 changes
        {200.0, 300.0, 2, 1, true},
        {200.0, 300.0, 1, 0, true},
        {200.0, 300.0, 3, 3, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.reload, EnvelopeNeedsReload(span, r.oldK, r.start, r.end, r.newK))
            << r.start << " " << r.end << " k " << r.oldK << " -> " << r.newK;
}

// One sample at a time: a NaN (unread) sample, or one carried in, leaves the point NaN.
void ReferenceFold(const float* x, std::int64_t n, float& max, float& min)
{
    for (std::int64_t i = 0; i < n; ++i) {
        if (std::isnan(x[i]) || std::isnan(max) || std::isnan(min)) {
            max = min = kNaN;
            return;
        }
        if (!(max > x[i])) max = x[i];
        if (!(min < x[i])) min = x[i];
    }
}

void ExpectSameFloat(float expected, float got, const std::string& where)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << where;
    else
        EXPECT_EQ(expected, got) << where;
}

TEST(DisplayEnvelopeRules, FoldEqualsOneByOneFoldWithNaNsAnywhere)
{
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 100.0f);
    std::uniform_int_distribution<int> lengths(0, 2000);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<float> x(std::size_t(lengths(rng)));
        for (float& v : x) v = noise(rng);
        // Some trials get NaNs: a few inside, or a NaN last.
        if (trial % 3 == 1 && !x.empty())
            for (int j = 0; j < 3; ++j) x[rng() % x.size()] = kNaN;
        if (trial % 5 == 2 && !x.empty()) x.back() = kNaN;
        float m1 = trial % 7 == 0 ? kNaN : kLowest, n1 = trial % 7 == 0 ? kNaN : kHighest;
        float m2 = m1, n2 = n1;
        ReferenceFold(x.data(), std::int64_t(x.size()), m1, n1);
        EnvelopeFold(x.data(), std::int64_t(x.size()), m2, n2);
        ExpectSameFloat(m1, m2, "max, trial " + std::to_string(trial));
        ExpectSameFloat(n1, n2, "min, trial " + std::to_string(trial));
    }
}

// The envelope worked out from the run lists alone, point by point, sample by sample.
struct Envelope {
    std::vector<std::vector<float>> max, min;
    std::vector<std::vector<char>> valid;
};

Envelope BruteForce(const CGeneratedDoc& doc, std::int64_t first, int k)
{
    const int traces = doc.GetNumTraces();
    const std::int64_t n = EnvelopeSamplesPerPoint(k), end = doc.GetNumSamples(0);
    Envelope e{std::vector<std::vector<float>>(std::size_t(traces), std::vector<float>(kEnvelopePoints)),
               std::vector<std::vector<float>>(std::size_t(traces), std::vector<float>(kEnvelopePoints)),
               std::vector<std::vector<char>>(std::size_t(traces), std::vector<char>(kEnvelopePoints, 1))};
    bool ended = false;
    for (int i = 0; i < kEnvelopePoints; ++i) {
        const std::int64_t s = first + i * n;
        for (int t = 0; t < traces; ++t) {
            float mx = kLowest, mn = kHighest;
            bool seen = false;
            // Positions past the end read NaN; a run of them leaves NaN, so one stands for all.
            const std::int64_t stop = std::min(s + n, std::max(s, end) + 1);
            for (std::int64_t p = s; p < stop; ++p) {
                const float v = doc.Expected(t, p);
                if (!doc.HasGaps()) {
                    if (!(mx > v)) mx = v;
                    if (!(mn < v)) mn = v;
                } else if (p >= end) {
                    ended = true;
                } else if (doc.ExpectedValid(t, p)) {
                    seen = true;
                    if (v > mx) mx = v;
                    if (v < mn) mn = v;
                }
            }
            if (doc.HasGaps()) {
                e.valid[t][i] = !ended && seen;
                mx = ended ? kNaN : seen ? mx : 0.0f;
                mn = ended ? kNaN : seen ? mn : 0.0f;
            }
            e.max[t][i] = mx;
            e.min[t][i] = mn;
        }
    }
    return e;
}

struct EnvelopeCase {
    const char* name;
    CSegmentList runs;
    double startTime;   // ms, interval 0.1
};

const EnvelopeCase kEnvelopeCases[] = {
    // Short enough that every level up to 19 reaches past the end (the NaN tail).
    {"no gaps from 0", {70000}, 0.0},
    {"no gaps from the middle", {70000}, 3000.7},
    {"gaps", {20000, 3000, 15000, 40, 9000, 12000, 20000}, 0.0},
    {"gaps from inside a gap", {20000, 3000, 15000, 40, 9000, 12000, 20000}, 2100.0},
};

class EnvelopeCases : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeCases, EqualsBruteForceForEveryZoomLevel)
{
    CScriptedHost host;
    CGeneratedDoc doc(3, GetParam().runs);
    doc.SetTraceGain(2, 4.0);
    std::vector<std::vector<float>> mx(3, std::vector<float>(kEnvelopePoints, -1.0f)), mn = mx;
    std::vector<std::vector<char>> valid(3, std::vector<char>(kEnvelopePoints, 2));
    float* rows[2][kMaxTraces] = {};
    bool* validRows[kMaxTraces] = {};
    for (int t = 0; t < 3; ++t) {
        rows[0][t] = mx[std::size_t(t)].data();
        rows[1][t] = mn[std::size_t(t)].data();
        validRows[t] = reinterpret_cast<bool*>(valid[std::size_t(t)].data());
    }
    const std::int64_t first = std::int64_t(std::trunc(GetParam().startTime / 0.1));
    for (int k = kEnvelopeMinZoom; k <= kEnvelopeMaxZoom; ++k) {
        ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, GetParam().startTime, k, true)) << k;
        const Envelope e = BruteForce(doc, first, k);
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < kEnvelopePoints; ++i) {
                const std::string where = "k " + std::to_string(k) + " trace " + std::to_string(t) + " point " + std::to_string(i);
                ExpectSameFloat(e.max[t][i], mx[t][i], where);
                ExpectSameFloat(e.min[t][i], mn[t][i], where);
                if (doc.HasGaps()) {
                    ASSERT_EQ(e.valid[t][i], valid[t][i]) << where;
                }
                if (HasFailure()) return;
            }
    }
    EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(DisplayEnvelope, EnvelopeCases, ::testing::ValuesIn(kEnvelopeCases),
                         [](const auto& info) {
                             std::string s = info.param.name;
                             for (char& c : s)
                                 if (c == ' ') c = '_';
                             return s;
                         });

TEST(DisplayEnvelope, GapPointsAndTheEndOfTheData)
{
    // Valid 0-9, gap 10-19, valid 20-24 (values 0..14 stored); k = 0: one sample per point.
    CGeneratedDoc doc(1, {10, 10, 5}, 1.0);
    std::vector<float> mx(kEnvelopePoints), mn(kEnvelopePoints);
    std::vector<char> valid(kEnvelopePoints);
    float* rows[2][kMaxTraces] = {{mx.data()}, {mn.data()}};
    bool* validRows[kMaxTraces] = {reinterpret_cast<bool*>(valid.data())};
    ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 0, false));
    EXPECT_TRUE(valid[9]);
    EXPECT_EQ(CGeneratedDoc::StoredValue(0, 9), mx[9]);
    EXPECT_FALSE(valid[15]);   // a point inside the gap: invalid, 0
    EXPECT_EQ(0.0f, mx[15]);
    EXPECT_EQ(0.0f, mn[15]);
    EXPECT_TRUE(valid[24]);
    EXPECT_FALSE(valid[25]);   // from the end of the data on: invalid, NaN
    EXPECT_TRUE(std::isnan(mx[25]) && std::isnan(mn[3999]));
    // Two samples per point: point 4 (samples 8, 9) valid, point 5 (10, 11) in the gap, point 12
    // (24, 25) meets the end.
    ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 1, false));
    EXPECT_TRUE(valid[4]);
    EXPECT_FALSE(valid[5]);
    EXPECT_EQ(std::max(CGeneratedDoc::StoredValue(0, 10), CGeneratedDoc::StoredValue(0, 11)), mx[10]);
    EXPECT_FALSE(valid[12]);
    EXPECT_TRUE(std::isnan(mx[12]));
    // From sample 1: point 9 holds gap sample 19 and valid sample 20 (stored index 10): only the latter counts.
    ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 1.0, 1, false));
    EXPECT_TRUE(valid[9]);
    EXPECT_EQ(CGeneratedDoc::StoredValue(0, 10), mx[9]);
    EXPECT_EQ(CGeneratedDoc::StoredValue(0, 10), mn[9]);
}

TEST(DisplayEnvelope, ProgressAndCancel)
{
    CGeneratedDoc doc(2, {1 << 20});
    std::vector<float> mx(2 * kEnvelopePoints), mn(2 * kEnvelopePoints);
    float* rows[2][kMaxTraces] = {{mx.data(), mx.data() + kEnvelopePoints}, {mn.data(), mn.data() + kEnvelopePoints}};
    bool* validRows[kMaxTraces] = {};
    {
        CScriptedHost host;
        ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 7, true));
        EXPECT_TRUE(host.progressTexts.empty());   // up to 128 samples per point: no progress
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 8, true));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(1u, host.progressTexts.size());
        EXPECT_EQ("Reading data", host.progressTexts[0]);
        // Polled at the start and then by elapsed time (every 25 ms), not for every few points.
        EXPECT_GE(host.progressPolls, 1);
        EXPECT_LE(host.progressPolls, 1 + ms.count() / 25);
    }
    {
        CScriptedHost host;
        host.cancelAfterPolls = 1;
        EXPECT_FALSE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 9, true));
        EXPECT_EQ(1, host.progressPolls);
    }
    {
        // Without a Cancel button a press does not stop the fill.
        CScriptedHost host;
        host.cancelAfterPolls = 1;
        EXPECT_TRUE(doc.FillDisplayEnvelope(rows, validRows, 0.0, 9, false));
    }
}

} // namespace
