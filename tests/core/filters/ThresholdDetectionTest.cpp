// Threshold-crossing events: the detector's edge cases by hand, the thresholds of each source on a
// crafted trace against numpy, the transform stage against the de-mean/rectify/smooth and RC filters,
// the window's spike count and the settings file.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "events/detect/SpikeDetectThreshSettings.h"
#include "events/detect/SpikeThresholdDetection.h"
#include "filters/FilterRCSettings.h"
#include "filters/MultiProcessSettings.h"
#include "filters/ThresholdEventDetector.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

Events ChannelEvents(const CDataDoc& doc, int chan)
{
    Events e;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) {
        e.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
        EXPECT_EQ(doc.GetEvent(chan, i)->GetValue(), -1.0f);
    }
    return e;
}

}  // namespace

class ThresholdDetectionTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(ThresholdDetectionTest, DetectorEdgeCases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int mode;
        float deadMs;   // the document's interval is 0.5 ms: samples = round(2 x ms)
        int start;
        std::vector<float> x;
        Events expected;
    };
    const Case cases[] = {
        {"starts beyond", 1, 0.0f, 0, {2, 2, 0, 0, 2, 0}, {{0, 2}, {4, 5}}},
        {"ends beyond", 1, 0.0f, 0, {0, 2, 0, 2, 2}, {{1, 2}, {3, 5}}},
        {"dead time 0: single samples", 0, 0.0f, 0, {0, 2, 0, -2, 0, 2, 0}, {{1, 2}, {3, 4}, {5, 6}}},
        // Dead time 1.5 ms = 3 samples: onsets 1, 4, 6; 4 is exactly 3 after 1 and is dropped, 6 is
        // measured from 1 (not from the dropped 4) and accepted.
        {"onsets dead-time apart", 1, 1.5f, 0, {0, 2, 0, 0, 2, 0, 2, 0}, {{1, 2}, {6, 7}}},
        {"mode 1 ignores below", 1, 0.0f, 0, {0, -2, 2, 0, -5}, {{2, 3}}},
        {"mode 2 ignores above", 2, 0.0f, 0, {0, -2, 2, 0, -5}, {{1, 2}, {4, 5}}},
        {"NaN ends an excursion", 0, 0.0f, 0, {0, 2, nan, 2, 0}, {{1, 2}, {3, 4}}},
        {"mode 0 above straight to below", 0, 0.0f, 0, {0, 2, -2, 0}, {{1, 3}}},
        {"first excursion always taken", 0, 50.0f, 0, {2, 0, 2, 0}, {{0, 1}}},
        {"positions from start", 0, 0.0f, 3, {0, 2, 0, 0}, {{4, 5}}},
        {"unknown mode: never beyond", 3, 0.0f, 0, {0, 2, -2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = int(c.x.size());
        CMemDoc doc(2, c.start + n, 0.5, [&](int t, int i) { return t == 1 && i >= c.start ? c.x[std::size_t(i - c.start)] : 0.0f; });
        ThresholdEventDetector detector(&doc);
        detector.Init(c.mode, 1.0f, -1.0f, c.deadMs);
        EXPECT_EQ(detector.m_DeadTime, int(std::lround(c.deadMs * 2)));
        // The samples given, then the same read from the document's trace 1.
        EXPECT_EQ(detector.Detect(c.x, 1, 2, c.start, n, "spikes", "by threshold"), int(c.expected.size()));
        EXPECT_EQ(ChannelEvents(doc, 2), c.expected);
        detector.Detect({}, 1, 2, c.start, n, "spikes", "by threshold");
        EXPECT_EQ(ChannelEvents(doc, 2), c.expected);
        EXPECT_EQ(doc.GetEventChan(2)->GetType(), 4);
        EXPECT_EQ(doc.GetEventChanParentTrace(2), 1);
        EXPECT_EQ(doc.GetEventChanName(2), "spikes");
        EXPECT_EQ(doc.GetEventChanDescription(2), "by threshold");
    }
}

TEST_F(ThresholdDetectionTest, LockedChannelKeepsItsEvents)
{
    CMemDoc doc(1, 6, 1.0, [](int, int i) { return i == 2 ? 5.0f : 0.0f; });
    doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(0, 1, 3.0f, 0, 0));
    doc.GetEventChan(0)->SetName("kept");
    doc.GetEventChan(0)->SetLocked(true);
    ThresholdEventDetector detector(&doc);
    detector.Init(0, 1.0f, -1.0f, 0.0f);
    EXPECT_EQ(detector.Detect({}, 0, 0, 0, 6, "new", "new"), 0);
    ASSERT_EQ(doc.GetNumEvents(0), 1);
    EXPECT_EQ(doc.GetEvent(0, 0)->GetValue(), 3.0f);
    EXPECT_EQ(doc.GetEventChanName(0), "kept");
    EXPECT_EQ(host.LastMessage(), kLockedChannelText);
}

// Limits: a dead time beyond any recording keeps only the first excursion (it does not wrap round to
// none); a count larger than the samples given reads only those.
TEST_F(ThresholdDetectionTest, HugeDeadTimeAndShortSampleArray)
{
    CMemDoc doc(1, 8, 0.01, [](int, int) { return 0.0f; });
    ThresholdEventDetector detector(&doc);
    detector.Init(0, 1.0f, -1.0f, 3e7f);   // 3e9 samples at 0.01 ms
    EXPECT_EQ(detector.m_DeadTime, std::numeric_limits<int>::max());
    const std::vector<float> x = {2, 0, 2, 0, 2, 0};
    EXPECT_EQ(detector.Detect(x, 0, 1, 0, 6, "", ""), 1);
    EXPECT_EQ(ChannelEvents(doc, 1), (Events{{0, 1}}));
    detector.Init(0, 1.0f, -1.0f, 0.0f);
    EXPECT_EQ(detector.Detect(x, 0, 1, 0, 100, "", ""), 3);
}

// kFilterSignal (40 samples, 1 ms); the statistics window from 5 ms for 21 ms is samples 5 .. 25.
// numpy 1.24.2 over those samples (float32 widened to double): mean 0.349094595, std(ddof=1)
// 0.965720082; median 0.557106793, median(|x - median|) / 0.6745 = 1.04834218; sorted, index
// trunc(0.75 x 21) = 15 is 1.073879, index trunc(0.25 x 21) = 5 is -0.5571068; max 2.007107, min -1.073879.
TEST_F(ThresholdDetectionTest, ThresholdsOfEachSource)
{
    CMemDoc doc(1, 40, 1.0, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CSpikeDetectThreshSettings s;
    s.m_fChartStart = 5.0f;
    s.m_fChartDur = 21.0f;
    s.m_fMult = 2.0f;
    s.m_fAlpha = 0.25f;
    s.m_EventChan = 1;
    struct Case {
        int source;
        float alpha;
        double upper, lower;
    };
    const Case cases[] = {
        {CSpikeDetectThreshSettings::kSDMult, 0.25f, 0.349094595 + 2 * 0.965720082, 0.349094595 - 2 * 0.965720082},
        {CSpikeDetectThreshSettings::kRobustSDMult, 0.25f, 0.557106793 + 2 * 1.04834218, 0.557106793 - 2 * 1.04834218},
        {CSpikeDetectThreshSettings::kPercentile, 0.25f, 1.073879, -0.5571068},
        {CSpikeDetectThreshSettings::kPercentile, 0.0f, 2.007107, -1.073879},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        s.m_nThreshSource = c.source;
        s.m_fAlpha = c.alpha;
        ASSERT_TRUE(DetectSpikesByThreshold(doc, 0, s));
        EXPECT_NEAR(s.m_fUpper, c.upper, 2e-6);
        EXPECT_NEAR(s.m_fLower, c.lower, 2e-6);
    }
    // The 75th/25th percentiles, both directions, dead time 5 ms: beyond at 4, 10-13, 15, 20-24,
    // 32-39 (19 equals the upper threshold: not beyond); onset 15 is 5 after 10 and is dropped.
    s.m_nThreshSource = CSpikeDetectThreshSettings::kPercentile;
    s.m_fAlpha = 0.25f;
    s.m_fRefrac = 5.0f;
    s.m_strChanLabel = "spk";
    ASSERT_TRUE(DetectSpikesByThreshold(doc, 0, s));
    EXPECT_EQ(ChannelEvents(doc, 1), (Events{{4, 5}, {10, 14}, {20, 25}, {32, 40}}));
    EXPECT_EQ(doc.GetEventChanName(1), "spk");

    // "User" keeps the typed thresholds; a window outside the data refuses with a message.
    s.m_nThreshSource = CSpikeDetectThreshSettings::kUser;
    s.m_fUpper = 2.1f;
    s.m_fLower = -5.0f;
    ASSERT_TRUE(DetectSpikesByThreshold(doc, 0, s));
    EXPECT_EQ(ChannelEvents(doc, 1), (Events{{37, 38}}));
    s.m_nThreshSource = CSpikeDetectThreshSettings::kSDMult;
    s.m_fChartStart = 50.0f;
    EXPECT_FALSE(DetectSpikesByThreshold(doc, 0, s));
    EXPECT_NE(host.LastMessage().find("holds no samples"), std::string::npos);
    EXPECT_EQ(ChannelEvents(doc, 1), (Events{{37, 38}}));
    // A channel from a settings file outside the document's 999 is refused, not written.
    s.m_nThreshSource = CSpikeDetectThreshSettings::kUser;
    for (int chan : {-1, 999}) {
        s.m_EventChan = chan;
        EXPECT_FALSE(DetectSpikesByThreshold(doc, 0, s)) << chan;
        EXPECT_NE(host.LastMessage().find("does not exist"), std::string::npos) << host.LastMessage();
    }
    EXPECT_EQ(ChannelEvents(doc, 1), (Events{{37, 38}}));
}

TEST_F(ThresholdDetectionTest, TransformStageMatchesTheFilters)
{
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CSpikeDetectThreshSettings s;
    s.m_nTransform = CSpikeDetectThreshSettings::kRectifySmooth;
    s.m_HalfWindowTime = 0.2f;   // 2 samples
    s.m_Iterations = 2;
    CMultiProcessSettings m;
    m.m_DeMean = m.m_Rectify = m.m_Smooth = 1;
    m.m_HalfWindowTime = 0.2f;
    m.m_Iterations = 2;
    std::vector<float> streamed, reference;
    const std::vector<float> rectified = RunBoth(doc, 40, s, &streamed);
    EXPECT_EQ(rectified, streamed);
    EXPECT_EQ(rectified, RunBoth(doc, 40, m, &reference));

    // With the post filter: the RC high-pass of the same cut-off (1000 / (2 pi 500) ms) after it.
    s.m_nTransform = CSpikeDetectThreshSettings::kNone;
    s.m_bPostFilter = 1;
    s.m_fCutOff = 500.0f;
    CFilterRCSettings rc;
    rc.m_LowPass = 0;
    rc.SetCutOff(500.0f);
    const std::vector<float> filtered = RunBoth(doc, 40, s, &streamed);
    EXPECT_EQ(filtered, streamed);
    EXPECT_EQ(filtered, RunBoth(doc, 40, rc, &reference));
    EXPECT_NE(filtered, std::vector<float>(kFilterSignal.begin(), kFilterSignal.end()));

    // A cut-off at the Nyquist frequency (5 kHz here) is refused.
    s.m_fCutOff = 5000.0f;
    CDataTransform tr(doc);
    std::valarray<float> in(kFilterSignal.data(), 40), out;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 40, s, in, out));
    EXPECT_NE(host.LastMessage().find("Nyquist"), std::string::npos);
}

TEST_F(ThresholdDetectionTest, WindowSpikeCountAndSettingsFile)
{
    CSpikeDetectThreshSettings s;
    s.m_fUpper = 1.0f;
    s.m_fLower = -1.0f;
    // A crossing at position 1 is not counted (the count starts from 1 - r), nor one open at the end.
    const float x[] = {0, 2, 0, 0, 2, 0, -2, 0, 0, 2};
    EXPECT_EQ(CountSpikes(x, 10, 1.0, s), (std::vector<int>{4, 6}));
    s.m_nDirection = CSpikeDetectThreshSettings::kPositive;
    EXPECT_EQ(CountSpikes(x, 10, 1.0, s), (std::vector<int>{4}));
    s.m_nDirection = CSpikeDetectThreshSettings::kBoth;
    s.m_fRefrac = 2.0f;   // 6 - 4 = 2 is not more than 2
    EXPECT_EQ(CountSpikes(x, 10, 1.0, s), (std::vector<int>{4}));

    s.m_nTransform = 1;
    s.m_nThreshSource = 3;
    s.m_fAlpha = 0.05f;
    s.m_fChartStart = 12.5f;
    s.m_strChanLabel = "Label";
    s.m_strChanDescr = "Descr";
    s.m_Trace = 3;
    s.m_EventChan = 7;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CSpikeDetectThreshSettings back;
    CArchive ar(file, CArchive::load);
    back.Serialize(ar);
    EXPECT_EQ(back.m_nTransform, 1);
    EXPECT_EQ(back.m_nThreshSource, 3);
    EXPECT_EQ(back.m_fAlpha, 0.05f);
    EXPECT_EQ(back.m_fRefrac, 2.0f);
    EXPECT_EQ(back.m_fChartStart, 12.5f);
    EXPECT_EQ(back.m_strChanLabel, "Label");
    EXPECT_EQ(back.m_strChanDescr, "Descr");
    EXPECT_EQ(back.m_Trace, 3);
    EXPECT_EQ(back.m_EventChan, 7);
    EXPECT_EQ(back.GetBatchName(), "Spike detect threshold");
}
