// Point processes: seeded insertion reproducible, rates and interval distributions on 10^5 events
// within a Kolmogorov-Smirnov bound, the insertion windows and rules; points made from events; the
// frequency filter; latency and phase groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <boost/math/special_functions/gamma.hpp>

#include "EventTestDoc.h"
#include "app/NumberLists.h"
#include "events/edit/EventFreqFilterSettings.h"
#include "events/edit/EventLatencyPhaseSettings.h"
#include "events/edit/EventPointProcessSettings.h"
#include "numerics/ProcessErrors.h"
#include "numerics/Random.h"
#include "platform/Archive.h"
#include "platform/File.h"

namespace {

// A long recording of zeros that holds no samples in memory beyond the cache.
class CLongZeroDoc : public CDataDoc {
public:
    CLongZeroDoc(int samples, double interval)
    {
        SetNumTraces(1);
        SetSampleInterval(interval);
        SetNumSamples(samples);
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        std::fill(CacheRow(0), CacheRow(0) + r.count, 0.0f);
        EndCacheBlock();
    }
};

CEventInsertRandomPointProcessSettings InsertSettings(int distribution, float mean, int dest = 0)
{
    CEventInsertRandomPointProcessSettings s;
    s.m_DestChan = dest;
    s.m_Distribution = distribution;
    s.m_Mean = mean;
    s.m_MinInterval = 1e-7f;
    s.m_MaxInterval = 1e9f;
    s.m_StartTime = 0.0f;
    return s;
}

// Intervals between successive starts, in ms.
std::vector<double> Intervals(const CDataDoc& doc, int chan)
{
    std::vector<double> out;
    for (int i = 1; i < doc.GetNumEvents(chan); ++i)
        out.push_back((doc.GetEventStart(chan, i) - doc.GetEventStart(chan, i - 1)) * doc.GetSampleInterval());
    return out;
}

// Kolmogorov-Smirnov distance of the sample from a distribution function.
template <typename F> double KSDistance(std::vector<double> x, F cdf)
{
    std::sort(x.begin(), x.end());
    double d = 0.0;
    const double n = double(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double c = cdf(x[i]);
        d = std::max({d, std::fabs(c - i / n), std::fabs((i + 1) / n - c)});
    }
    return d;
}

}  // namespace

TEST(EventPointProcess, PoissonAndGammaIntervalsOn100000Events)
{
    // Mean 1 ms at 0.001 ms samples over 110 s: about 110,000 events. The KS bound 1.63 / sqrt(n) is
    // the 1 % critical value; the seed is fixed, so the outcome is too. Rounding to samples moves the
    // distribution function by at most 0.0005.
    CLongZeroDoc doc(110000000, 0.001);
    auto s = InsertSettings(CEventInsertRandomPointProcessSettings::kPoisson, 1.0f);
    numerics::SeedRandomEngine(2929);
    ASSERT_TRUE(InsertRandomPointProcess(doc, s));
    const std::vector<double> iv = Intervals(doc, 0);
    ASSERT_GT(iv.size(), 100000u);
    const double n = double(iv.size());
    // Rate: 110,000 expected over the duration, s.d. sqrt(110,000) ~ 332.
    EXPECT_NEAR(n, 110000.0, 5 * 332.0);
    const double dPoisson = KSDistance(iv, [](double x) { return 1.0 - std::exp(-x / 1.0); });
    EXPECT_LT(dPoisson, 1.63 / std::sqrt(n));
    // Every event is one sample long.
    EXPECT_EQ(doc.GetEventDuration(0, 100), 1);
    // Gamma, shape 4, mean 1: the regularised lower incomplete gamma P(4, 4x).
    auto g = InsertSettings(CEventInsertRandomPointProcessSettings::kGamma, 1.0f, 1);
    g.m_SDShape = 4.0f;
    ASSERT_TRUE(InsertRandomPointProcess(doc, g));
    const std::vector<double> gi = Intervals(doc, 1);
    EXPECT_LT(KSDistance(gi, [](double x) { return boost::math::gamma_p(4.0, 4.0 * x); }), 1.63 / std::sqrt(double(gi.size())));
    // The Poisson sample is far from the gamma law: the test can tell them apart.
    EXPECT_GT(KSDistance(iv, [](double x) { return boost::math::gamma_p(4.0, 4.0 * x); }), 0.05);
}

TEST(EventPointProcess, SeededRunsRepeatAndWindows)
{
    // 10 s at 0.1 ms with the defaults: about 100 events from 100 ms, all before 10,000 ms.
    auto doc = CArrayDoc::Blank(100001, 0.1);
    CEventInsertRandomPointProcessSettings s;
    s.m_DestChan = 2;
    s.m_NumChans = 2;
    s.m_Label = "pp";
    numerics::SeedRandomEngine(7);
    ASSERT_TRUE(InsertRandomPointProcess(*doc, s));
    const CTable first = TableOf(*doc, 2);
    EXPECT_EQ(first.front().first, 1000);
    EXPECT_GT(first.size(), 60u);
    EXPECT_LT(first.size(), 140u);
    EXPECT_LT(first.back().first, 100000);
    EXPECT_NE(TableOf(*doc, 3), first);   // channels filled independently
    EXPECT_EQ(doc->GetEventChanName(3), "pp");
    numerics::SeedRandomEngine(7);
    ASSERT_TRUE(InsertRandomPointProcess(*doc, s));
    EXPECT_EQ(TableOf(*doc, 2), first);
    // Regular 0.05 ms at 0.1 ms: intervals raised to two samples.
    auto r = InsertSettings(CEventInsertRandomPointProcessSettings::kRegular, 0.05f, 0);
    r.m_Window = CEventInsertRandomPointProcessSettings::kFixedNumber;
    r.m_FixedNumber = 4;
    ASSERT_TRUE(InsertRandomPointProcess(*doc, r));
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{0, 1}, {2, 3}, {4, 5}, {6, 7}}));
    // Fixed number 1; a start beyond the window inserts nothing but the channel is emptied.
    r.m_FixedNumber = 1;
    ASSERT_TRUE(InsertRandomPointProcess(*doc, r));
    EXPECT_EQ(doc->GetNumEvents(0), 1);
    r.m_Window = CEventInsertRandomPointProcessSettings::kUserTime;
    r.m_UserStart = 0.0f;
    r.m_UserEnd = 5.0f;
    r.m_StartTime = 6.0f;
    ASSERT_TRUE(InsertRandomPointProcess(*doc, r));
    EXPECT_EQ(doc->GetNumEvents(0), 0);
    // Limits that no draw meets end the insertion with a report instead of hanging.
    auto never = InsertSettings(CEventInsertRandomPointProcessSettings::kGaussian, 100.0f, 5);
    never.m_SDShape = 1.0f;
    never.m_MinInterval = 1.0f;
    never.m_MaxInterval = 2.0f;
    numerics::ProcessErrorText().clear();
    ASSERT_TRUE(InsertRandomPointProcess(*doc, never));
    EXPECT_EQ(doc->GetNumEvents(5), 1);
    EXPECT_NE(numerics::ProcessErrorText().find(kIntervalsOutOfLimitsText), std::string::npos);
    // No destination chosen (an emptied channel edit gives -1): nothing is written anywhere.
    auto none = InsertSettings(CEventInsertRandomPointProcessSettings::kRegular, 10.0f, -1);
    EXPECT_FALSE(InsertRandomPointProcess(*doc, none));
    // A regular train whose mean came out of a damaged settings file as NaN takes the default mean.
    CEventInsertRandomPointProcessSettings stored = InsertSettings(CEventInsertRandomPointProcessSettings::kRegular,
                                                                   std::nanf(""), 4);
    CEventInsertRandomPointProcessSettings loaded;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        stored.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    {
        CArchive ar(file, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.m_Mean, 100.0f);
    EXPECT_EQ(loaded.m_Distribution, CEventInsertRandomPointProcessSettings::kRegular);
}

TEST(EventPointProcess, MakePointProcessPositions)
{
    // Trace: a peak at 104 and a trough at 107 inside the event 100-110; |x| centred at 104.
    std::vector<float> t(200, 0.0f);
    t[104] = 5.0f;
    t[107] = -1.0f;
    t[101] = 1.0f;
    CArrayDoc doc({t}, 1.0);
    PutEvents(doc, 0, {{100, 110}, {150, 151}});
    struct cRow {
        int position;
        double fraction;
        int single, multi;
    };
    const cRow rows[] = {{CMakePointProcessSettings::kRelative, 1.0, 109, 110},
                         {CMakePointProcessSettings::kRelative, 0.5, 105, 105},
                         {CMakePointProcessSettings::kCentreOfGravity, 0, 104, 104},
                         {CMakePointProcessSettings::kMax, 0, 104, 104},
                         {CMakePointProcessSettings::kMin, 0, 107, 107}};
    for (const cRow& r : rows) {
        CMakePointProcessSettings s;
        s.m_DestChan = 4;
        s.m_ParentTrace = 0;
        s.m_Position = r.position;
        s.m_Fraction = r.fraction;
        s.m_SourceList = {0};
        ASSERT_TRUE(MakePointProcess(doc, s));
        EXPECT_EQ(doc.GetEventStart(4, 0), r.single) << r.position;
        EXPECT_EQ(doc.GetEventDuration(4, 0), 1);
        EXPECT_EQ(doc.GetEventStart(4, 1), 150);   // one sample: its start
        s.m_SourceList = {0, 1};
        ASSERT_TRUE(MakePointProcess(doc, s));
        EXPECT_EQ(doc.GetEventStart(4, 0), r.multi) << r.position;
    }
    // Several sources: a channel without a parent trace is reported and skipped; no events anywhere.
    PutEvents(doc, 1, {{20, 30}});
    CMakePointProcessSettings s;
    s.m_DestChan = 5;
    s.m_ParentTrace = 0;
    s.m_Position = CMakePointProcessSettings::kMax;
    s.m_SourceList = {0, 1};
    numerics::ProcessErrorText().clear();
    ASSERT_TRUE(MakePointProcess(doc, s));
    EXPECT_NE(numerics::ProcessErrorText().find("No parent trace for source channel 2."), std::string::npos);
    EXPECT_EQ(doc.GetNumEvents(6), 0);
    // The report names the list as the channel-list edit shows it.
    EXPECT_NE(doc.GetHistoryText().find("Source event channels (multi-source): " + ChanListToText({0, 1}) + "\r\n"),
              std::string::npos)
        << doc.GetHistoryText();
    s.m_SourceList = {7, 8};
    EXPECT_FALSE(MakePointProcess(doc, s));
    EXPECT_NE(numerics::ProcessErrorText().find("No events in any source channel."), std::string::npos);
    EXPECT_EQ(FindCentreOfGravity(doc, 0, 30, 31), 30);
}

TEST(EventPointProcess, ShuffleKeepsIntervalsAndResampleDrawsFromThem)
{
    auto doc = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*doc, 0, {{100, 102}, {110, 112}, {130, 132}, {160, 162}, {200, 202}});
    CEventShuffleResampleSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 1;
    numerics::SeedRandomEngine(3);
    ASSERT_TRUE(ShuffleResampleEvents(*doc, s));
    ASSERT_EQ(doc->GetNumEvents(1), 5);
    std::vector<int> inner;
    for (int i = 2; i < 4; ++i) inner.push_back(doc->GetEventStart(1, i) - doc->GetEventStart(1, i - 1));
    for (int d : inner) EXPECT_TRUE(d == 10 || d == 20 || d == 30 || d == 40) << d;
    EXPECT_EQ(doc->GetEventDuration(1, 2), 2);
    EXPECT_EQ(TableOf(*doc, 0).front().first, 100);   // the source is left as it was
    s.m_Randomise = 1;
    ASSERT_TRUE(ShuffleResampleEvents(*doc, s));
    for (int i = 1; i < 5; ++i) {
        const int d = doc->GetEventStart(1, i) - doc->GetEventStart(1, i - 1);
        EXPECT_TRUE(d == 10 || d == 20 || d == 30 || d == 40) << d;
    }
}

TEST(EventFreqFilter, RegularRunsInsideEnclosingEvents)
{
    auto doc = CArrayDoc::Blank(5000, 1.0);
    // Enclosing: [0, 100) holds five filter events 10 ms apart; [200, 300) four; [400, 500) five
    // where the fourth ends after the enclosing event; [1000, 1100) none after it.
    PutEvents(*doc, 0, {{0, 100}, {200, 300}, {400, 500}, {1000, 1100}});
    PutEvents(*doc, 1, {{10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}});
    PutEvents(*doc, 1, {{210, 211}, {220, 221}, {230, 231}, {240, 241}});
    PutEvents(*doc, 1, {{410, 411}, {420, 421}, {430, 431}, {495, 520}, {499, 500}});
    CEventFreqFilterSettings s;
    s.m_SourceChan = 0;
    s.m_SecondChan = 1;
    s.m_DestChan = 2;
    ASSERT_TRUE(FreqFilterEvents(*doc, s));
    EXPECT_EQ(TableOf(*doc, 2), (CTable{{0, 100}}));
    // A maximum average interval below 10 ms drops the regular run.
    s.m_MaxAvgInterval = 9.0f;
    ASSERT_TRUE(FreqFilterEvents(*doc, s));
    EXPECT_EQ(doc->GetNumEvents(2), 0);
    // Irregular spikes: intervals 2, 18, 2, 18: mean 10, s.d. 9.24, variation 92 %; a 50 % limit drops them.
    auto irregular = CArrayDoc::Blank(500, 1.0);
    PutEvents(*irregular, 0, {{0, 100}});
    PutEvents(*irregular, 1, {{10, 11}, {12, 13}, {30, 31}, {32, 33}, {50, 51}});
    CEventFreqFilterSettings v;
    v.m_SourceChan = 0;
    v.m_SecondChan = 1;
    v.m_DestChan = 2;
    ASSERT_TRUE(FreqFilterEvents(*irregular, v));
    EXPECT_EQ(irregular->GetNumEvents(2), 1);
    v.m_MaxCoeffVar = 50.0f;
    ASSERT_TRUE(FreqFilterEvents(*irregular, v));
    EXPECT_EQ(irregular->GetNumEvents(2), 0);
    // An empty channel is reported.
    numerics::ProcessErrorText().clear();
    v.m_SecondChan = 6;
    EXPECT_FALSE(FreqFilterEvents(*irregular, v));
    EXPECT_NE(numerics::ProcessErrorText().find("No events in one of source channels."), std::string::npos);
}

TEST(EventLatencyPhase, LatencyAndPhaseCouples)
{
    auto doc = CArrayDoc::Blank(2000, 1.0);
    // Base (channel 1) at 100, 200, 300; relative (channel 0) 4 ms after 100, 7 ms after 200, and
    // two equally far from 305 (304 and 306).
    PutEvents(*doc, 1, {{100, 101}, {200, 201}, {300, 301}});
    PutEvents(*doc, 0, {{104, 105}, {207, 208}, {304, 305}, {306, 307}});
    CDetectEventLatencyPhaseGroupsSettings s;
    s.m_SourceChan = 0;
    s.m_SecondChan = 1;
    s.m_DestChan = 2;
    s.m_TargetLatency = 5.0f;
    s.m_LatencySlop = 1.0f;
    ASSERT_TRUE(DetectLatencyPhaseGroups(*doc, s));
    EXPECT_EQ(TableOf(*doc, 2), (CTable{{100, 105}, {300, 307}}));
    EXPECT_EQ(doc->GetEventChan(2)->GetType(), kDetectLatency);
    // Phase 0.95, slop 0.1: a relative event at 0.02 of its cycle is accepted, one before the first
    // base event never.
    auto ph = CArrayDoc::Blank(2000, 1.0);
    PutEvents(*ph, 1, {{100, 101}, {200, 201}, {300, 301}});
    PutEvents(*ph, 0, {{50, 51}, {102, 103}, {250, 251}});
    CDetectEventLatencyPhaseGroupsSettings p;
    p.m_SourceChan = 0;
    p.m_SecondChan = 1;
    p.m_DestChan = 2;
    p.m_Type = CDetectEventLatencyPhaseGroupsSettings::kPhase;
    p.m_TargetPhase = 0.95f;
    p.m_PhaseSlop = 0.1f;
    ASSERT_TRUE(DetectLatencyPhaseGroups(*ph, p));
    EXPECT_EQ(TableOf(*ph, 2), (CTable{{100, 103}}));
    EXPECT_EQ(ph->GetEventChan(2)->GetType(), kDetectPhase);
}
