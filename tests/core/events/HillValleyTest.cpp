// Hill-valley detection, rhythm in trace data and rhythm in event intervals: small traces and event
// tables worked out by hand, the WAV fixture against scipy, autocorrelation against numpy, and the
// settings files.
#include <gtest/gtest.h>

#include <cmath>

#include "EventTestDoc.h"
#include "events/detect/HillDetection.h"
#include "events/detect/RhythmDataDetection.h"
#include "events/detect/RhythmEventsDetection.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "registry/CoreRegistry.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using H = CEventHillAnalysisSettings;

std::vector<int> Positions(const TurningPoints& tp)
{
    std::vector<int> v;
    for (const auto& p : tp) v.push_back(p.first);
    return v;
}

H HillSettings(float up, float down, int from, float merge)
{
    H s;
    s.m_nAnalysisRgn = H::kWholeFile;
    s.m_DestChan = 1;
    s.m_ParentTrace = 0;
    s.m_fUpPct = up;
    s.m_fDownPct = down;
    s.m_nMeasureFrom = from;
    s.m_fMergeFoothills = merge;
    return s;
}

}   // namespace

// The search: plateaus count at their middle, a plateau on a flank is a step, the region's last
// sample confirms nothing, and peaks without a trough on both sides are trimmed.
TEST(EventHill, SearchCases)
{
    const struct {
        const char* what;
        std::vector<float> x;
        std::vector<int> peaks, troughs;
        bool noneSurrounded;
    } cases[] = {
        {"plateau peak, no trough", {0, 1, 2, 2, 2, 1, 0}, {}, {}, false},
        {"plateau ended by the last sample", {0, 1, 2, 2, 2, 1}, {}, {}, false},
        {"last sample confirms no trough", {1, 0, 1, 2, 2, 2, 1, 0, 1}, {}, {}, true},
        {"plateau peak between troughs", {1, 0, 1, 2, 2, 2, 1, 0, 1, 1}, {4}, {1, 7}, false},
        {"step on a rising flank", {2, 0, 1, 2, 2, 3, 0, 1, 1}, {5}, {1, 6}, false},
        {"leading peak dropped", {0, 2, 0, 3, 0, 1, 1}, {3}, {2, 4}, false},
        {"leading flat stretch", {1, 1, 1, 0, 2, 0, 1, 1}, {4}, {3, 5}, false},
    };
    for (const auto& c : cases) {
        CArrayDoc doc({c.x});
        TurningPoints peaks, troughs;
        const bool none = SearchHillPeaksAndTroughs(doc, 0, 0, int(c.x.size()), peaks, troughs, nullptr);
        EXPECT_EQ(Positions(peaks), c.peaks) << c.what;
        if (!c.peaks.empty()) {
            EXPECT_EQ(Positions(troughs), c.troughs) << c.what;
        }
        EXPECT_EQ(none, c.noneSurrounded) << c.what;
    }
}

// Events of two small traces: {1,0,4,2,10,0,1,1} has a foothill (peak 4) on the left flank of the
// main hill (peak 10); {5,0,2,4,6,8,10,6,2,0,3,3} one plain hill.
TEST(EventHill, EventCases)
{
    CScriptedHost host;
    const std::vector<float> foothill = {1, 0, 4, 2, 10, 0, 1, 1};
    const std::vector<float> plain = {5, 0, 2, 4, 6, 8, 10, 6, 2, 0, 3, 3};
    const struct {
        const char* what;
        const std::vector<float>* x;
        float up, down;
        int from;
        float merge, molehill, abs, minDur, maxDur;
        CTable events;
    } cases[] = {
        {"50 % centre", &plain, 50, 50, H::kCentre, 0, 0, -1e6f, 0, 1e7f, {{4, 8}}},
        {"50 % edges", &plain, 50, 50, H::kEdges, 0, 0, -1e6f, 0, 1e7f, {{4, 8}}},
        {"100/100: the peak sample", &plain, 100, 100, H::kCentre, 0, 0, -1e6f, 0, 1e7f, {{6, 7}}},
        {"0/0: trough to past trough", &plain, 0, 0, H::kCentre, 0, 0, -1e6f, 0, 1e7f, {{1, 10}}},
        {"no merging: two hills", &foothill, 50, 50, H::kCentre, 0, 0, -1e6f, 0, 1e7f, {{2, 3}, {4, 5}}},
        {"merged, centre", &foothill, 30, 30, H::kCentre, 3, 0, -1e6f, 0, 1e7f, {{4, 5}}},
        {"merged, edges", &foothill, 30, 30, H::kEdges, 3, 0, -1e6f, 0, 1e7f, {{2, 5}}},
        {"merged, 0/0 spans both troughs", &foothill, 0, 0, H::kCentre, 3, 0, -1e6f, 0, 1e7f, {{1, 6}}},
        {"molehill equal to a side kept", &foothill, 50, 50, H::kCentre, 0, 2, -1e6f, 0, 1e7f, {{2, 3}, {4, 5}}},
        {"molehill above a side dropped", &foothill, 50, 50, H::kCentre, 0, 2.5f, -1e6f, 0, 1e7f, {{4, 5}}},
        {"absolute equal to the peak kept", &foothill, 50, 50, H::kCentre, 0, 0, 4, 0, 1e7f, {{2, 3}, {4, 5}}},
        {"absolute above the peak dropped", &foothill, 50, 50, H::kCentre, 0, 0, 4.5f, 0, 1e7f, {{4, 5}}},
        {"shorter than the minimum", &plain, 50, 50, H::kCentre, 0, 0, -1e6f, 5, 1e7f, {}},
        {"longer than the maximum", &plain, 50, 50, H::kCentre, 0, 0, -1e6f, 0, 3, {}},
        {"maximum beyond any length", &plain, 0, 0, H::kCentre, 0, 0, -1e6f, 0, 3e9f, {{1, 10}}},
    };
    for (const auto& c : cases) {
        CArrayDoc doc({*c.x});
        H s = HillSettings(c.up, c.down, c.from, c.merge);
        s.m_fExcludeMolehills = c.molehill;
        s.m_fAbsThresh = c.abs;
        s.m_fMinDur = c.minDur;
        s.m_fMaxDur = c.maxDur;
        EXPECT_TRUE(AnalyseHill(doc, s)) << c.what;
        EXPECT_EQ(TableOf(doc, 1), c.events) << c.what;
        EXPECT_EQ(doc.GetEventChan(1)->GetType(), 10) << c.what;
        EXPECT_EQ(doc.GetEventChan(1)->GetName(), "Hill analysis") << c.what;
    }
    // The merged hill: its peak is the higher one, its left trough the lower one.
    CArrayDoc doc({foothill});
    const cHillResult r = ComputeHills(doc, 0, 0, 8, HillSettings(50, 50, H::kCentre, 3));
    EXPECT_EQ(r.outline, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(r.durations, (std::vector<float>{1.0f}));
}

// A batch run that finds no hill reports it and leaves the destination empty: no events of an
// earlier run stand as its result.
TEST(EventHill, NoHillEmptiesTheChannel)
{
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    CArrayDoc doc({std::vector<float>(50, 1.0f)});
    PutEvents(doc, 1, {{3, 9}});
    doc.GetEventChan(1)->SetName("kept");
    H s = HillSettings(50, 50, H::kCentre, 0);
    s.SetBatchMode(1);
    EXPECT_FALSE(AnalyseHill(doc, s));
    EXPECT_EQ(TableOf(doc, 1), CTable{});
    EXPECT_EQ(doc.GetEventChan(1)->GetName(), "");
    EXPECT_NE(numerics::ProcessErrorText().find(kHillNoPeaksText), std::string::npos);
    EXPECT_TRUE(host.messages.empty());
    numerics::ProcessErrorText().clear();
}

// Samples 94800-95199 of the WAV fixture (raw integer values). Reference: scipy 1.10.1 on the
// samples of Python's wave module, x[94800:95199] (the last sample only ends the search):
// scipy.signal.find_peaks(x) and find_peaks(-x), peaks kept between the first and the last trough
// (plateau midpoints coincide); the statistics with numpy 1.24 (std ddof=1) and
// scipy.stats.median_abs_deviation(scale='normal').
TEST(EventHill, WavFixtureAgainstScipy)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc =
        OpenDataDocumentQuietly(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
    ASSERT_TRUE(doc);
    TurningPoints peaks, troughs;
    EXPECT_FALSE(SearchHillPeaksAndTroughs(*doc, 0, 94800, 95200, peaks, troughs, nullptr));
    ASSERT_EQ(peaks.size(), 106u);
    ASSERT_EQ(troughs.size(), 107u);
    long long sumP = 0, sumT = 0;
    for (const auto& p : peaks) sumP += p.first;
    for (const auto& t : troughs) sumT += t.first;
    EXPECT_EQ(sumP, 10069622);
    EXPECT_EQ(sumT, 10164621);
    EXPECT_EQ(Positions(peaks).front(), 94803);
    EXPECT_EQ(Positions(peaks).back(), 95189);
    EXPECT_EQ(Positions(troughs).front(), 94802);
    EXPECT_EQ(Positions(troughs).back(), 95192);

    const cHillStats st = CollectPeakStats(*doc, 0, 94800, 95200, nullptr);
    ASSERT_TRUE(st.valid);
    EXPECT_EQ(st.count, 106);
    const float absRef[6] = {3296.0f, -1028.0f, 326.4622641509434f, 618.5763097172379f, 275.5f, 381.7700712651925f};
    const float slopeRef[6] = {3609.0f, 1.0f, 463.1320754716981f, 586.2834041732589f, 312.5f, 321.7246814157156f};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(st.abs[std::size_t(k)], absRef[k], 2e-5 * std::fabs(absRef[k])) << k;
        EXPECT_NEAR(st.slope[std::size_t(k)], slopeRef[k], 2e-5 * std::fabs(slopeRef[k])) << k;
    }
    // Thresholds from them: robust s.d. x 2 plus the median; normal s.d. x 2 alone.
    H s;
    s.m_bMergeUseSD = s.m_bAbsUseSD = 1;
    s.m_fMergeSDMult = s.m_fAbsSDMult = 2.0f;
    s.m_bPlusMedian = 1;
    ApplySDThresholds(s, st);
    EXPECT_NEAR(s.m_fMergeFoothills, 2 * 321.7246814157156 + 312.5, 0.02);
    EXPECT_NEAR(s.m_fAbsThresh, 2 * 381.7700712651925 + 275.5, 0.02);
    s.m_bRobust = 0;
    s.m_bPlusMedian = 0;
    ApplySDThresholds(s, st);
    EXPECT_NEAR(s.m_fMergeFoothills, 2 * 586.2834041732589, 0.02);
    EXPECT_EQ(s.m_fExcludeMolehills, 0.0f);
}

// A single hill: s.d. 0 and median equal to the value.
TEST(EventHill, SingleHillStatistics)
{
    CArrayDoc doc({{5, 0, 2, 4, 6, 8, 10, 6, 2, 0, 3, 3}});
    const cHillStats st = CollectPeakStats(doc, 0, 0, 12, nullptr);
    EXPECT_EQ(st.count, 1);
    EXPECT_EQ(st.abs[cHillStats::kSD], 0.0f);
    EXPECT_EQ(st.abs[cHillStats::kMedian], 10.0f);
    EXPECT_EQ(st.slope[cHillStats::kMedian], 10.0f);
    EXPECT_EQ(st.slope[cHillStats::kRobustSD], 0.0f);
}

namespace {

// Settings written as a version-1 file (ending after the measure-from field).
class CHillV1 : public H {
public:
    void Serialize(CArchive& ar) override
    {
        CEventWndBaseSettings::Serialize(ar);
        ar << std::int32_t(1);
        for (int k = 0; k < 10; ++k) ar << float(k + 1);
        ar << std::int32_t(1) << std::int32_t(0) << std::int32_t(1) << std::int32_t(1);
    }
};

// Rhythm-in-events settings written as a version-2 file (one spare i32 after the limits).
class CRhythmV2 : public CEventRhythmDetectSettings {
public:
    void Serialize(CArchive& ar) override
    {
        CEventWndBaseSettings::Serialize(ar);
        ar << std::int32_t(2) << std::int32_t(7) << 0.3f << 2.5f << std::int32_t(1) << std::int32_t(5) << 3.5f << 12.0f
           << 80.0f << std::int32_t(-99) << std::int32_t(1) << std::int32_t(1);
    }
};

}   // namespace

TEST(EventHillRhythm, SettingsFiles)
{
    CScriptedHost host;
    TempDir dir;
    CHillV1 v1;
    StoreSettingsFile(v1, dir.File("hill1.skmr-cfg"));
    H hill;
    hill.m_bPlusMedian = 0;
    hill.m_bRobust = 0;
    ASSERT_TRUE(LoadSettingsFile(hill, dir.File("hill1.skmr-cfg")));
    EXPECT_EQ(hill.m_fUpPct, 1.0f);
    EXPECT_EQ(hill.m_fAbsSDMult, 10.0f);
    EXPECT_EQ(hill.m_nMeasureFrom, H::kEdges);
    EXPECT_EQ(hill.m_bPlusMedian, 1);
    EXPECT_EQ(hill.m_bRobust, 1);

    CRhythmV2 v2;
    StoreSettingsFile(v2, dir.File("rhythm2.skmr-cfg"));
    CEventRhythmDetectSettings r;
    ASSERT_TRUE(LoadSettingsFile(r, dir.File("rhythm2.skmr-cfg")));
    EXPECT_EQ(r.m_nWindow, 7);
    EXPECT_EQ(r.m_fMaxCV, 0.3f);
    EXPECT_EQ(r.m_fAllowedGap, 2.5f);
    EXPECT_EQ(r.m_bResetStats, 1);
    EXPECT_EQ(r.m_nMinCycles, 5);
    EXPECT_EQ(r.m_fSDMult, 3.5f);
    EXPECT_EQ(r.m_fIntervalMin, 12.0f);
    EXPECT_EQ(r.m_fIntervalMax, 80.0f);
    EXPECT_EQ(r.m_bUseLimits, 1);
    EXPECT_EQ(r.m_bMergeGaps, 1);
    // Version 3 round trip (no spare word).
    StoreSettingsFile(r, dir.File("rhythm3.skmr-cfg"));
    CEventRhythmDetectSettings r3;
    ASSERT_TRUE(LoadSettingsFile(r3, dir.File("rhythm3.skmr-cfg")));
    EXPECT_EQ(r3.m_fIntervalMax, 80.0f);
    EXPECT_EQ(r3.m_bMergeGaps, 1);

    CEventOscSettings osc;
    osc.m_fWindow = 45.0f;
    osc.m_nReduce = 3;
    osc.m_fMinDur = 7.0f;
    StoreSettingsFile(osc, dir.File("osc.skmr-cfg"));
    CEventOscSettings osc2;
    ASSERT_TRUE(LoadSettingsFile(osc2, dir.File("osc.skmr-cfg")));
    EXPECT_EQ(osc2.m_fWindow, 45.0f);
    EXPECT_EQ(osc2.m_nReduce, 3);
    EXPECT_EQ(osc2.m_fMinDur, 7.0f);
    EXPECT_TRUE(host.messages.empty());
}

// The event-operation runner's rows run the three detections as their own routines do.
TEST(EventHillRhythm, RunnerRowsRunTheDetections)
{
    RegisterCoreClasses();
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    CArrayDoc doc({{5, 0, 2, 4, 6, 8, 10, 6, 2, 0, 3, 3}});
    H hill = HillSettings(50, 50, H::kCentre, 0);
    EXPECT_EQ(RunEventOperation(hill, {""}, &doc).changed, 1);
    EXPECT_EQ(TableOf(doc, 1), (CTable{{4, 8}}));

    for (int st : {0, 1, 2, 3, 4, 5, 6})
        doc.GetEventChan(3)->AddEvent(std::make_unique<CEventSK>(st, st + 1, 0.0f, 0, 0));
    CEventRhythmDetectSettings rhythm;
    rhythm.m_nAnalysisRgn = H::kWholeFile;
    rhythm.m_SourceChan = 3;
    rhythm.m_DestChan = 4;
    rhythm.m_nWindow = 3;
    EXPECT_EQ(RunEventOperation(rhythm, {""}, &doc).changed, 1);
    EXPECT_EQ(TableOf(doc, 4), (CTable{{0, 7}}));

    CEventOscSettings osc;
    osc.m_nAnalysisRgn = H::kWholeFile;
    osc.m_DestChan = 5;
    osc.m_fWindow = 5;   // too short: reported, nothing written
    EXPECT_EQ(RunEventOperation(osc, {""}, &doc).changed, 0);
    EXPECT_NE(numerics::ProcessErrorText().find("Rhythm in data: Not enough data"), std::string::npos);
    EXPECT_EQ(numerics::ProcessErrorText().find("not available"), std::string::npos);
    numerics::ProcessErrorText().clear();
}
