// Template recognition: the matching engine (fixed, adaptive, scaled), the overlap rule, the error
// histogram, the diagnostic and match-only files, the settings and pattern files, and the
// multi-trace recognition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>

#include "EventTestDoc.h"
#include "app/BatchBaseSettings.h"
#include "doc/FloatDoc.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/TemplateMatching.h"
#include "events/detect/UpsampledTraceReader.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "registry/CoreRegistry.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using PRS = CPatternRecognitionSettings;

// A biphasic 40-sample waveform of range about 1.
std::vector<float> TplShape(int n = 40)
{
    std::vector<float> t(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double x = double(j) / n;
        t[std::size_t(j)] =
            float(std::exp(-std::pow((x - 0.3) / 0.08, 2)) - 0.6 * std::exp(-std::pow((x - 0.55) / 0.12, 2)));
    }
    return t;
}

// Noise from the fixture recording: 20,000 samples of the cockroach nerve recording, mean removed,
// scaled to a standard deviation of 1.
std::vector<float> FixtureNoise()
{
    CFileOpeningHost host;
    bool opened = false;
    CDataDoc* doc =
        host.FindOrCreateDocument(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav", &opened);
    if (!doc) return {};
    std::vector<float> v(20000);
    doc->ReadSamples(0, 0, 20000, v.data());
    host.CloseTempDocument(doc);
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    double ss = 0.0;
    for (float x : v) ss += (x - mean) * (x - mean);
    const double sd = std::sqrt(ss / double(v.size() - 1));
    for (float& x : v) x = float((x - mean) / sd);
    return v;
}

struct cPlant {
    int start;
    float scale, offset;
};

void Plant(std::vector<float>& data, const std::vector<float>& t, const cPlant& p)
{
    for (std::size_t j = 0; j < t.size(); ++j) data[std::size_t(p.start) + j] += p.scale * t[j] + p.offset;
}

PRS MakeSettings(const std::vector<float>& templ, int type)
{
    PRS s;
    s.m_fTemplate = templ;
    s.m_nTemplateLen = int(templ.size());
    s.m_nTemplateType = type;
    s.m_DestChan = 0;
    s.m_ParentTrace = 0;
    s.m_nTemplateStart = -1;
    return s;
}

std::vector<int> Starts(const CDataDoc& doc, int chan)
{
    std::vector<int> v;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) v.push_back(doc.GetEventStart(chan, i));
    return v;
}

}   // namespace

// Copies planted in real noise are found at their exact starts: exact copies by the fixed template,
// scaled and offset copies by the optimally scaled one (which the fixed one does not take).
TEST(TemplateRecognition, PlantedCopiesInFixtureNoiseFoundAtTheirStarts)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    std::vector<float> noise = FixtureNoise();
    ASSERT_EQ(noise.size(), 20000u);
    std::vector<float> t = TplShape();
    for (float& v : t) v *= 20.0f;
    std::vector<float> fixedData = noise, scaledData = noise;
    for (int start : {1000, 4321, 9000, 15555}) Plant(fixedData, t, {start, 1.0f, 0.0f});
    const cPlant scaled[] = {{1200, 0.8f, -5.0f}, {5003, 2.5f, 8.0f}, {11111, 3.0f, 10.0f}, {17000, 0.6f, 30.0f}};
    for (const cPlant& p : scaled) Plant(scaledData, t, p);

    CArrayDoc fixedDoc({fixedData});
    PRS f = MakeSettings(t, PRS::kFixed);
    ASSERT_TRUE(AnalysePatternRecognition(fixedDoc, f));
    EXPECT_EQ(Starts(fixedDoc, 0), (std::vector<int>{1000, 4321, 9000, 15555}));
    EXPECT_EQ(fixedDoc.GetEventChan(0)->GetType(), 1);
    EXPECT_EQ(fixedDoc.GetEventDuration(0, 0), 40);
    ASSERT_EQ(f.m_matches.size(), 4u);
    EXPECT_EQ(f.m_matches[1].m_Position, 4321);
    EXPECT_EQ(f.m_matches[1].m_Samples[10], fixedData[4331]);

    CArrayDoc scaledDoc({scaledData});
    PRS g = MakeSettings(t, PRS::kScaled);
    // Spikes of the recording reach a goodness of about 11; the planted copies 28 and more.
    g.m_fGoodnessOfFit = 15.0f;
    ASSERT_TRUE(AnalysePatternRecognition(scaledDoc, g));
    EXPECT_EQ(Starts(scaledDoc, 0), (std::vector<int>{1200, 5003, 11111, 17000}));
    EXPECT_EQ(scaledDoc.GetEventChan(0)->GetType(), 3);
    PRS f2 = MakeSettings(t, PRS::kFixed);
    ASSERT_TRUE(AnalysePatternRecognition(scaledDoc, f2));
    EXPECT_EQ(scaledDoc.GetNumEvents(0), 0);
}

// The upsampled reader on a band-limited periodic signal (three sines, the fastest at 4.7 samples a
// period): at every multiplier, the values read from any start equal those read from sample 0, across
// the blocks' ends, and equal the signal itself at the fractional times within 1e-4 of its range
// (the FFT interpolation of each block is exact for it away from the block's ramps).
TEST(TemplateRecognition, UpsampledReaderIndependentOfTheStartAndExact)
{
    const auto signal = [](double t) {
        constexpr double kTwoPi = 6.283185307179586;
        return 3.0 * std::sin(kTwoPi * t / 97.3) + std::sin(kTwoPi * t / 13.1 + 0.4) + 0.5 * std::cos(kTwoPi * t / 4.7);
    };
    constexpr int kSamples = 70000;
    std::vector<float> data(kSamples);
    for (int i = 0; i < kSamples; ++i) data[std::size_t(i)] = float(signal(i));
    const auto [lo, hi] = std::minmax_element(data.begin(), data.end());
    const double range = double(*hi) - double(*lo);
    CArrayDoc doc({data});
    // Each block serves the samples at least kReloadBack inside its ends: block k serves from k kStride.
    constexpr int kStride = CUpsampledTraceReader::kBlockSamples - 2 * CUpsampledTraceReader::kReloadBack;
    // Stretches of recording samples around the first block's end, the end of a block of 32,768 read
    // from 0, and the second block's end.
    constexpr int kBlock = CUpsampledTraceReader::kBlockSamples;
    const std::pair<int, int> stretches[] = {
        {kStride - 60, kStride + 60}, {kBlock - 60, kBlock + 60}, {2 * kStride - 60, 2 * kStride + 60}};
    const int starts[] = {1, 16000, kStride - 400, kStride + 3, kBlock - 100, 2 * kStride - 100};
    for (int m : {2, 4, 8, 16, 32}) {
        for (const auto& [from, to] : stretches) {
            CUpsampledTraceReader first(doc, 0, m, 0);
            std::vector<float> base(std::size_t(to - from) * std::size_t(m));
            for (std::size_t j = 0; j < base.size(); ++j) base[j] = first.GetSample((long long)from * m + (long long)j);
            double worst = 0.0;
            for (int j = 0; j < int(base.size()); ++j)
                worst = std::max(worst, std::fabs(double(base[std::size_t(j)]) - signal(from + double(j) / m)));
            EXPECT_LT(worst, 1e-4 * range) << "m " << m << " from " << from;
            for (int start : starts) {
                if (start > from) continue;
                // Read forward from the start as a scan does.
                CUpsampledTraceReader reader(doc, 0, m, start);
                for (std::size_t j = 0; j < base.size(); ++j)
                    ASSERT_EQ(reader.GetSample((long long)from * m + (long long)j), base[j])
                        << "m " << m << " start " << start << " value " << j;
            }
        }
        // The last recording sample's values are served; past the trace reads 0.
        CUpsampledTraceReader reader(doc, 0, m, kSamples - 10);
        EXPECT_NEAR(reader.GetSample((long long)(kSamples - 1) * m), data.back(), 1e-4 * range);
        EXPECT_EQ(reader.GetSample((long long)kSamples * m), 0.0f);
    }
}

// Goodness-of-fit and match error against a brute-force computation over every window:
// numpy 1.24.2, sliding_window_view(x, n), per window np.linalg.lstsq of y = b T + a with
// T = t / (max t - min t), R = sum of squared residuals (at least 1e-6), G = b / sqrt(R / (n - 1));
// E = sum |w - t| / (n (max t - min t) / 2 / 100). x and t as below, computed in double, stored as float32.
TEST(TemplateRecognition, MeasuresAgainstBruteForce)
{
    std::vector<float> x(60), t(8), x2(300), t2(70);
    for (int i = 0; i < 60; ++i) x[std::size_t(i)] = float(std::sin(0.3 * i) + 0.25 * std::cos(1.7 * i) + 0.01 * i);
    for (int j = 0; j < 8; ++j)
        t[std::size_t(j)] = float(std::exp(-std::pow(j - 3.0, 2) / 2) - 0.3 * std::exp(-std::pow(j - 5.0, 2) / 4));
    for (int i = 0; i < 300; ++i)
        x2[std::size_t(i)] = float(std::sin(0.05 * i) + 0.3 * std::sin(0.71 * i) + 0.1 * std::cos(2.3 * i));
    for (int j = 0; j < 70; ++j) t2[std::size_t(j)] = float(std::sin(0.2 * j) * std::exp(-j / 30.0));

    const std::vector<double> g = ScaledGoodnessSeries(x, t);
    ASSERT_EQ(g.size(), 53u);
    const std::pair<int, double> shortRef[] = {
        {0, -0.15308918987735737}, {10, 0.04530214111111902}, {25, 1.308627120583925}, {52, 0.5013927074911275}};
    for (const auto& [p, v] : shortRef) EXPECT_NEAR(g[std::size_t(p)], v, 1e-5 * std::fabs(v)) << p;
    // A 70-sample template takes the FFT correlation.
    const std::vector<double> g2 = ScaledGoodnessSeries(x2, t2);
    ASSERT_EQ(g2.size(), 231u);
    const std::pair<int, double> longRef[] = {
        {0, -0.9221936609300895}, {100, -1.6930503805141939}, {230, -1.8408162965583068}};
    for (const auto& [p, v] : longRef) EXPECT_NEAR(g2[std::size_t(p)], v, 1e-5 * std::fabs(v)) << p;

    const float scale =
        8.0f * (*std::max_element(t.begin(), t.end()) - *std::min_element(t.begin(), t.end())) / 2.0f / 100.0f;
    const std::pair<int, double> errRef[] = {
        {0, 108.54513324573564}, {10, 132.0817499701653}, {25, 124.66270340004569}, {52, 85.9060179961582}};
    for (const auto& [p, v] : errRef) EXPECT_NEAR(TemplateMatchError(x.data() + p, t.data(), 8) / scale, v, 1e-4) << p;

    // The error histogram of the scan (positions from 1), numpy.bincount of trunc(E) on the same data.
    CArrayDoc doc({x});
    cTemplateScanSpec spec;
    spec.histogram = true;
    spec.eventLength = 8;
    spec.allowedError = 1.0f;
    const cTemplateScanResult r = ScanTemplate(doc, 0, {0, 60}, t, spec);
    const std::map<int, int> hist = {
        {68, 1},  {72, 1},  {73, 1},  {85, 1},  {88, 1},  {92, 2},  {94, 1},  {95, 2},  {96, 1},  {97, 1},  {98, 2},
        {99, 1},  {101, 1}, {104, 1}, {108, 1}, {110, 1}, {112, 3}, {119, 1}, {124, 1}, {127, 1}, {129, 1}, {130, 1},
        {131, 1}, {132, 1}, {133, 2}, {135, 1}, {136, 2}, {137, 1}, {138, 1}, {140, 1}, {142, 1}, {143, 1}, {144, 2},
        {145, 1}, {149, 2}, {152, 1}, {155, 1}, {158, 2}, {171, 1}, {184, 1}, {185, 1}, {193, 1}};
    ASSERT_EQ(r.histogram.size(), 500u);
    for (int k = 0; k < 500; ++k) {
        const auto it = hist.find(k);
        EXPECT_EQ(r.histogram[std::size_t(k)], it == hist.end() ? 0 : it->second) << "bin " << k;
    }
    EXPECT_EQ(r.positions, 53);
}

TEST(TemplateRecognition, OverlapRuleAndEventStart)
{
    struct cCase {
        int lastEnd;
        float lastValue;
        int start;
        float value;
        bool scaled;
        ETplOverlap expected;
    };
    const cCase cases[] = {
        {100, 5.0f, 100, 1.0f, false, ETplOverlap::Add},      // starts at the previous end: no overlap
        {100, 5.0f, 99, 1.0f, false, ETplOverlap::Replace},   // smaller error wins
        {100, 5.0f, 99, 5.0f, false, ETplOverlap::Drop},      // tie: the earlier stays
        {100, 5.0f, 99, 6.0f, false, ETplOverlap::Drop},
        {100, 5.0f, 99, 6.0f, true, ETplOverlap::Replace},   // larger goodness wins
        {100, 5.0f, 99, 5.0f, true, ETplOverlap::Drop},
        {100, 5.0f, 99, 4.0f, true, ETplOverlap::Drop},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(TemplateOverlap(c.lastEnd, c.lastValue, c.start, c.value, c.scaled), c.expected)
            << c.start << " " << c.value << " " << c.scaled;
    EXPECT_EQ(TemplateEventStart(0, 3, 2), 2);   // m = 2, q = 3: round(1.5) = 2
    EXPECT_EQ(TemplateEventStart(10, 3, 2), 12);
    EXPECT_EQ(TemplateEventStart(5, 7, 4), 7);   // 1.75
    EXPECT_EQ(TemplateEventStart(5, 5, 4), 6);   // 1.25
}

// Runs: one that never closes yields nothing; a template exactly as long as the region has one
// position; equal best values keep the earlier position.
TEST(TemplateRecognition, RunsAndBestPositions)
{
    const std::vector<float> t = {0, 10, 40, 20, -10};
    std::vector<float> data(100, 0.0f);
    Plant(data, t, {20, 1.0f, 0.0f});
    Plant(data, t, {95, 1.0f, 0.0f});   // the last position: its run is still open at the end
    CArrayDoc doc({data});
    cTemplateScanSpec spec;
    spec.eventLength = 5;
    spec.templateStart = 20;
    cTemplateScanResult r = ScanTemplate(doc, 0, {0, 100}, t, spec);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].start, 20);
    EXPECT_EQ(r.events[0].value, 0.0f);
    EXPECT_TRUE(r.events[0].templateLabel);
    r = ScanTemplate(doc, 0, {20, 25}, t, spec);
    EXPECT_EQ(r.positions, 1);
    EXPECT_TRUE(r.events.empty());
    // A flat template matches nothing.
    r = ScanTemplate(doc, 0, {0, 100}, std::vector<float>(5, 1.0f), spec);
    EXPECT_TRUE(r.events.empty());
}

// The adaptive template changes from the event after which the count reaches the average.
TEST(TemplateRecognition, AdaptiveUpdateTiming)
{
    const std::vector<float> t = {0, 10, 40, 20, -10, 0};
    std::vector<float> data(400, 0.0f);
    const float scales[] = {1.0f, 1.1f, 0.9f};
    for (int k = 0; k < 3; ++k) Plant(data, t, {100 * (k + 1), scales[k], 0.0f});
    CArrayDoc doc({data});
    cTemplateScanSpec spec;
    spec.type = PRS::kAdaptive;
    spec.eventLength = 6;
    spec.allowedError = 15.0f;
    const auto scaledT = [&t](float f) {
        std::vector<float> v = t;
        for (float& x : v) x *= f;
        return v;
    };
    spec.adaptiveAvg = 1;
    cTemplateScanResult r = ScanTemplate(doc, 0, {0, 400}, t, spec);
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[0].templ, t);               // the first event does not update
    EXPECT_EQ(r.events[1].templ, scaledT(1.1f));   // the second does: the mean of the last 1
    EXPECT_EQ(r.finalTemplate, scaledT(0.9f));
    spec.adaptiveAvg = 2;
    r = ScanTemplate(doc, 0, {0, 400}, t, spec);
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[0].templ, t);
    for (std::size_t j = 0; j < t.size(); ++j) {
        EXPECT_FLOAT_EQ(r.events[1].templ[j], t[j] * 1.05f);   // mean of the first two
        EXPECT_FLOAT_EQ(r.finalTemplate[j], t[j] * 1.0f);      // mean of 1.1 and 0.9
    }
}

// The goodness trace: leading zeros, position 0, then the best of each m positions; one value per
// recording sample.
TEST(TemplateRecognition, GoodnessTraceOneValuePerSample)
{
    const std::vector<float> t = {0, 10, 40, 20, -10};
    std::vector<float> data(200, 0.0f);
    Plant(data, t, {60, 1.0f, 0.0f});
    CArrayDoc doc({data});
    cTemplateScanSpec spec;
    spec.eventLength = 5;
    std::vector<float> g;
    ScanTemplate(doc, 0, {50, 150}, t, spec, nullptr, &g);
    ASSERT_EQ(g.size(), 200u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(g[std::size_t(i)], 0.0f);
    EXPECT_EQ(g[60], 100.0f);   // E = 0 gives 100
    for (int i = 146; i < 200; ++i) EXPECT_EQ(g[std::size_t(i)], 0.0f) << i;
    EXPECT_GT(g[145], 0.0f);   // the last position, 150 - 5
    // m = 2 multiplies the positions and keeps one value per recording sample.
    spec.mult = 2;
    const std::vector<float> t2 = {0, 5, 10, 25, 40, 30, 20, 5, -10, -5};
    cTemplateScanResult r = ScanTemplate(doc, 0, {50, 150}, t2, spec, nullptr, &g);
    ASSERT_EQ(g.size(), 200u);
    EXPECT_EQ(g[146], 0.0f);
    EXPECT_GT(g[145], 0.0f);
    EXPECT_EQ(r.positions, 191);
}

// The run on a document: minimum peak-to-peak, process errors, diagnostic file and the history kept
// when its file is refused.
TEST(TemplateRecognition, DocumentRunFilesAndFaults)
{
    TempDir dir;
    const std::vector<float> t = {0, 10, 40, 20, -10};
    std::vector<float> data(300, 0.0f);
    Plant(data, t, {50, 1.0f, 0.0f});
    Plant(data, t, {150, 0.1f, 0.0f});
    CArrayDoc doc({data});
    CScriptedHost host;
    PRS s = MakeSettings(t, PRS::kFixed);
    s.m_fAllowedError = 1.0f;
    s.m_fTemplate = {1, 2, 3, 4};
    numerics::ProcessErrorText().clear();
    EXPECT_FALSE(AnalysePatternRecognition(doc, s));
    EXPECT_NE(
        numerics::ProcessErrorText().find("Template: Template contains fewer than 5 samples. Abandoned analysis."),
        std::string::npos);
    // Scaled: both copies; a minimum peak-to-peak above the small one's drops it.
    s = MakeSettings(t, PRS::kScaled);
    s.m_fGoodnessOfFit = 100.0f;
    ASSERT_TRUE(AnalysePatternRecognition(doc, s));
    EXPECT_EQ(Starts(doc, 0), (std::vector<int>{50, 150}));
    s.m_fMinPk2Pk = 10.0f;
    ASSERT_TRUE(AnalysePatternRecognition(doc, s));
    EXPECT_EQ(Starts(doc, 0), (std::vector<int>{50}));
    EXPECT_EQ(doc.GetEventChan(0)->GetTemplate(), t);
    EXPECT_EQ(doc.GetEventChan(0)->GetDetection().m_TemplateMode, 2);
    // Scaled records hold multiplied-rate windows as the others do (m = 2 as well as m = 1).
    s.m_fMinPk2Pk = 0.0f;
    s.m_nFreqMult = 2;
    s.m_fCaptured.assign(data.begin() + 40, data.begin() + 65);
    s.m_nSpareBins = 10;
    s.DeriveTemplate();
    ASSERT_EQ(s.m_fTemplate.size(), 10u);
    ASSERT_TRUE(AnalysePatternRecognition(doc, s));
    ASSERT_FALSE(s.m_matches.empty());
    EXPECT_EQ(s.m_matches[0].m_Position, 100);
    EXPECT_EQ(s.m_matches[0].m_Samples.size(), 10u);
    EXPECT_EQ(doc.GetEventStart(0, 0), 50);

    // Diagnostic traces asked for and the file refused: the history stays with the document.
    s = MakeSettings(t, PRS::kFixed);
    s.m_bInteractive = true;
    s.m_bGoodnessTrace = 1;
    const std::size_t before = doc.GetHistoryText().size();
    host.fileChoices.push_back({});
    ASSERT_TRUE(AnalysePatternRecognition(doc, s));
    EXPECT_GT(doc.GetHistoryText().size(), before);
    EXPECT_NE(doc.GetHistoryText().find("Template type:\tfixed"), std::string::npos);
    // With a file: the source trace and the goodness trace.
    const std::string path = dir.File("diag.skmr-dat");
    host.fileChoices.push_back({path});
    s.m_bTemplateTrace = 1;
    ASSERT_TRUE(AnalysePatternRecognition(doc, s));
    CFloatDoc out;
    ASSERT_TRUE(out.OnOpenDocument(path));
    ASSERT_EQ(out.GetNumTraces(), 3);
    EXPECT_EQ(out.GetNumSamples(1), 300);
    EXPECT_EQ(out.GetTraceInfo(1), "goodness-of-fit");
    EXPECT_EQ(out.GetTraceInfo(2), "template");
    float v[5];
    out.ReadSamples(1, 50, 1, v);
    EXPECT_EQ(v[0], 100.0f);
    out.ReadSamples(2, 50, 5, v);
    EXPECT_EQ(std::vector<float>(v, v + 5), t);
    out.ReadSamples(0, 50, 5, v);
    EXPECT_EQ(std::vector<float>(v, v + 5), t);
    // 127 traces and both diagnostic traces: refused.
    CArrayDoc many(std::vector<std::vector<float>>(127, data));
    numerics::ProcessErrorText().clear();
    EXPECT_FALSE(AnalysePatternRecognition(many, s));
    EXPECT_NE(numerics::ProcessErrorText().find("You cannot have more than 128 data channels"), std::string::npos);
}

// Match-only layout: data and gaps alternate; a match overlapping the one before (possible with m > 1)
// never gives a negative gap.
TEST(TemplateRecognition, MatchOnlySegments)
{
    std::vector<CTemplateMatch> r(3);
    r[0].m_Position = 0;
    r[1].m_Position = 30;
    r[2].m_Position = 38;   // overlaps the window 30 ... 39
    EXPECT_EQ(MatchOnlySegments(r, 0, 10, 100), (std::vector<int>{10, 20, 18, 52}));
    EXPECT_EQ(MatchOnlySegments(r, 4, 10, 100), (std::vector<int>{0, 4, 10, 20, 18, 48}));
    for (int v : MatchOnlySegments(r, 4, 10, 100)) EXPECT_GE(v, 0);
}

TEST(TemplateRecognition, SettingsAndPatternFiles)
{
    TempDir dir;
    PRS s;
    s.m_fCaptured = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    s.m_nSpareBins = 2;
    s.m_nTemplateLen = 5;
    s.m_nTemplateStart = 77;
    s.m_fAllowedError = 40.0f;
    s.m_nTemplateType = PRS::kAdaptive;
    s.m_nAdaptiveAvg = 5;
    s.m_fMinPk2Pk = 1.5f;
    s.m_fPatWin0 = 3.0f;
    s.m_fPatWin1 = 7.0f;
    const std::string path = dir.File("t.skmr-cfg");
    StoreSettingsFile(s, path);
    PRS l;
    ASSERT_TRUE(LoadSettingsFile(l, path));
    EXPECT_EQ(l.m_fCaptured, s.m_fCaptured);
    EXPECT_EQ(l.m_fTemplate, (std::vector<float>{3, 4, 5, 6, 7}));
    EXPECT_EQ(l.m_nTemplateStart, 77);
    EXPECT_EQ(l.m_nTemplateType, PRS::kAdaptive);
    EXPECT_EQ(l.m_nAdaptiveAvg, 5);
    EXPECT_FLOAT_EQ(l.m_fGoodnessOfFit, 2.5f);
    EXPECT_FLOAT_EQ(l.m_fPatWin1, 7.0f);
    // Schema 1: the template itself, multiplier 1 and no spare bins.
    const std::string old = dir.File("old.skmr-cfg");
    {
        CFile f;
        f.Open(old, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(f, CArchive::store);
        PRS w;
        w.CEventWndBaseSettings::Serialize(ar);
        ar << std::int32_t(1) << std::int32_t(5);
        for (float v : {9.f, 8.f, 7.f, 6.f, 5.f}) ar << v;
        ar << 1.0f << 2.0f << std::int32_t(2) << std::int32_t(1) << std::int32_t(0) << 20.0f << std::int32_t(0)
           << std::int32_t(0) << std::int32_t(8) << 0.0f;
        ar.Close();
    }
    PRS o;
    o.m_nFreqMult = 4;
    ASSERT_TRUE(LoadSettingsFile(o, old));
    EXPECT_EQ(o.m_fTemplate, (std::vector<float>{9, 8, 7, 6, 5}));
    EXPECT_EQ(o.m_nFreqMult, 1);
    EXPECT_EQ(o.m_nSpareBins, 0);
    EXPECT_FLOAT_EQ(o.m_fGoodnessOfFit, 5.0f);

    // Pattern files: read back; truncated or damaged ones refused with a message, nothing changed.
    const auto writePtn = [&dir](const std::string& name, int length, int values, float first = 1.0f) {
        std::ofstream f(dir.File(name), std::ios::binary);
        const std::int16_t head = 0;
        const std::int32_t type = 2, len = length;
        const float err = 50.0f, w0 = 1.0f, w1 = 2.0f;
        f.write(reinterpret_cast<const char*>(&head), 2);
        f.write(reinterpret_cast<const char*>(&type), 4);
        f.write(reinterpret_cast<const char*>(&err), 4);
        f.write(reinterpret_cast<const char*>(&len), 4);
        f.write(reinterpret_cast<const char*>(&w0), 4);
        f.write(reinterpret_cast<const char*>(&w1), 4);
        for (int i = 0; i < values; ++i) {
            const float v = i == 0 ? first : float(i);
            f.write(reinterpret_cast<const char*>(&v), 4);
        }
        return dir.File(name);
    };
    PRS p;
    p.m_nFreqMult = 4;
    p.LoadPatternFile(writePtn("good.ptn", 6, 6));
    EXPECT_EQ(p.m_fTemplate, (std::vector<float>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(p.m_nTemplateType, PRS::kScaled);
    EXPECT_FLOAT_EQ(p.m_fGoodnessOfFit, 2.0f);
    EXPECT_EQ(p.m_nFreqMult, 4);
    const std::string bad[] = {writePtn("short.ptn", 1000, 6), writePtn("neg.ptn", -3, 0),
                               writePtn("nan.ptn", 6, 6, std::nanf("")), writePtn("head.ptn", 0, 0)};
    for (const std::string& b : bad) {
        try {
            p.LoadPatternFile(b);
            ADD_FAILURE() << b;
        } catch (const CArchiveException& e) {
            EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos);
        }
        EXPECT_EQ(p.m_fTemplate.size(), 6u);
    }
    std::ofstream(dir.File("tiny.ptn")) << "abc";
    EXPECT_THROW(p.LoadPatternFile(dir.File("tiny.ptn")), CArchiveException);
    // The extension test ignores letter case.
    EXPECT_TRUE(IsTemplateSettingsFile("/x/a.SKMR-CFG"));
    EXPECT_TRUE(IsTemplateSettingsFile("/x/a.skmr-cfg"));
    EXPECT_FALSE(IsTemplateSettingsFile("/x/a.ptn"));
}

// ---------------------------------------------------------------------------------------------------
// Multi-trace

namespace {

struct cMultiDoc {
    std::unique_ptr<CArrayDoc> doc;
    CMultiTracePatternSettings s;
};

// Trace 0 holds A at 200, 600 and 1000; trace 1 holds B 5 samples later at 205 and at secondStart,
// and B + 5 (error exactly 25) at 605. Channel a marks A at 200 (parent 0), b marks B at 205 (parent 1).
cMultiDoc MakeMultiDoc(int secondStart, bool scaled)
{
    const std::vector<float> a = {0, 10, 40, 20, -10}, b = {0, 40, 20, 10, 5};
    std::vector<float> t0(1200, 0.0f), t1(1200, 0.0f);
    for (int s : {200, 600, 1000}) Plant(t0, a, {s, 1.0f, 0.0f});
    Plant(t1, b, {205, 1.0f, 0.0f});
    Plant(t1, b, {secondStart, 1.0f, 0.0f});
    Plant(t1, b, {605, 1.0f, 5.0f});
    cMultiDoc m;
    m.doc = std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{t0, t1});
    PutEvents(*m.doc, 0, {{200, 205}});
    PutEvents(*m.doc, 1, {{205, 210}});
    m.doc->GetEventChan(0)->SetParentTrace(0);
    m.doc->GetEventChan(1)->SetParentTrace(1);
    m.s.m_strSourceChans = "ab";
    m.s.m_DestChan = 2;
    m.s.m_bScaled = scaled;
    m.s.m_fAllowedError = 25.0f;
    m.s.m_fGoodnessOfFit = 50.0f;
    EXPECT_TRUE(m.s.Capture(*m.doc, 0));
    return m;
}

}   // namespace

TEST(MultiTraceTemplate, SecondaryTestsAndLimits)
{
    CScriptedHost host;
    // Fixed, slack 0: one position per event; an error equal to the limit does not keep the event.
    cMultiDoc m = MakeMultiDoc(1005, false);
    ASSERT_TRUE(AnalyseMultiTracePattern(*m.doc, m.s));
    EXPECT_EQ(Starts(*m.doc, 2), (std::vector<int>{200, 1000}));
    EXPECT_EQ(m.s.m_nPrimaryCount, 3);
    EXPECT_EQ(m.doc->GetEventChan(2)->GetType(), 16);
    EXPECT_EQ(m.doc->GetEventChan(2)->GetParentTrace(), -1);
    m.s.m_fAllowedError = 25.5f;
    ASSERT_TRUE(AnalyseMultiTracePattern(*m.doc, m.s));
    EXPECT_EQ(Starts(*m.doc, 2), (std::vector<int>{200, 600, 1000}));
    // B two samples late: slack 0 misses it, 2 ms (2 samples) finds it.
    m = MakeMultiDoc(1007, false);
    ASSERT_TRUE(AnalyseMultiTracePattern(*m.doc, m.s));
    EXPECT_EQ(Starts(*m.doc, 2), (std::vector<int>{200}));
    m.s.m_fSearchSlack = 2.0f;
    ASSERT_TRUE(AnalyseMultiTracePattern(*m.doc, m.s));
    EXPECT_EQ(Starts(*m.doc, 2), (std::vector<int>{200, 1000}));
    // Scaled: same answers by goodness (B + 5 is a perfect scaled fit, so 600 stays).
    m = MakeMultiDoc(1007, true);
    m.s.m_fSearchSlack = 2.0f;
    ASSERT_TRUE(AnalyseMultiTracePattern(*m.doc, m.s));
    EXPECT_EQ(Starts(*m.doc, 2), (std::vector<int>{200, 600, 1000}));
    EXPECT_EQ(m.doc->GetEventChan(2)->GetType(), 17);
}

// The scaled test leaves the primary template's own event untested: here its search window would
// start before sample 0, which deletes any other event.
TEST(MultiTraceTemplate, ScaledSkipsThePrimaryEventAndFaults)
{
    CScriptedHost host;
    const std::vector<float> a = {0, 10, 40, 20, -10}, b = {0, 40, 20, 10, 5};
    std::vector<float> t0(400, 0.0f), t1(400, 0.0f);
    Plant(t0, a, {12, 1.0f, 0.0f});
    Plant(t1, b, {10, 1.0f, 0.0f});
    CArrayDoc doc({t0, t1});
    PutEvents(doc, 0, {{12, 17}});
    PutEvents(doc, 1, {{10, 15}});
    doc.GetEventChan(0)->SetParentTrace(0);
    doc.GetEventChan(1)->SetParentTrace(1);
    CMultiTracePatternSettings s;
    s.m_strSourceChans = "ab";
    s.m_DestChan = 2;
    s.m_bScaled = 1;
    s.m_fGoodnessOfFit = 50.0f;
    s.m_fSearchSlack = 5.0f;
    ASSERT_TRUE(s.Capture(doc, 0));
    ASSERT_TRUE(AnalyseMultiTracePattern(doc, s));
    EXPECT_EQ(Starts(doc, 2), (std::vector<int>{12}));
    // Capture refusals.
    s.m_strSourceChans = "ac";
    EXPECT_FALSE(s.Capture(doc, 0));
    EXPECT_EQ(host.messages.back().text,
              "All event channels specifying templates must have a parent trace. Channel c (3) does not.");
    s.m_strSourceChans = "";
    EXPECT_FALSE(s.Capture(doc, 0));
    EXPECT_EQ(host.messages.back().text, "No event channels specified to define templates");
    // A secondary channel that lost its parent trace after the capture: refused, destination kept.
    s.m_strSourceChans = "ab";
    ASSERT_TRUE(s.Capture(doc, 0));
    doc.GetEventChan(1)->SetParentTrace(-1);
    numerics::ProcessErrorText().clear();
    EXPECT_FALSE(AnalyseMultiTracePattern(doc, s));
    EXPECT_NE(numerics::ProcessErrorText().find("Source channel b (2) has no parent trace"), std::string::npos);
    EXPECT_EQ(Starts(doc, 2), (std::vector<int>{12}));
}

// Through the event-operation runner: both rows are bound.
TEST(TemplateRecognition, RunnerRows)
{
    RegisterCoreClasses();
    const CEventOperationTable& t = CEventOperationTable::Instance();
    EXPECT_TRUE(t.GetRow(EEventOpRow::PatternRecognition).IsAvailable());
    EXPECT_TRUE(t.GetRow(EEventOpRow::MultiTracePatternRecognition).IsAvailable());
    PRS s;
    EXPECT_EQ(t.Find(s), &t.GetRow(EEventOpRow::PatternRecognition));
    CMultiTracePatternSettings m;
    EXPECT_EQ(t.Find(m), &t.GetRow(EEventOpRow::MultiTracePatternRecognition));
}
