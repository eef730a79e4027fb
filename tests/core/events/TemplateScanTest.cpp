// Template matching over whole recordings, many blocks long: the scan against a brute-force
// computation of every window, the matches of a repeated waveform the same in every block, the
// match errors of many positions at once against the single-window sum, and the scaled goodness of
// long data against a direct fit.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EventTestDoc.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/TemplateMatching.h"
#include "support/Fixtures.h"
#include "support/ScriptedHost.h"

namespace {

using PRS = CPatternRecognitionSettings;

struct cRefEvent {
    int start;
    float value;
};

struct cRefCase {
    const char* recording;   // "wave" (the repeated waveform) or "wav" (the fixture recording)
    int templateStart, n, type;
    float allowedError, goodness;
    long long histTotal, histWeighted;   // fixed, adaptive: counts of the histogram, sum of bin x count
    std::vector<cRefEvent> events;
};

// Written by tests/core/events/data/template_brute_force.py: numpy 1.24.2, every window of the whole
// recording measured in full (sliding_window_view), then the runs, best positions, overlap rule and
// adaptive updates applied position by position; multiplier 1, the region the whole recording, events
// n samples long, 8 waveforms in the adaptive mean.
const std::vector<cRefCase> kRefCases = {
#include "data/TemplateScanReference.inc"
};

constexpr int kPeriod = 1237, kWaveLength = 210000;

// The repeated waveform of the script: integers / 256 (exact in float), a noise-like sequence with a
// spike at 100 and one of half its size at 600 in every period of 1,237 samples.
std::vector<float> RepeatedWaveform()
{
    const auto spike = [](long long k, long long a) {
        if (k >= 0 && k < 20) return 2 * a * k * (20 - k);
        if (k >= 20 && k < 40) return -a * (k - 20) * (40 - k);
        return 0LL;
    };
    std::vector<float> x(kWaveLength);
    for (int i = 0; i < kWaveLength; ++i) {
        const long long j = i % kPeriod;
        const long long v = (j * 7919 + 13) % 1001 - 500 + spike(j - 100, 30) + spike(j - 600, 15);
        x[std::size_t(i)] = float(double(v) / 256.0);
    }
    return x;
}

std::vector<float> FixtureTrace()
{
    CFileOpeningHost host;
    bool opened = false;
    CDataDoc* doc =
        host.FindOrCreateDocument(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav", &opened);
    if (!doc) return {};
    std::vector<float> v(std::size_t(doc->GetNumSamples(0)));
    doc->ReadSamples(0, 0, int(v.size()), v.data());
    host.CloseTempDocument(doc);
    return v;
}

cTemplateScanResult Scan(const std::vector<float>& x, const cRefCase& c)
{
    CArrayDoc doc({x}, 0.1);
    const std::vector<float> t(x.begin() + c.templateStart, x.begin() + c.templateStart + c.n);
    cTemplateScanSpec spec;
    spec.type = c.type;
    spec.allowedError = c.allowedError;
    spec.goodness = c.goodness;
    spec.eventLength = c.n;
    spec.histogram = c.type != PRS::kScaled;
    return ScanTemplate(doc, 0, {0, int(x.size())}, t, spec);
}

// The scaled goodness of one window by an explicit least-squares fit of y = b T + a.
double DirectGoodness(const float* y, const std::vector<float>& t)
{
    const std::size_t n = t.size();
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    const double range = double(*hi) - double(*lo);
    double mt = 0.0, my = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mt += t[i] / range;
        my += y[i];
    }
    mt /= double(n);
    my /= double(n);
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (t[i] / range - mt) * (y[i] - my);
        sxx += (t[i] / range - mt) * (t[i] / range - mt);
    }
    const double b = sxy / sxx, a = my - b * mt;
    double r = 0.0;
    for (std::size_t i = 0; i < n; ++i) r += std::pow(y[i] - (b * t[i] / range + a), 2);
    return b / std::sqrt(std::max(r, 1e-6) / double(n - 1));
}

}   // namespace

// Each error type and template lengths 30, 64 and 200 over recordings of 3 to 29 blocks: the events
// (starts, and values to the bit for the fixed and adaptive errors) and the error histogram equal
// those of the brute-force computation; on the repeated waveform every match after the first block
// is one of the last period before it, shifted by whole periods, with the same value.
TEST(TemplateScan, WholeRecordingsEqualBruteForce)
{
    const std::map<std::string, std::vector<float>> recordings = {
        {"wave", RepeatedWaveform()}, {"wav", skmtest::HaveFixtures() ? FixtureTrace() : std::vector<float>{}}};
    ASSERT_EQ(kRefCases.size(), 18u);
    int fixtureCases = 0;
    for (const cRefCase& c : kRefCases) {
        const std::vector<float>& x = recordings.at(c.recording);
        if (x.empty()) continue;   // no fixtures: the repeated waveform's cases only
        fixtureCases += std::string(c.recording) == "wav";
        const std::string what =
            std::string(c.recording) + " n " + std::to_string(c.n) + " type " + std::to_string(c.type);
        const cTemplateScanResult r = Scan(x, c);
        ASSERT_EQ(r.events.size(), c.events.size()) << what;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            ASSERT_EQ(r.events[i].start, c.events[i].start) << what << " event " << i;
            EXPECT_EQ(r.events[i].end, c.events[i].start + c.n);
            if (c.type == PRS::kScaled)
                EXPECT_NEAR(r.events[i].value, c.events[i].value, 1e-6 * std::fabs(c.events[i].value))
                    << what << " event " << i;
            else
                EXPECT_EQ(r.events[i].value, c.events[i].value) << what << " event " << i;
        }
        if (c.type != PRS::kScaled) {
            long long total = 0, weighted = 0;
            for (int k = 0; k < PRS::kHistBins; ++k) {
                total += r.histogram[std::size_t(k)];
                weighted += (long long)k * r.histogram[std::size_t(k)];
            }
            EXPECT_EQ(total, c.histTotal) << what;
            EXPECT_EQ(weighted, c.histWeighted) << what;
        }
        if (std::string(c.recording) != "wave") continue;
        // Matches after the first block against those of the last period before it.
        constexpr int kFirstBlock = 65536;
        std::map<int, float> before;   // phase -> value
        for (const cTemplateScanEvent& e : r.events)
            if (e.start < kFirstBlock && e.start >= kFirstBlock - kPeriod) before[e.start % kPeriod] = e.value;
        ASSERT_FALSE(before.empty()) << what;
        int after = 0;
        for (const cTemplateScanEvent& e : r.events) {
            if (e.start < kFirstBlock) continue;
            ++after;
            const auto it = before.find(e.start % kPeriod);
            ASSERT_NE(it, before.end()) << what << " match at " << e.start;
            EXPECT_NEAR(e.value, it->second, 1e-6 * std::fabs(it->second)) << what << " match at " << e.start;
        }
        // Every whole period after the block holds them all.
        const int periods = (kWaveLength - c.n - kFirstBlock) / kPeriod;
        EXPECT_GE(after, periods * int(before.size())) << what;
    }
    if (skmtest::HaveFixtures()) {
        EXPECT_EQ(fixtureCases, 9);
    }
}

// The errors of many positions at once, at every vector width, with whole groups of positions and
// the positions after them, equal the single-window sum to the bit: eight partial sums (terms i,
// i + 8, ...) added in order, then the last n mod 8 terms.
TEST(TemplateScan, MatchErrorsOfManyPositionsEqualTheSingleWindowSum)
{
    std::vector<float> y(3000), t(1283);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = float(std::sin(0.013 * double(i)) + 0.2 * std::cos(0.7 * double(i)));
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = float(std::sin(0.011 * double(i)) * 1.3);
    for (int n : {5, 8, 30, 1283}) {
        std::vector<float> expected(y.size() - std::size_t(n) + 1);
        for (std::size_t p = 0; p < expected.size(); ++p) {
            float part[8] = {}, sum = 0.0f;
            const int n8 = n - n % 8;
            for (int i = 0; i < n8; ++i) part[i % 8] += std::fabs(y[p + std::size_t(i)] - t[std::size_t(i)]);
            for (float v : part) sum += v;
            for (int i = n8; i < n; ++i) sum += std::fabs(y[p + std::size_t(i)] - t[std::size_t(i)]);
            expected[p] = sum;
            ASSERT_EQ(TemplateMatchError(y.data() + p, t.data(), n), sum) << "n " << n << ", p " << p;
        }
        for (int lanes : {16, 8, 4, 1})
            for (int count : {1, 7, 33, 130, int(expected.size())}) {
                std::vector<float> out(std::size_t(count), -1.0f);
                TemplateMatchErrors(y.data(), t.data(), n, count, out.data(), lanes);
                for (int p = 0; p < count; ++p)
                    ASSERT_EQ(out[std::size_t(p)], expected[std::size_t(p)])
                        << lanes << " lanes, n " << n << ", count " << count << ", p " << p;
            }
    }
}

// A long template's errors shared among threads give what one thread gives (the run's events and
// histogram), over several blocks.
TEST(TemplateScan, FixedErrorsSharedAmongThreads)
{
    const std::vector<float> x = RepeatedWaveform();
    std::vector<float> t(x.begin() + 80, x.begin() + 80 + 600);
    CArrayDoc doc({x}, 0.1);
    cTemplateScanSpec spec;
    spec.allowedError = 6.0f;   // the template's own place in each period and one other (errors 0, 5.98)
    spec.eventLength = 400;
    spec.histogram = true;
    spec.threads = 1;
    const cTemplateScanResult one = ScanTemplate(doc, 0, {0, 200000}, t, spec);
    ASSERT_GE(one.events.size(), 300u);
    for (int threads : {2, 5}) {
        spec.threads = threads;
        const cTemplateScanResult r = ScanTemplate(doc, 0, {0, 200000}, t, spec);
        ASSERT_EQ(r.events.size(), one.events.size()) << threads;
        for (std::size_t i = 0; i < r.events.size(); ++i) {
            EXPECT_EQ(r.events[i].start, one.events[i].start);
            EXPECT_EQ(r.events[i].value, one.events[i].value);
        }
        EXPECT_EQ(r.histogram, one.histogram) << threads;
    }
}

// Cancel at the first poll stops the scan where it is and says so (the caller then keeps nothing):
// the fixed and adaptive errors before any position is measured, the scaled fit after its first
// block; with the errors shared among threads too.
TEST(TemplateScan, CancelStopsTheRun)
{
    const std::vector<float> x = RepeatedWaveform();
    struct SCase {
        int type, n, threads;
    };
    for (const SCase& c : {SCase{PRS::kFixed, 30, 1}, SCase{PRS::kFixed, 600, 3}, SCase{PRS::kAdaptive, 64, 1},
                           SCase{PRS::kScaled, 200, 1}}) {
        const std::string what = "type " + std::to_string(c.type) + " n " + std::to_string(c.n);
        CArrayDoc doc({x}, 0.1);
        const std::vector<float> t(x.begin() + 90, x.begin() + 90 + c.n);
        cTemplateScanSpec spec;
        spec.type = c.type;
        spec.allowedError = 20.0f;
        spec.goodness = 7.0f;
        spec.eventLength = c.n;
        spec.threads = c.threads;
        const cTemplateScanResult whole = ScanTemplate(doc, 0, {0, int(x.size())}, t, spec);
        ASSERT_GT(whole.events.size(), 100u) << what;   // a match in every period
        CScriptedHost host;
        host.cancelAfterPolls = 1;
        const std::unique_ptr<IProgress> progress = host.BeginProgress("Template recognition", true);
        const cTemplateScanResult r =
            ScanTemplate(doc, 0, {0, int(x.size())}, t, spec, nullptr, nullptr, progress.get());
        EXPECT_TRUE(r.cancelled) << what;
        if (c.type == PRS::kScaled) {
            ASSERT_FALSE(r.events.empty()) << what;
            EXPECT_LT(r.events.back().start, 65536) << what;
        } else {
            EXPECT_TRUE(r.events.empty()) << what;
        }
    }
}

// Long data correlated in pieces that fit the transform (the sanitizer sees every write): the
// goodness of every checked position equals a direct least-squares fit, across the pieces' joins.
TEST(TemplateScan, ScaledGoodnessSeriesOfLongData)
{
    for (int n : {64, 1280}) {
        std::vector<float> t(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            const double x = double(j) / n;
            t[std::size_t(j)] =
                float(std::exp(-std::pow((x - 0.3) / 0.08, 2)) - 0.6 * std::exp(-std::pow((x - 0.55) / 0.12, 2)));
        }
        for (int length : {20000, 1000000}) {
            std::vector<float> y(static_cast<std::size_t>(length));
            for (int i = 0; i < length; ++i)
                y[std::size_t(i)] = float(0.3 * std::sin(0.002 * i) + 0.05 * std::sin(1.3 * i) +
                                          0.02 * double((i * 7919) % 2001 - 1000) / 1000.0);
            for (int at = 1000; at + n < length; at += 9973)   // scaled copies
                for (int j = 0; j < n; ++j) y[std::size_t(at + j)] += 2.0f * t[std::size_t(j)];
            const std::vector<double> g = ScaledGoodnessSeries(y, t);
            ASSERT_EQ(g.size(), std::size_t(length - n + 1));
            std::vector<int> check;
            for (int p = 0; p < int(g.size()); p += 997) check.push_back(p);
            for (int p = 1000; p < 1100; ++p) check.push_back(p);
            // Around the joins of the pieces (16,384 - n + 1 positions each) and the end.
            for (int join = 16384 - n + 1; join < int(g.size()); join += 16384 - n + 1)
                for (int p = join - 2; p <= join + 1; ++p) check.push_back(p);
            for (int p = int(g.size()) - 3; p < int(g.size()); ++p) check.push_back(p);
            double largest = 0.0;
            for (int p : check) {
                const double ref = DirectGoodness(y.data() + p, t);
                largest = std::max(largest, ref);
                ASSERT_NEAR(g[std::size_t(p)], ref, 1e-6 * std::max(1.0, std::fabs(ref)))
                    << "n " << n << ", length " << length << ", p " << p;
            }
            EXPECT_GT(largest, 20.0);   // the copies are among the checked windows
        }
    }
}
