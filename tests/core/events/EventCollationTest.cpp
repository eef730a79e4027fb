// Per-event measures and their collation over event blocks on crafted events (hand values and
// numpy), the two-channel measures (phase, latency, counts, distribution) and the principal-component
// weights of event waveforms.
#include <gtest/gtest.h>

#include <cmath>

#include "EventTestDoc.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventPCA.h"
#include "platform/UiRequests.h"
#include "support/ScriptedHost.h"

namespace {

std::vector<float> Collate(int code, const CEventBlock& block)
{
    std::vector<float> out;
    CollateEventData(code, block, out);
    return out;
}

// Compares with NaN standing for NaN.
void ExpectValues(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-5f)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << "value " << i;
        else EXPECT_NEAR(got[i], want[i], tol) << "value " << i;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(EventMeasures, AreaReBaseAndSingleSampleEvents)
{
    // Samples 0 1 0 | ramp 0 1 2 3 | one sample -2 | a plateau 1 3 3 3 0 at dt = 1 ms.
    std::vector<float> t = {0, 1, 0, 0, 1, 2, 3, -2, 1, 3, 3, 3, 0};
    CArrayDoc doc({t}, 1.0);
    PutEvents(doc, 0, {{0, 3}, {3, 7}, {7, 8}, {8, 13}});
    doc.GetEventChan(0)->SetParentTrace(0);
    const CEventChan& c = *doc.GetEventChan(0);
    EXPECT_FLOAT_EQ(GetEventAreaReBase(doc, c, 0), 1.0f);
    EXPECT_FLOAT_EQ(GetEventAreaReBase(doc, c, 1), 0.0f);
    EXPECT_FLOAT_EQ(GetEventP2PAmp(doc, c, 2), 0.0f);
    EXPECT_FLOAT_EQ(GetEventP2PDur(doc, c, 2), 0.0f);
    EXPECT_FLOAT_EQ(GetEventAreaReBase(doc, c, 2), 0.0f);
    EXPECT_FLOAT_EQ(GetEventRMS(doc, c, 2), 2.0f);
    // The plateau: the peak finder and "P2P dur" take the first maximum (index 1, 3 ms from the
    // minimum at index 4); collation's combined search takes the last (index 3: 1 ms, and
    // "MaxT - MinT" -1 ms).
    float peak = 0.0f;
    EXPECT_EQ(FindEventPeak(doc, c, 3, &peak), 9);
    EXPECT_FLOAT_EQ(GetEventP2PDur(doc, c, 3), 3.0f);
    const CEventBlock block = CEventBlock::WholeFile(doc, 0, -1, 0);
    EXPECT_FLOAT_EQ(Collate(14, block)[3], 1.0f);
    EXPECT_FLOAT_EQ(Collate(15, block)[3], -1.0f);
    EXPECT_FLOAT_EQ(Collate(24, block)[0], 1.0f);
    // An event of no samples: NaN for average, RMS and slope; no trace: 0.
    CArrayDoc empty({t}, 1.0);
    PutEvents(empty, 0, {{4, 4}});
    empty.GetEventChan(0)->SetParentTrace(0);
    EXPECT_TRUE(std::isnan(GetEventMean(empty, *empty.GetEventChan(0), 0)));
    EXPECT_TRUE(std::isnan(GetEventRMS(empty, *empty.GetEventChan(0), 0)));
    EXPECT_TRUE(std::isnan(GetEventSlope(empty, *empty.GetEventChan(0), 0)));
    empty.GetEventChan(0)->SetParentTrace(-1);
    EXPECT_EQ(GetEventMean(empty, *empty.GetEventChan(0), 0), 0.0f);
    EXPECT_EQ(GetEventSlope(empty, *empty.GetEventChan(0), 0), 0.0f);
}

TEST(EventCollation, TraceMeasuresAgainstNumpy)
{
    // One event of 8 samples at 0.5 ms; numpy 1.24: std(ddof=1), median, median |x - median|, MAD /
    // 0.6745, polyfit slope x 1000 / 0.5, sqrt(mean(x^2)), sum x 0.5.
    std::vector<float> t = {9, 0.5f, 2.0f, -1.0f, 3.0f, 3.0f, 0.25f, -2.0f, 1.5f, 9};
    CArrayDoc doc({t}, 0.5);
    PutEvents(doc, 0, {{1, 9}});
    const CEventBlock block = CEventBlock::WholeFile(doc, 0, -1, 0);
    struct cRow {
        int code;
        float value;
    };
    const cRow rows[] = {{13, 5.0f},          {16, 3.0f},         {17, -2.0f},       {18, 0.90625f},
                         {19, 1.8123461f},    {20, 1.0f},         {21, 1.5f},        {22, 2.2238695f},
                         {23, 3.625f},        {25, -220.2381f},   {26, 1.9223196f},  {27, 14.78125f},
                         {6, 4.0f},           {4, 0.5f},          {2, 1.0f}};
    for (const cRow& r : rows) {
        const std::vector<float> v = Collate(r.code, block);
        ASSERT_EQ(v.size(), 1u) << r.code;
        EXPECT_NEAR(v[0], r.value, 2e-4f * std::max(1.0f, std::fabs(r.value))) << GetEvParamName(r.code);
    }
    // A trace-based code without a trace appends nothing; codes 0, 1, 3, 9, 37, 38, 48 nothing.
    EXPECT_TRUE(Collate(13, CEventBlock::WholeFile(doc, 0, -1, -1)).empty());
    for (int code : {0, 1, 3, 9, 37, 38, 48}) EXPECT_TRUE(Collate(code, block).empty()) << code;
}

TEST(EventCollation, IntervalsAndTwoChannelMeasures)
{
    auto doc = CArrayDoc::Blank(2000, 1.0);
    // Channel 0: events at 100, 175, 300, 420 (10 long); channel 1 (cycles) at 50, 150, 250, 350.
    PutEvents(*doc, 0, {{100, 110}, {175, 185}, {300, 310}, {420, 430}});
    PutEvents(*doc, 1, {{50, 60}, {150, 160}, {250, 260}, {350, 360}});
    CEventBlock block = CEventBlock::WholeFile(*doc, 0, 1);
    ExpectValues(Collate(10, block), {75, 125, 120, kNaN});
    ExpectValues(Collate(7, block), {65, 115, 110, kNaN});
    ExpectValues(Collate(11, block), {10.0f / 75, 10.0f / 125, 10.0f / 120, kNaN});
    // Phase in the cycle: 100 is 0.5 of 50-150, 175 0.25, 300 0.5, 420 after the last cycle.
    ExpectValues(Collate(28, block), {0.5f, 0.25f, 0.5f, kNaN});
    ExpectValues(Collate(31, block), {50, 25, 50, 70});
    // Nearest: 100 is 50 from both 50 and 150, 300 from both 250 and 350: the later is taken.
    ExpectValues(Collate(32, block), {-50, 25, -50, 70});
    // One event per block: the interval is a single NaN.
    CEventBlock single = CEventBlock::ForWindow(*doc, 0, 1, -1, 0, 150);
    ExpectValues(Collate(10, single), {kNaN});
    // An event at 0.75 of its cycle is at -0.25 in "Phase 1 near 2".
    auto phase = CArrayDoc::Blank(500, 1.0);
    PutEvents(*phase, 0, {{175, 176}});
    PutEvents(*phase, 1, {{100, 101}, {200, 201}});
    ExpectValues(Collate(29, CEventBlock::WholeFile(*phase, 0, 1)), {-0.25f});
    // Paired latency: more channel-1 than channel-2 events gives NaN for the extras.
    auto paired = CArrayDoc::Blank(500, 1.0);
    PutEvents(*paired, 0, {{20, 21}, {60, 61}, {90, 91}});
    PutEvents(*paired, 1, {{10, 11}, {40, 41}});
    ExpectValues(Collate(33, CEventBlock::WholeFile(*paired, 0, 1)), {10, 20, kNaN});
}

TEST(EventCollation, CountsAndDistribution)
{
    auto doc = CArrayDoc::Blank(2000, 1.0);
    // Channel 0: [100, 200), [300, 400); channel 1: inside the first (110-120, 150-160), one starting
    // inside it and ending after (190-210), one in the second (310-320).
    PutEvents(*doc, 0, {{100, 200}, {300, 400}});
    PutEvents(*doc, 1, {{110, 120}, {150, 160}, {190, 210}, {310, 320}});
    const CEventBlock block = CEventBlock::WholeFile(*doc, 0, 1);
    // The straddling event is not counted and the cursor stops before it: the second event's
    // count does not include it either (it starts before 300).
    ExpectValues(Collate(35, block), {2, 1});
    ExpectValues(Collate(36, block), {3, 1});
    EXPECT_EQ(CountEventsInEvent(*doc, 0, 0, 1, 0), std::make_pair(2, 1));
    // "Count 2 from 1": an event starting exactly at the next channel-1 start counts for the next.
    auto from = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*from, 0, {{100, 110}, {200, 210}});
    PutEvents(*from, 1, {{120, 121}, {200, 201}, {250, 251}});
    ExpectValues(Collate(36, CEventBlock::WholeFile(*from, 0, 1)), {1, 2});
    // Distribution: a block of 1050 ms with 100 ms bins gives 10 counts; the last 50 ms are left.
    auto distrib = CArrayDoc::Blank(20000, 0.1);
    PutEvents(*distrib, 0, {{5, 6}, {50, 51}, {999, 1000}, {1000, 1001}, {10400, 10401}, {10499, 10500}});
    std::vector<float> counts;
    CalcEventDistrib(CEventBlock::ForWindow(*distrib, 0, -1, -1, 0, 10500), counts, 100.0f);
    ExpectValues(counts, {3, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    counts.clear();
    CalcEventDistrib(CEventBlock::ForWindow(*distrib, 0, -1, -1, 0, 10500), counts, 0.05f);   // below a sample
    EXPECT_TRUE(counts.empty());
}

TEST(EventPCA, WeightsMatchSvdAndRepeat)
{
    // Trace y(k) = sin(0.7 k) + 0.01 k^1.5; six events of 5 samples at 10 + 7 j. Reference: numpy 1.24
    // SVD of the column-centred matrix, each component's sign taken so that the first row projects
    // positively (the NIPALS start), weights = -scores, deflated component by component.
    std::vector<float> y(100);
    for (int k = 0; k < 100; ++k) y[std::size_t(k)] = float(std::sin(0.7 * k) + 0.01 * std::pow(k, 1.5));
    CArrayDoc doc({y}, 1.0);
    for (int j = 0; j < 6; ++j) PutEvents(doc, 0, {{10 + 7 * j, 15 + 7 * j}});
    doc.GetEventChan(0)->SetParentTrace(0);
    const double want[6][3] = {{-1.8722511523, -1.0913940694, -0.721732631}, {-1.4808605964, 1.1118550766, -0.4484067199},
                               {-2.1094054255, 1.1301188342, 0.4661577957},  {-0.9849897231, -0.7894853552, 0.7192333098},
                               {2.0845076129, -1.2222283779, 0.1127923042},  {4.3629994796, 0.8611339017, -0.1280439775}};
    cPCANipalsSettings s;
    s.m_Chan = 0;
    s.m_Trace = 1;
    s.m_Tolerance = 1e-12f;
    ASSERT_EQ(CheckPCASettings(doc, s), "");
    ASSERT_TRUE(CalcEventPCA(doc, s));
    std::vector<float> first;
    for (int k = 0; k < 3; ++k) {
        std::vector<float> w;
        EXPECT_EQ(GetEventPCWeight(doc, 0, w, k), 6);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(w[std::size_t(i)], want[i][k], 2e-3) << i << "," << k;
        if (k == 0) first = w;
    }
    // Collation reads the same table; a second run gives the same weights.
    const CEventBlock block = CEventBlock::WholeFile(doc, 0, -1, 0);
    EXPECT_EQ(Collate(39, block), first);
    ASSERT_TRUE(CalcEventPCA(doc, s));
    std::vector<float> again;
    GetEventPCWeight(doc, 0, again, 0);
    EXPECT_EQ(again, first);
    // The copy text: a header and one line per event.
    s.m_Copy = 1;
    s.m_NumComponents = 2;
    std::string text;
    ASSERT_TRUE(CalcEventPCA(doc, s, &text));
    EXPECT_EQ(text.rfind("Weighting coefficients\r\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    std::vector<float> third;
    GetEventPCWeight(doc, 0, third, 2);
    EXPECT_EQ(third, std::vector<float>(6, 0.0f));   // not computed: 0
}

TEST(EventPCA, ChecksAndCancelledRequest)
{
    auto doc = CArrayDoc::Blank(100, 1.0);
    PutEvents(*doc, 0, {{0, 5}, {10, 15}, {20, 25}});
    cPCANipalsSettings s;
    EXPECT_EQ(CheckPCASettings(*doc, s), kPCATooFewEventsText);
    PutEvents(*doc, 0, {{30, 35}});
    s.m_Trace = 0;
    EXPECT_EQ(CheckPCASettings(*doc, s), kPCANeedTraceText);
    s.m_Trace = 1;
    s.m_NumComponents = 9;
    bool lowered = false;
    EXPECT_EQ(CheckPCASettings(*doc, s, &lowered), "");
    EXPECT_TRUE(lowered);
    EXPECT_EQ(s.m_NumComponents, 4);
    // A channel without a table asks for the analysis; cancelled, every weight is 0.
    CUiRequestScope scope;
    int asked = 0;
    scope.Handle<cPCANipalsRequest>([&](cPCANipalsRequest&) {
        ++asked;
        return false;
    });
    std::vector<float> w;
    EXPECT_EQ(GetEventPCWeight(*doc, 0, w, 0), 4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w, std::vector<float>(4, 0.0f));
    EXPECT_FALSE(doc->GetEventChan(0)->HasExtraValues());
}

TEST(EventPCA, SlowConvergenceAsksAndNoKeepsTheTable)
{
    std::vector<float> y(200);
    for (int k = 0; k < 200; ++k) y[std::size_t(k)] = float(std::sin(0.3 * k * k));
    CArrayDoc doc({y}, 1.0);
    for (int j = 0; j < 8; ++j) PutEvents(doc, 0, {{10 * j, 10 * j + 8}});
    cPCANipalsSettings s;
    s.m_Trace = 1;
    s.m_Tolerance = -1.0f;   // never met
    ASSERT_EQ(CheckPCASettings(doc, s), "");
    CScriptedHost host;
    host.answers = {IDNO};
    EXPECT_FALSE(CalcEventPCA(doc, s));
    EXPECT_EQ(host.LastMessage(), kPCANoConvergenceText);
    EXPECT_FALSE(doc.GetEventChan(0)->HasExtraValues());
}
