// Burst finding: planted bursts in a Poisson train found by Poisson surprise and rank surprise
// (reference: a Python implementation of the published methods with scipy 1.10 poisson.sf, norm.cdf
// and rankdata, the exact rank-sum distribution by convolution), the manual limits, the filters
// and the threshold runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <boost/math/distributions/poisson.hpp>

#include "EventTestDoc.h"
#include "events/edit/EventBurstDetectSettings.h"
#include "events/edit/EventBursts.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

namespace {

// numpy default_rng(29): exponential intervals of mean 200 ms over 12 s at 1 ms, plus bursts of six
// events 5 ms apart at 2000, 6000 and 9500 ms; each event 2 samples long.
const int kTrain[] = {
    39,    60,    468,   507,   538,   541,   799,   971,   988,   1090,  1445,  1716,  1750,  1806,  2000,  2005,
    2010,  2015,  2020,  2025,  2036,  2101,  2112,  2646,  2845,  3045,  3397,  3501,  3795,  4115,  4217,  4284,
    4382,  4494,  4553,  4874,  5006,  5019,  5264,  5367,  5468,  5487,  5498,  5701,  5843,  6000,  6005,  6010,
    6015,  6020,  6025,  6058,  6349,  6725,  6773,  6930,  6982,  7126,  7147,  7162,  7182,  7206,  7309,  7379,
    8493,  8886,  8903,  9093,  9191,  9288,  9336,  9487,  9500,  9505,  9510,  9515,  9520,  9525,  9599,  9704,
    10033, 10051, 10077, 10190, 10257, 10345, 10384, 10402, 10654, 10773, 11063, 11400, 11444, 11738};

std::unique_ptr<CArrayDoc> TrainDoc()
{
    auto doc = CArrayDoc::Blank(12500, 1.0);
    for (int p : kTrain) PutEvents(*doc, 0, {{p, p + 2}});
    return doc;
}

struct cBurst {
    int start, end;
    float value;
};

void ExpectBursts(const CDataDoc& doc, int chan, const std::vector<cBurst>& want)
{
    ASSERT_EQ(doc.GetNumEvents(chan), int(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        const CEventSK& e = *doc.GetEventChan(chan)->GetEvent(int(i));
        EXPECT_EQ(e.GetStart(), want[i].start) << i;
        EXPECT_EQ(e.GetEnd(), want[i].end) << i;
        EXPECT_NEAR(e.GetValue(), want[i].value, 1e-4f) << i;
    }
}

CEventBurstDetectSettings BurstSettings(int method, float S, float maxInBurst)
{
    CEventBurstDetectSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 3;
    s.m_Method = method;
    s.m_Surprise = S;
    s.m_MaxInBurst = maxInBurst;
    s.m_Filter = 0;
    return s;
}

}  // namespace

TEST(EventBursts, PoissonSurpriseFindsThePlantedBursts)
{
    auto doc = TrainDoc();
    doc->GetEventChan(0)->SetParentTrace(0);
    auto s = BurstSettings(CEventBurstDetectSettings::kPoisson, 3.0f, 20.0f);
    ASSERT_TRUE(BurstDetectEvents(*doc, s));
    // Python reference: S = 3 (Pmax = 0.001), runs of intervals < 20 ms, at least 3 events.
    ExpectBursts(*doc, 3, {{2000, 2038, 6.223766f}, {6000, 6027, 5.659563f}, {9487, 9527, 6.088766f}});
    const CEventChan& d = *doc->GetEventChan(3);
    EXPECT_EQ(d.GetType(), kDetectPoissonSurprise);
    EXPECT_DOUBLE_EQ(d.GetDetection().m_SurpriseThreshold, 3.0);
    EXPECT_EQ(d.GetParentTrace(), 0);
    EXPECT_NE(doc->GetHistoryText().find("Burst detect"), std::string::npos);
    // Every burst's value is above S.
    for (int i = 0; i < d.GetNumEvents(); ++i) EXPECT_GT(d.GetEvent(i)->GetValue(), 3.0f);
}

TEST(EventBursts, PoissonSurpriseCandidateSelection)
{
    // A run of 3 intervals at rate 1/100 per sample: sub-runs with P <= 0.01.
    auto doc = CArrayDoc::Blank(5000, 1.0);
    PutEvents(*doc, 0, {{0, 1}, {1000, 1001}, {1002, 1003}, {1004, 1005}, {1006, 1007}, {3000, 3001}});
    std::vector<int> run = {2, 2, 2};
    // With at least 3 events the best candidate (all four events) is a burst; with 5 nothing is.
    SelectPoissonSurpriseBursts(*doc, 0, 3, 1, run, 0.01, 0.01, 3);
    ASSERT_EQ(doc->GetNumEvents(3), 1);
    EXPECT_EQ(doc->GetEventStart(3, 0), 1000);
    EXPECT_EQ(doc->GetEventEnd(3, 0), 1007);
    // P(N >= 3 | mu = 0.06) from scipy.stats.poisson.sf(2, 0.06) 1.10 = 3.441824024472016e-05.
    EXPECT_NEAR(doc->GetEvent(3, 0)->GetValue(), -std::log10(3.441824024472016e-05), 1e-5);
    doc->GetEventChan(3)->DeleteAllEvents();
    SelectPoissonSurpriseBursts(*doc, 0, 3, 1, run, 0.01, 0.01, 5);
    EXPECT_EQ(doc->GetNumEvents(3), 0);
    // A block of four events is never searched.
    auto four = CArrayDoc::Blank(100, 1.0);
    PutEvents(*four, 0, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
    FindBurstsPoissonSurprise(*four, CEventBlock::WholeFile(*four, 0), 3, 0.0f, 50.0f, 2);
    EXPECT_EQ(four->GetNumEvents(3), 0);
}

TEST(EventBursts, RankSurpriseFindsThePlantedBursts)
{
    auto doc = TrainDoc();
    auto s = BurstSettings(CEventBurstDetectSettings::kRank, 3.0f, 20.0f);
    ASSERT_TRUE(BurstDetectEvents(*doc, s));
    ExpectBursts(*doc, 3, {{2000, 2038, 3.978737f}, {6000, 6027, 3.755429f}, {9487, 9527, 3.893924f}});
    EXPECT_EQ(doc->GetEventChan(3)->GetType(), kDetectRankSurprise);
}

TEST(EventBursts, RankSumProbabilitySwitchesToNormalAt30)
{
    // Exact values: convolution of q uniform 1..N distributions; q >= 30: scipy.stats.norm.cdf.
    struct cRow {
        int u, q, N;
        double p;
    };
    const cRow rows[] = {{40, 2, 100, 0.078},
                         {300, 5, 100, 0.765746256},
                         {1500, 29, 200, 1.2431766152380933e-06},
                         {2500, 29, 200, 0.09196999519004372},
                         {1500, 30, 200, 8.301307119257852e-07},   // exact would be 3.2333e-07
                         {2500, 30, 200, 0.05169956621648446}};
    for (const cRow& r : rows) EXPECT_NEAR(RankSumProbability(r.u, r.q, r.N) / r.p, 1.0, 1e-6) << r.q << " " << r.u;
}

TEST(EventBursts, ManualLimitsAndFilters)
{
    // Events at 0, 5, 12, 40 ms (1 ms long): max in-burst 10, continuing 20: one burst 0 - 13.
    auto doc = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*doc, 0, {{0, 1}, {5, 6}, {12, 13}, {40, 41}});
    auto s = BurstSettings(CEventBurstDetectSettings::kManual, 2.0f, 10.0f);
    s.m_MaxContinuing = 20.0f;
    ASSERT_TRUE(BurstDetectEvents(*doc, s));
    ExpectBursts(*doc, 3, {{0, 13, 0.0f}});
    EXPECT_EQ(doc->GetEventChan(3)->GetType(), kDetectManualBurst);
    // Too few events in the region: reported, false.
    numerics::ProcessErrorText().clear();
    s.m_MinEventCount = 5;
    EXPECT_FALSE(BurstDetectEvents(*doc, s));
    EXPECT_NE(numerics::ProcessErrorText().find(kBurstInsufficientEventsText), std::string::npos);
    // Two bursts 2 ms apart merge with a minimum inter-burst interval of 5 ms; the count filter drops
    // a burst with fewer than 3 whole events.
    auto two = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*two, 0, {{0, 1}, {3, 4}, {6, 7}, {8, 9}, {40, 41}, {50, 51}, {100, 101}, {103, 104}});
    auto m = BurstSettings(CEventBurstDetectSettings::kManual, 2.0f, 4.0f);
    m.m_MaxContinuing = 4.0f;
    m.m_MinEventCount = 3;
    m.m_MinInterBurst = 5.0f;
    ASSERT_TRUE(BurstDetectEvents(*two, m));
    ExpectBursts(*two, 3, {{0, 9, 0.0f}});
    // No events in the region: reported.
    auto none = CArrayDoc::Blank(100, 1.0);
    numerics::ProcessErrorText().clear();
    EXPECT_FALSE(BurstDetectEvents(*none, m));
    EXPECT_NE(numerics::ProcessErrorText().find("No events in source channel."), std::string::npos);
}

// The bursts cannot be written into the channel whose events they are found from: refused with the
// message, the source's events untouched, for every method.
TEST(EventBursts, DestinationEqualToTheSourceIsRefused)
{
    for (int method : {CEventBurstDetectSettings::kPoisson, CEventBurstDetectSettings::kRank,
                       CEventBurstDetectSettings::kManual}) {
        auto doc = CArrayDoc::Blank(1000, 1.0);
        PutEvents(*doc, 0, {{0, 1}, {5, 6}, {12, 13}, {40, 41}, {45, 46}, {50, 51}});
        auto s = BurstSettings(method, 2.0f, 10.0f);
        s.m_DestChan = 0;
        CScriptedHost host;
        EXPECT_FALSE(BurstDetectEvents(*doc, s)) << method;
        EXPECT_EQ(host.LastMessage(), kSameSourceDestText) << method;
        EXPECT_EQ(doc->GetNumEvents(0), 6) << method;
    }
}

TEST(EventBursts, LongBlockShowsProgressAndCancelEndsTheBlock)
{
    // 3,000 events 10 samples apart, with five 1-sample intervals in every hundred: 30 bursts. The
    // block opens "Finding bursts"; Cancel at the first poll keeps the first run's burst only.
    auto doc = CArrayDoc::Blank(40000, 1.0);
    int p = 0;
    for (int i = 0; i < 3000; ++i) {
        PutEvents(*doc, 0, {{p, p + 1}});
        p += i % 100 >= 95 ? 1 : 10;
    }
    {
        CScriptedHost host;
        FindBurstsRankSurprise(*doc, CEventBlock::WholeFile(*doc, 0), 3, 2.0f, 5);
        EXPECT_EQ(doc->GetNumEvents(3), 30);
        ASSERT_FALSE(host.progressTexts.empty());
        EXPECT_EQ(host.progressTexts.front(), "Finding bursts");
    }
    CScriptedHost host;
    host.cancelAfterPolls = 1;
    FindBurstsRankSurprise(*doc, CEventBlock::WholeFile(*doc, 0), 3, 2.0f, 5);
    EXPECT_EQ(doc->GetNumEvents(3), 1);
}

// A block that is one long run of short intervals (every pair of its events a candidate sub-run):
// Cancel reaches into the search of the run, which ends with no burst written.
TEST(EventBursts, CancelStopsThePoissonSearchOfALongRun)
{
    auto doc = CArrayDoc::Blank(60000, 1.0);
    CTable events;
    for (int i = 0; i < 5000; ++i) events.push_back({i * 10 + (i % 7), i * 10 + (i % 7) + 1});
    PutEvents(*doc, 0, events);
    CScriptedHost host;
    host.cancelAfterPolls = 2;   // the first poll is the walk's, the second inside the run's search
    FindBurstsPoissonSurprise(*doc, CEventBlock::WholeFile(*doc, 0), 3, 2.0f, 20.0f, 3);
    EXPECT_GE(host.progressTexts.size(), 1u);
    EXPECT_EQ(doc->GetNumEvents(3), 0);
}

// Every sub-run of a run of intervals scored and chosen greedily (the least P first, the first of
// equals in the order of start then length), each choice dropping the candidates that meet it: the
// search as first written, kept here to check the fast one against.
std::vector<cBurst> BruteForcePoissonBursts(const CDataDoc& doc, int first, const std::vector<int>& intervals,
                                            double rate, double pMax, int minEvents)
{
    struct cCand {
        double p;
        int a, count;
        long long span;
    };
    std::vector<cCand> cands;
    const int k = int(intervals.size());
    for (int a = 0; a < k; ++a) {
        long long T = 0;
        for (int j = 1; j <= k - a; ++j) {
            T += intervals[std::size_t(a + j - 1)];
            double p = DBL_MIN;
            if (rate * double(T) > 0.0)
                p = boost::math::cdf(boost::math::complement(
                    boost::math::poisson_distribution<double>(rate * double(T)), double(j - 1)));
            p = std::max(p, DBL_MIN);
            if (p <= pMax && j + 1 >= minEvents) cands.push_back({p, a, j + 1, T});
        }
    }
    std::vector<cBurst> bursts;
    while (!cands.empty()) {
        std::size_t best = 0;
        for (std::size_t c = 1; c < cands.size(); ++c)
            if (cands[c].p < cands[best].p) best = c;
        const cCand chosen = cands[best];
        const int bStart = doc.GetEventStart(0, first + chosen.a);
        const int bEnd = doc.GetEventEnd(0, first + chosen.a + chosen.count - 1);
        bursts.push_back({bStart, bEnd, float(-std::log10(chosen.p))});
        std::erase_if(cands, [&](const cCand& c) {
            const long long cs = doc.GetEventStart(0, first + c.a);
            return cs + c.span + 1 >= bStart && cs <= bEnd;
        });
    }
    std::sort(bursts.begin(), bursts.end(), [](const cBurst& x, const cBurst& y) { return x.start < y.start; });
    return bursts;
}

// A long run with planted bursts of several densities and sizes, events at one sample and next to each
// other included: the search finds exactly what scoring every sub-run finds, at several thresholds.
TEST(EventBursts, PoissonSurpriseSearchMatchesEverySubRunScored)
{
    std::vector<int> starts{100};
    unsigned state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 1000u);
    };
    for (int i = 0; i < 240; ++i) {
        int gap = 2 + next() % 19;                // background: 2 to 20 samples
        if (i % 60 >= 50) gap = 1 + next() % 3;   // a burst of ten closer events
        if (i % 97 == 5) gap = 0;                 // two events at one sample
        if (i == 200) gap = 1;
        starts.push_back(starts.back() + gap);
    }
    auto doc = CArrayDoc::Blank(starts.back() + 10, 1.0);
    CTable events;
    for (int p : starts) events.push_back({p, p + 1});
    PutEvents(*doc, 0, events);
    std::vector<int> run;
    for (std::size_t i = 1; i < starts.size(); ++i) run.push_back(starts[i] - starts[i - 1]);
    const double rate = 1.0 / 11.0;
    std::size_t found = 0;
    for (const auto& [pMax, minEvents] :
         std::vector<std::pair<double, int>>{{1e-2, 3}, {1e-3, 3}, {1e-5, 6}, {0.5, 2}}) {
        doc->GetEventChan(3)->DeleteAllEvents();
        ASSERT_TRUE(SelectPoissonSurpriseBursts(*doc, 0, 3, 0, run, rate, pMax, minEvents));
        const std::vector<cBurst> want = BruteForcePoissonBursts(*doc, 0, run, rate, pMax, minEvents);
        found += want.size();
        ASSERT_EQ(doc->GetNumEvents(3), int(want.size())) << pMax;
        for (std::size_t i = 0; i < want.size(); ++i) {
            const CEventSK& e = *doc->GetEventChan(3)->GetEvent(int(i));
            EXPECT_EQ(e.GetStart(), want[i].start) << pMax << " " << i;
            EXPECT_EQ(e.GetEnd(), want[i].end) << pMax << " " << i;
            EXPECT_EQ(e.GetValue(), want[i].value) << pMax << " " << i;
        }
    }
    EXPECT_GT(found, 8u);
}

TEST(EventBursts, ThresholdRuns)
{
    // Level 1: a sample exactly at the level closes a run; a run open at the end ends there.
    CArrayDoc doc({{0, 2, 3, 1, 0, 5, 1.5f, 2}}, 1.0);
    FindThresholdEvents(doc, 0, 4, 1.0f);
    EXPECT_EQ(TableOf(doc, 4), (CTable{{1, 3}, {5, 8}}));
    EXPECT_EQ(doc.GetEvent(4, 0)->GetValue(), -1.0f);
    EXPECT_EQ(doc.GetEventChan(4)->GetType(), kDetectThreshold);
    EXPECT_EQ(doc.GetEventChan(4)->GetParentTrace(), 0);
}

// The settings record after the region block: version 4, then the maximum interval in fields 4 and
// 6 (the later copy is the one read back), and the histogram's bins, log and autoscale flags.
TEST(EventBursts, SettingsRecordAndLogHeader)
{
    CEventBurstDetectSettings s;
    s.m_MaxInBurst = 250.0f;
    s.m_MaxContinuing = 300.0f;
    s.m_NumBins = 33;
    s.m_AutoScaleX = 0;
    s.m_SourceChan = 0;
    s.m_DestChan = 2;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    struct CBurstHead : CEventAnalRgnSettings {
        std::string GetRuntimeClassName() const override { return "CEventBurstDetect"; }
    } head;
    {
        CArchive ar(file, CArchive::load);
        head.Serialize(ar);
        EXPECT_EQ(ar.Get<std::int32_t>(), 4);
        EXPECT_EQ(ar.Get<float>(), 2.0f);
        EXPECT_EQ(ar.Get<std::int32_t>(), 0);
        EXPECT_EQ(ar.Get<float>(), 250.0f);
        EXPECT_EQ(ar.Get<float>(), 90.0f);
        EXPECT_EQ(ar.Get<float>(), 250.0f);
        EXPECT_EQ(ar.Get<float>(), 300.0f);
    }
    file.SeekToBegin();
    CEventBurstDetectSettings t;
    {
        CArchive ar(file, CArchive::load);
        t.Serialize(ar);
    }
    EXPECT_EQ(t.m_MaxInBurst, 250.0f);
    EXPECT_EQ(t.m_NumBins, 33);
    EXPECT_EQ(t.m_AutoScaleX, 0);
    EXPECT_EQ(t.m_AutoScaleY, 1);

    // A Poisson run without "Filter" and without "Set": after the channel lines only the method, the
    // surprise level and the maximum interval, then an empty line.
    s.m_Filter = 0;
    const std::string text = s.GetLogHeader();
    const std::string tail = "Source event channel: a\r\nDestination event channel: c\r\nMethod: Poisson surprise\r\n"
                             "Surprise level = 2.000000\r\nMax in-burst interval = 250.000000\r\n\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    s.m_FromPercentile = true;
    EXPECT_NE(s.GetLogHeader().find("Max in-burst interval from %ile: 90.000000\r\n"), std::string::npos);
}
