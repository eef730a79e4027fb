// Threshold detection and its statistics, activity-level detection and the outlier threshold, on small
// traces worked out by hand and on the shared WAV fixture against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EventTestDoc.h"
#include "events/detect/ActivityDetection.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/OutlierDetection.h"
#include "events/detect/ThresholdDetection.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using S = CEventThresholdSettings;

// Settings of a +ve detection into channel 2 of trace 0 with typed levels.
S Typed(float on, float off)
{
    S s;
    s.m_DestChan = 2;
    s.m_ParentTrace = 0;
    s.m_fOnPos = on;
    s.m_fOffPos = off;
    s.m_fOnNeg = -on;
    s.m_fOffNeg = -off;
    return s;
}

CTable Detect(const std::vector<float>& x, S s)
{
    CArrayDoc doc({x});
    EXPECT_TRUE(AnalyseThreshold(doc, s));
    return TableOf(doc, 2);
}

}   // namespace

TEST(EventThreshold, RuleCases)
{
    CScriptedHost host;
    struct Case {
        const char* what;
        std::vector<float> x;
        float on, off;
        int direction, applyLimit, limitMode;
        float limit;
        CTable expected;
    };
    const std::vector<float> peaks = {0, 4, 4.5f, 0, 0, 6, 2, 0};   // one event peaking at 4.5, one at 6
    const Case cases[] = {
        {"an event ends at the first sample no longer on; one open at the end ends there",
         {0, 2, 2, 0.7f, 0.4f, 3},
         1.0f,
         0.5f,
         S::kPositive,
         0,
         0,
         0.0f,
         {{1, 4}, {5, 6}}},
        {"a value equal to the onset level starts nothing", {0, 1, 1, 0}, 1.0f, 0.5f, S::kPositive, 0, 0, 0.0f, {}},
        {"+/-ve: a positive swing straight into a negative one is one event",
         {0, 2, -2, 0},
         1.0f,
         0.5f,
         S::kBoth,
         0,
         0,
         0.0f,
         {{1, 3}}},
        {"-ve only", {0, 2, -2, -0.6f, 0}, 1.0f, 0.5f, S::kNegative, 0, 0, 0.0f, {{2, 4}}},
        {"the ending sample is not an onset",
         {0, 3, 0.2f, 3, 0},
         1.0f,
         0.5f,
         S::kPositive,
         0,
         0,
         0.0f,
         {{1, 2}, {3, 4}}},
        {"MUST cross 5 drops the event peaking at 4.5",
         peaks,
         1.0f,
         0.5f,
         S::kPositive,
         1,
         S::kMustCross,
         5.0f,
         {{5, 7}}},
        {"must NOT cross 5 drops the event reaching 6",
         peaks,
         1.0f,
         0.5f,
         S::kPositive,
         1,
         S::kMustNotCross,
         5.0f,
         {{1, 3}}},
        {"a limit crossed on the onset sample counts",
         {0, 6, 0},
         1.0f,
         0.5f,
         S::kPositive,
         1,
         S::kMustCross,
         5.0f,
         {{1, 2}}},
    };
    for (const Case& c : cases) {
        S s = Typed(c.on, c.off);
        s.m_nDirection = c.direction;
        s.m_bApplyLimit = c.applyLimit;
        s.m_nLimitMode = c.limitMode;
        s.m_fLimitPos = c.limit;
        s.m_fLimitNeg = -c.limit;
        EXPECT_EQ(Detect(c.x, s), c.expected) << c.what;
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventThreshold, GapsMergedShortEventsDeletedOnlyClearKeepsOutside)
{
    CScriptedHost host;
    // 1 ms per sample: events [10, 20), [21, 30) and a 4-sample one at [40, 44).
    std::vector<float> x(60, 0.0f);
    for (auto [a, b] : {std::pair{10, 20}, std::pair{21, 30}, std::pair{40, 44}})
        for (int i = a; i < b; ++i) x[std::size_t(i)] = 2.0f;
    S s = Typed(1.0f, 0.5f);
    s.m_fMinOff = 2.0f;
    EXPECT_EQ(Detect(x, s), (CTable{{10, 30}, {40, 44}}));
    s.m_fMinOn = 5.0f;
    EXPECT_EQ(Detect(x, s), (CTable{{10, 30}}));

    // "Only clear" with the region [100, 200): an old event [50, 150) goes, [50, 250) stays.
    CArrayDoc doc({std::vector<float>(300, 0.0f)});
    PutEvents(doc, 2, {{50, 150}, {50, 250}});
    S clear = Typed(1.0f, 0.5f);
    clear.m_bOnlyClear = 1;
    clear.m_nAnalysisRgn = S::kUserTime;
    clear.m_dAnalStart = 100.0;
    clear.m_dAnalEnd = 200.0;
    ASSERT_TRUE(AnalyseThreshold(doc, clear));
    EXPECT_EQ(TableOf(doc, 2), (CTable{{50, 250}}));
    EXPECT_EQ(doc.GetEventChan(2)->GetType(), 4);
    EXPECT_TRUE(doc.IsModified());
}

TEST(EventThreshold, AllTracesOneChannelPerTraceAndRefusals)
{
    CScriptedHost host;
    CArrayDoc doc({{0, 2, 0, 0}, {0, 0, 2, 0}, {2, 0, 0, 2}});
    S s = Typed(1.0f, 0.5f);
    s.m_DestChan = 3;
    s.m_bAllTraces = 1;
    ASSERT_TRUE(AnalyseThreshold(doc, s));
    EXPECT_EQ(TableOf(doc, 3), (CTable{{1, 2}}));
    EXPECT_EQ(TableOf(doc, 4), (CTable{{2, 3}}));
    EXPECT_EQ(TableOf(doc, 5), (CTable{{0, 1}, {3, 4}}));
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(doc.GetEventChan(3 + t)->GetDescription(), StrFormat("threshold tr %d", t + 1));
        EXPECT_EQ(doc.GetEventChan(3 + t)->GetParentTrace(), t);
    }
    const std::string history = doc.GetHistoryText();
    EXPECT_NE(history.find("Analysed all traces, events start at channel: d (4)\r\n"), std::string::npos);
    EXPECT_EQ(history.find("Analysed all traces"), history.rfind("Analysed all traces"));   // written once

    // A locked channel among those written: one message, nothing changed.
    doc.GetEventChan(5)->SetLocked(true);
    PutEvents(doc, 4, {{0, 1}});
    EXPECT_FALSE(AnalyseThreshold(doc, s));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), kLockedChannelText);
    EXPECT_EQ(TableOf(doc, 4), (CTable{{0, 1}, {2, 3}}));
    // Channels that would run past the last one: refused with one message.
    s.m_DestChan = 997;
    EXPECT_FALSE(AnalyseThreshold(doc, s));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.LastMessage(), StrFormat(kThresholdChannelsPastEndText, 3, "998", 999));
    EXPECT_EQ(doc.GetNumEvents(997), 0);
}

TEST(EventThreshold, PercentileRanksLeastActiveWindowAndCap)
{
    CScriptedHost host;
    // 1,000 samples 0..999 in shuffled order: percentile 5 gives k = 50, the 50th smallest (49) and
    // the 50th largest (950); percentile 0.01 over the first 100 gives k = 1, the extremes.
    std::vector<float> x(1000);
    for (int i = 0; i < 1000; ++i) x[std::size_t(i)] = float(i);
    std::shuffle(x.begin(), x.end(), std::mt19937(7));
    CArrayDoc doc({x});
    S s;
    s.m_ParentTrace = 0;
    s.m_nThreshSource = S::kPercentile;
    s.m_nStatsSource = S::kStatsWholeFile;
    FindStatsRegion(doc, s, 0);
    CalcThresholds(doc, s, 0);
    EXPECT_EQ(s.m_fOnNeg, 49.0f);
    EXPECT_EQ(s.m_fOnPos, 950.0f);
    EXPECT_EQ(s.m_fOffPos, 950.0f);   // "Off = On"
    s.m_nStatsSource = S::kStatsUserTime;
    s.m_dStatsStart = 0.0;
    s.m_dStatsEnd = 100.0;
    s.m_fPctOn = 0.01f;
    FindStatsRegion(doc, s, 0);
    CalcThresholds(doc, s, 0);
    const auto [lo, hi] = std::minmax_element(x.begin(), x.begin() + 100);
    EXPECT_EQ(s.m_fOnNeg, *lo);
    EXPECT_EQ(s.m_fOnPos, *hi);

    // Least active 10-sample window of noise with a quiet stretch at 300; a second, equally quiet
    // stretch at 600 loses to the earlier one.
    std::vector<float> noise(1000);
    std::mt19937 gen(3);
    std::normal_distribution<float> n01;
    for (float& v : noise) v = n01(gen);
    for (int i = 0; i < 10; ++i) noise[std::size_t(300 + i)] = noise[std::size_t(600 + i)] = 0.25f;
    CArrayDoc quiet({noise});
    quiet.SetDisplayStartTime(0.0);
    quiet.SetDisplayEndTime(1000.0);
    S q;
    q.m_nThreshSource = S::kMeanSD;
    q.m_nStatsSource = S::kStatsLeastActive;
    FindStatsRegion(quiet, q, 0);
    EXPECT_EQ(q.m_nStatsFirst, 300);
    EXPECT_EQ(q.m_nStatsCount, 10);
    EXPECT_EQ(q.m_fLeastActiveStart, 300.0f);
    CalcThresholds(quiet, q, 0);
    EXPECT_DOUBLE_EQ(q.m_dMean, 0.25);
    EXPECT_DOUBLE_EQ(q.m_dSD, 0.0);
    EXPECT_EQ(q.m_fOnPos, 0.25f);

    // More than 2,000,000 samples: the stretch keeps its first sample and 2,000,000 of them (no view
    // is active, so nothing is said).
    q.m_nStatsFirst = 5;
    q.m_nStatsCount = 3000000;
    CalcThresholds(quiet, q, 0);
    EXPECT_EQ(q.m_nStatsFirst, 5);
    EXPECT_EQ(q.m_nStatsCount, kThresholdStatsMaxSamples);
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventThreshold, TaggedEventFallbacks)
{
    CScriptedHost host;
    CArrayDoc doc({std::vector<float>(100, 1.0f)});
    S s;
    s.m_nThreshSource = S::kMeanSD;
    s.m_nStatsSource = S::kStatsTagged;
    s.m_nTagChan = 1;
    // No channel holds events: user time, and the source becomes user time.
    FindStatsRegion(doc, s, 0);
    EXPECT_EQ(host.LastMessage(),
              "test.skmr-dat\r\n\tThreshold: Attempted to calculate statistics from an event channel "
              "with no events. 'User time' used instead.\r\n");
    EXPECT_EQ(s.m_nStatsSource, S::kStatsUserTime);
    EXPECT_EQ(s.m_nStatsCount, 10);
    // Events in channel e but not in b; none labelled "Min": e's first event, two notices.
    PutEvents(doc, 4, {{20, 35}, {50, 60}});
    s.m_nStatsSource = S::kStatsTagged;
    FindStatsRegion(doc, s, 0);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[1].text, "There are no events in channel b, using channel e instead.\r\n");
    EXPECT_EQ(host.messages[2].text,
              "test.skmr-dat\r\n\tThreshold: Can't find event with tag 'Min'. Used first event instead.\r\n");
    EXPECT_EQ(s.m_nTagChan, 4);
    EXPECT_EQ(std::pair(s.m_nStatsFirst, s.m_nStatsCount), std::pair(20, 15));
    // In batch mode the notices go to the process-error text.
    numerics::ProcessErrorText().clear();
    doc.GetEventChan(4)->SetEventLabelAndTag(1, "Min", 0);
    s.SetBatchMode(1);
    s.m_strTag = "Max";
    FindStatsRegion(doc, s, 0);
    EXPECT_EQ(numerics::ProcessErrorText(),
              "test.skmr-dat\r\n\tThreshold: Can't find event with tag 'Max'. Used first event instead.\r\n");
    s.m_strTag = "Min";
    FindStatsRegion(doc, s, 0);
    EXPECT_EQ(std::pair(s.m_nStatsFirst, s.m_nStatsCount), std::pair(50, 10));
    EXPECT_EQ(host.messages.size(), 3u);
}

TEST(EventThreshold, SettingsFileVersionsAndHistory)
{
    CScriptedHost host;
    TempDir dir;
    S stored;
    stored.m_fOnPos = 1.5f;
    stored.m_fLimitNeg = -7.0f;
    stored.m_nThreshSource = S::kMedianRobustSD;
    stored.m_nStatsSource = S::kStatsTagged;
    stored.m_nTagChan = 6;
    stored.m_strTag = "Quiet";
    stored.m_nDirection = S::kBoth;
    stored.m_fWindowDur = 25.0f;
    stored.m_bOnlyClear = 1;
    stored.m_bAllTraces = 1;
    StoreSettingsFile(stored, dir.File("t.skmr-cfg"));
    S loaded;
    ASSERT_TRUE(LoadSettingsFile(loaded, dir.File("t.skmr-cfg")));
    EXPECT_EQ(loaded.m_fOnPos, 1.5f);
    EXPECT_EQ(loaded.m_fLimitNeg, -7.0f);
    EXPECT_EQ(loaded.m_nThreshSource, S::kMedianRobustSD);
    EXPECT_EQ(loaded.m_nTagChan, 6);
    EXPECT_EQ(loaded.m_strTag, "Quiet");
    EXPECT_EQ(loaded.m_nDirection, S::kBoth);
    EXPECT_EQ(loaded.m_fWindowDur, 25.0f);
    EXPECT_EQ(loaded.m_bOnlyClear, 1);
    EXPECT_EQ(loaded.m_bAllTraces, 0);   // not stored

    // The history of a one-trace run from typed levels.
    CArrayDoc doc({{0, 2, 0}});
    S s = Typed(1.0f, 0.5f);
    s.m_fMinOff = 2.0f;
    ASSERT_TRUE(AnalyseThreshold(doc, s));
    const std::string h = doc.GetHistoryText();
    for (const char* line :
         {"Analysis region: whole file\r\nAnalysed trace: 1\r\nDestination event channel: c (3)\r\nThreshold source: "
          "direct value\r\nThreshold parameters\r\n\tOn +ve 1.000000, Off +ve 0.500000\r\nLimit logic not used\r\n"
          "Onset direction: +ve\r\nTime filter:\r\n\tminimum off time: 2.000000\r\n\tminimum on time: 0.000000\r\n"
          "\tmaximum on time: 100000.000000\r\n\r\n"})
        EXPECT_NE(h.find(line), std::string::npos) << h;
}

// The WAV fixture (471,308 samples at 0.1 ms, raw integer values). Reference: numpy 1.24 on the
// samples of Python's wave module as float32 (/tmp script, run once): mean and std(ddof=1) in
// float64; median and median(|x - median|) / 0.6745; sorted values at k - 1 and n - k with
// k = max(1, round(0.05 n)) = 23565.
TEST(EventThreshold, WavFixtureAgainstNumpy)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc =
        OpenDataDocumentQuietly(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumSamples(0), 471308);
    S s;
    s.m_ParentTrace = 0;
    s.m_nStatsSource = S::kStatsWholeFile;
    const struct {
        int source;
        double centre, spread;
        float lo, hi;
    } stats[] = {{S::kMeanSD, 0.11285825829393942, 629.4764271959633, 0, 0},
                 {S::kMedianRobustSD, -11.0, 450.7042253521127, 0, 0},
                 {S::kPercentile, 0, 0, -991.0f, 955.0f}};
    for (const auto& r : stats) {
        s.m_nThreshSource = r.source;
        FindStatsRegion(*doc, s, 0);
        CalcThresholds(*doc, s, 0);
        if (r.source == S::kMeanSD) {
            EXPECT_NEAR(s.m_dMean, r.centre, 1e-9);
            EXPECT_NEAR(s.m_dSD, r.spread, 1e-9);
        } else if (r.source == S::kMedianRobustSD) {
            EXPECT_EQ(s.m_dMedian, r.centre);
            EXPECT_NEAR(s.m_dRobustSD, r.spread, 1e-9);
        } else {
            EXPECT_EQ(s.m_fOnNeg, r.lo);
            EXPECT_EQ(s.m_fOnPos, r.hi);
        }
    }

    // Detection: +/-ve, onset +/-2000, offset +/-800, MUST cross +/-3000, minimum gap 5 ms (50
    // samples), minimum duration 0.5 ms (5 samples). Reference: the same numpy script, the rule scanned
    // sample by sample, gaps below 50 samples merged, events shorter than 5 samples dropped.
    const CTable expected = {
        {94939, 94946},   {113507, 113513}, {113674, 113679}, {114512, 114524}, {134336, 134344}, {135256, 135264},
        {212548, 212555}, {234222, 234239}, {243671, 243681}, {246678, 246687}, {259729, 259737}, {268935, 268943},
        {326156, 326166}, {329428, 329434}, {329596, 329605}, {329842, 329856}, {332184, 332189}, {332942, 332960},
        {335529, 335535}, {337638, 337643}, {346241, 346249}, {347245, 347255}, {349676, 349723}, {351596, 351608},
        {353692, 353701}, {354943, 354965}, {355865, 355872}, {356279, 356286}, {356536, 356541}, {357036, 357043},
        {369668, 369678}, {370171, 370185}, {370927, 370935}, {371459, 371513}, {371764, 371814}, {372815, 372851},
        {374186, 374198}, {374688, 374693}, {377119, 377135}, {377696, 377706}, {378792, 378797}, {380700, 380707},
        {394935, 394949}, {395437, 395446}, {395600, 395609}, {396274, 396310}, {399955, 399960}};
    S d = Typed(2000.0f, 800.0f);
    d.m_nDirection = S::kBoth;
    d.m_bApplyLimit = 1;
    d.m_nLimitMode = S::kMustCross;
    d.m_fLimitPos = 3000.0f;
    d.m_fLimitNeg = -3000.0f;
    d.m_fMinOff = 5.0f;
    d.m_fMinOn = 0.5f;
    ASSERT_TRUE(AnalyseThreshold(*doc, d));
    EXPECT_EQ(TableOf(*doc, 2), expected);
}

// Spikes of three samples planted at the edges of the 32-sample stretches the quiet scan passes at
// once, of the 32,768-sample cache blocks and of the 131,072-sample runs read from a file of traces
// stored apart, on a wave below the levels (even traces +ve, odd -ve):
// each is one event of its three samples (the last one open at the end), found alike in memory and
// in a native file, trace by trace and all traces at once.
TEST(EventThreshold, PlantedSpikesAtScanAndBlockEdges)
{
    CScriptedHost host;
    TempDir dir;
    const int n = 140000;
    const std::vector<int> at = {0, 30, 64, 95, 1000, 32766, 32772, 65535, 131070, 139997};
    std::vector<std::vector<float>> traces(3, std::vector<float>(std::size_t(n)));
    CTable expected;
    for (int p : at) expected.emplace_back(p, p + 3);
    for (int t = 0; t < 3; ++t) {
        std::vector<float>& x = traces[std::size_t(t)];
        for (int i = 0; i < n; ++i) x[std::size_t(i)] = 0.4f * float(std::sin(i * 0.37 + t));
        for (int p : at)
            for (int k = 0; k < 3; ++k) x[std::size_t(p + k)] = t % 2 ? -2.0f : 2.0f;
    }
    CArrayDoc memory(traces);
    const std::string path = dir.File("planted.skmr-dat");
    {
        CAtomicFile file(path);
        CArchive ar(file, CArchive::store);
        memory.WriteFloatHeader(ar);
        memory.WriteAllTraceSamples(ar);
        memory.WriteFloatTailAll(ar);
        ar.Close();
        file.Commit();
    }
    std::unique_ptr<CDataDoc> stored = OpenDataDocumentQuietly(path);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->StoresTracesApart());
    for (CDataDoc* doc : {static_cast<CDataDoc*>(&memory), stored.get()}) {
        S s = Typed(1.0f, 1.0f);
        s.m_nDirection = S::kBoth;
        s.m_DestChan = 0;
        s.m_bAllTraces = 1;
        ASSERT_TRUE(AnalyseThreshold(*doc, s));
        s.m_bAllTraces = 0;
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(TableOf(*doc, t), expected) << "all traces, trace " << t;
            s.m_ParentTrace = t;
            s.m_DestChan = 3 + t;
            ASSERT_TRUE(AnalyseThreshold(*doc, s));
            EXPECT_EQ(TableOf(*doc, 3 + t), expected) << "trace " << t;
        }
    }
}

TEST(EventActivity, WindowsFoundAndFailuresLeaveTheChannel)
{
    CScriptedHost host;
    // Noise with a quiet stretch [400, 420) and a loud one [700, 720) at 1 ms per sample.
    std::vector<float> x(1000);
    std::mt19937 gen(5);
    std::normal_distribution<float> n01;
    for (float& v : x) v = n01(gen);
    for (int i = 0; i < 20; ++i) {
        x[std::size_t(400 + i)] = 0.0f;
        x[std::size_t(700 + i)] = (i % 2 ? 20.0f : -20.0f);
    }
    CArrayDoc doc({x, std::vector<float>(1000, 3.0f)});
    CEventActivitySettings s;
    s.m_DestChan = 1;
    s.m_ParentTrace = 0;
    s.m_fActivityWindow = 20.0f;
    ASSERT_TRUE(AnalyseActivity(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{400, 420}, {700, 720}}));
    EXPECT_EQ(doc.GetEventChan(1)->GetEvent(0)->Label(), "Min");
    EXPECT_EQ(doc.GetEventChan(1)->GetEvent(1)->Label(), "Max");
    EXPECT_EQ(doc.GetEventChan(1)->GetEvent(0)->GetTag(), 1);
    EXPECT_EQ(doc.GetEventChan(1)->GetType(), 13);
    EXPECT_NE(doc.GetHistoryText().find("Activity type: High + Low\r\nTime window = 20.000000\r\n"), std::string::npos);

    // A constant trace: both at the region's start, "Max" first; a region shorter than the window
    // gives the same.
    s.m_ParentTrace = 1;
    s.m_nAnalysisRgn = CEventWndBaseSettings::kUserTime;
    s.m_dAnalStart = 100.0;
    s.m_dAnalEnd = 500.0;
    ASSERT_TRUE(AnalyseActivity(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{100, 120}, {100, 120}}));
    EXPECT_EQ(doc.GetEventChan(1)->GetEvent(0)->Label(), "Max");
    s.m_dAnalEnd = 110.0;
    s.m_nActivityType = CEventActivitySettings::kLow;
    ASSERT_TRUE(AnalyseActivity(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{100, 120}}));

    // A window of 4 samples: the process-error line, and the channel keeps its events.
    numerics::ProcessErrorText().clear();
    s.m_fActivityWindow = 4.0f;
    EXPECT_FALSE(AnalyseActivity(doc, s));
    EXPECT_EQ(numerics::ProcessErrorText(),
              "test.skmr-dat\r\n\tActivity level: Time window contains fewer than 5 samples. Abandoned analysis.\r\n");
    EXPECT_EQ(TableOf(doc, 1), (CTable{{100, 120}}));
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventOutlier, ThresholdByMethodAndSampleCap)
{
    CScriptedHost host;
    // 100 samples 100, 99 .. 1 at 1 ms: the 5th percentile of the first 10 is the smallest (k = 1),
    // of all 100 the fifth smallest (k = 5); s.d. (n - 1) of 1..100 = 29.011492.
    std::vector<float> x(100);
    for (int i = 0; i < 100; ++i) x[std::size_t(i)] = float(100 - i);
    CArrayDoc doc({x});
    CEventOutlierSettings s;
    s.m_ParentTrace = 0;
    const struct {
        int method;
        double end;
        float thresh;
    } cases[] = {{CEventOutlierSettings::kPercentile, 10.0, 91.0f},
                 {CEventOutlierSettings::kPercentile, 100.0, 5.0f},
                 {CEventOutlierSettings::kSD, 100.0, 6.0f * 29.011492f},
                 {CEventOutlierSettings::kRobustSD, 100.0, 6.0f * 25.0f / 0.6745f}};
    for (const auto& c : cases) {
        s.m_nOutlierMethod = c.method;
        ASSERT_TRUE(ComputeOutlierThreshold(doc, s, 0.0, c.end));
        EXPECT_NEAR(s.m_fOutlierThresh, c.thresh, 1e-3) << c.method << " " << c.end;
    }
    EXPECT_TRUE(host.messages.empty());

    // 1,000,000 samples are taken without a word; 1,000,001 are cut to 1,000,000 with the message.
    CArrayDoc big({std::vector<float>(1000001, 1.0f)});
    s.m_nOutlierMethod = CEventOutlierSettings::kSD;
    ASSERT_TRUE(ComputeOutlierThreshold(big, s, 0.0, 1000000.0));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(ComputeOutlierThreshold(big, s, 0.0, 1000001.0));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(),
              "You are attempting to collect stats from > 1000001 samples. Truncating to 1000000 samples.");
}
