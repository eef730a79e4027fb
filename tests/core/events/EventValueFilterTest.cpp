// The per-event measures on a small document (values worked out by hand) and the value filter with
// each measure and each limit source.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "doc/EventMeasures.h"
#include "events/edit/EventValueFilterSettings.h"
#include "numerics/ProcessErrors.h"
#include "EventTestDoc.h"

namespace {

// Three events of four samples at 0.5 ms: [1 3 2 0], [0 0 4 4], [5 5 5 5], stored values 1, 2, 3.
std::unique_ptr<CArrayDoc> MeasureDoc()
{
    // Ends are exclusive, so the event {0, 4} covers samples 0 to 3. The last two zeros belong to
    // no event.
    std::vector<float> t = {1, 3, 2, 0, 0, 0, 4, 4, 5, 5, 5, 5, 0, 0};
    auto doc = std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{t}, 0.5);
    PutEvents(*doc, 0, {{0, 4}, {4, 8}, {8, 12}});
    for (int i = 0; i < 3; ++i) doc->GetEvent(0, i)->SetValue(float(i + 1));
    doc->GetEventChan(0)->SetParentTrace(0);
    return doc;
}

// One measure code with its expected result for the three events of MeasureDoc, in channel order.
// For the first event, [1 3 2 0] at 0.5 ms, code 23 is the sum times the interval, 6 * 0.5 = 3.
// Code 24 first subtracts the straight line from the first to the last sample, which sums to 2,
// giving 4 * 0.5 = 2. Code 25 is the least-squares slope, -0.4 per sample or -800 per second. Code
// 27 sums the squares: 14 * 0.5 = 7.
struct cMeasureRow {
    int code;
    float values[3];
};
// Hand values: spreads with divisor n - 1; robust S.D. = MAD / 0.6745; slope per second.
const cMeasureRow kMeasures[] = {
    {12, {1, 2, 3}},
    {13, {3, 4, 0}},
    {14, {1.0f, 1.0f, 0}},
    {16, {3, 4, 5}},
    {17, {0, 0, 5}},
    {18, {1.5f, 2, 5}},
    {19, {1.2909944f, 2.3094011f, 0}},
    {20, {1.5f, 2, 5}},
    {22, {1.4825797f, 2.9651594f, 0}},
    {23, {3, 4, 10}},
    {24, {2, 0, 0}},
    {25, {-800, 3200, 0}},
    {26, {1.8708287f, 2.8284271f, 5}},
    {27, {7, 16, 50}},
};

// The result goes to channel 5, apart from the source, so the same events can be filtered again
// with other limits. The limit source keeps its default here, and tests that derive limits from
// events set it afterwards.
CEventValueFilterSettings FilterSettings(int measure, int type, float min, float max)
{
    CEventValueFilterSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 5;
    s.m_ParentTrace = 0;
    s.m_Measure = measure;
    s.m_LimitType = type;
    s.m_Min = min;
    s.m_Max = max;
    return s;
}

}  // namespace

TEST(EventMeasures, HandValuesOfThreeEvents)
{
    auto doc = MeasureDoc();
    for (const cMeasureRow& r : kMeasures)
        for (int i = 0; i < 3; ++i) {
            // No expected value is near -99, so a measure that reports success without writing its
            // result fails the comparison.
            float v = -99.0f;
            ASSERT_TRUE(GetEventMeasure(*doc, *doc->GetEventChan(0), i, r.code, -1, v)) << r.code;
            // The tolerance grows with the expected value, since the table runs from 0 to 3200 and
            // a fixed 1e-4 would be too tight for single precision at the upper end.
            EXPECT_NEAR(v, r.values[i], 1e-4f * (1.0f + std::fabs(r.values[i]))) << GetEvParamName(r.code) << " event " << i;
        }
    EXPECT_EQ(GetEvParamName(13), "P2P amp");
    EXPECT_EQ(GetEvParamName(51), "Auto Rhythm period");
    // A code outside the known measures gives an empty name rather than an error.
    EXPECT_EQ(GetEvParamName(52), "");
}

TEST(EventMeasures, EdgeCases)
{
    // The -2 at sample 1 lies just past the one-sample event {0, 1}. Reading one sample too far
    // would turn its peak-to-peak amplitude from 0 into 9.
    std::vector<float> t = {7, -2, 0, 1, 0, 4, 9, 4};
    CArrayDoc doc({t}, 1.0);
    // The channel is given no parent trace, so the calls that should read data pass trace 0
    // explicitly, and those that leave it out take the path without a trace.
    PutEvents(doc, 0, {{0, 1}, {2, 5}, {5, 8}});
    CEventChan& ch = *doc.GetEventChan(0);
    // One sample: P2P amp and dur 0, area re base 0, RMS |s0|.
    EXPECT_EQ(GetEventP2PAmp(doc, ch, 0, 0), 0.0f);
    EXPECT_EQ(GetEventP2PDur(doc, ch, 0, 0), 0.0f);
    EXPECT_EQ(GetEventAreaReBase(doc, ch, 0, 0), 0.0f);
    EXPECT_EQ(GetEventRMS(doc, ch, 0, 0), 7.0f);
    // 0, 1, 0 at dt 1: area re base 1; a straight ramp gives 0.
    EXPECT_FLOAT_EQ(GetEventAreaReBase(doc, ch, 1, 0), 1.0f);
    // Two equal maxima: the first.
    float v = 0.0f;
    EXPECT_EQ(FindEventPeak(doc, ch, 2, &v, 0), 6);
    // Without a parent trace: 0.
    EXPECT_EQ(GetEventMean(doc, ch, 1), 0.0f);
    EXPECT_EQ(GetEventSlope(doc, ch, 1), 0.0f);
    // The position is -1 here rather than 0, because 0 would be a valid sample index.
    EXPECT_EQ(FindEventPeak(doc, ch, 1, &v), -1);
}

TEST(EventValueFilter, EachMeasureOnTheMinimumLimit)
{
    struct cCase {
        int code;
        float min;
        CTable kept;
    };
    // The thresholds sit between the hand values of kMeasures. Code 17 is the exception: its
    // values are 0, 0 and 5 with a minimum of 0, so the two events equal to the limit are dropped.
    const cCase cases[] = {
        {12, 1.9f, {{4, 8}, {8, 12}}}, {13, 1.9f, {{0, 4}, {4, 8}}}, {14, 0.5f, {{0, 4}, {4, 8}}},
        {16, 3.5f, {{4, 8}, {8, 12}}}, {17, 0.0f, {{8, 12}}},        {18, 1.9f, {{4, 8}, {8, 12}}},
        {19, 1.5f, {{4, 8}}},          {20, 1.75f, {{4, 8}, {8, 12}}}, {22, 1.0f, {{0, 4}, {4, 8}}},
        {23, 3.5f, {{4, 8}, {8, 12}}}, {24, 1.0f, {{0, 4}}},        {25, -1.0f, {{4, 8}, {8, 12}}},
        {26, 2.0f, {{4, 8}, {8, 12}}}, {27, 10.0f, {{4, 8}, {8, 12}}},
    };
    for (const cCase& c : cases) {
        auto doc = MeasureDoc();
        // The maximum of 0 must be ignored for this limit type; if it were applied, the positive
        // values expected to pass would be rejected.
        auto s = FilterSettings(c.code, CEventValueFilterSettings::kMin, c.min, 0.0f);
        ASSERT_TRUE(s.RunFilter(*doc)) << c.code;
        EXPECT_EQ(TableOf(*doc, 5), c.kept) << GetEvParamName(c.code);
    }
}

TEST(EventValueFilter, StrictLimitsAndLimitTypes)
{
    CEventValueFilterSettings s;
    s.m_LimitType = CEventValueFilterSettings::kMin;
    s.m_Min = 2.0f;
    EXPECT_FALSE(s.PassesLimits(2.0f));
    EXPECT_TRUE(s.PassesLimits(2.0001f));
    // Comparisons with NaN are false, so a value that could not be measured is rejected only while
    // the test asks whether it lies inside the limits, not whether it lies outside.
    EXPECT_FALSE(s.PassesLimits(NAN));
    s.m_LimitType = CEventValueFilterSettings::kMax;
    s.m_Max = 5.0f;
    EXPECT_FALSE(s.PassesLimits(5.0f));
    // The minimum of 2 is still set from above, and -100 passes because this limit type does not
    // look at it.
    EXPECT_TRUE(s.PassesLimits(-100.0f));
    s.m_LimitType = CEventValueFilterSettings::kMinAndMax;
    EXPECT_TRUE(s.PassesLimits(3.0f));
    EXPECT_FALSE(s.PassesLimits(1.0f));
    EXPECT_FALSE(s.PassesLimits(6.0f));
}

namespace {

// Events 0, 10, 20 ... of one sample with the given stored values.
std::unique_ptr<CArrayDoc> ValuesDoc(const std::vector<float>& values)
{
    // The extra 10 samples leave room after the last event, and keep the document from having no
    // samples when the list is empty.
    auto doc = CArrayDoc::Blank(int(values.size()) * 10 + 10);
    for (std::size_t i = 0; i < values.size(); ++i) {
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(int(i) * 10, int(i) * 10 + 1, values[i], 0, 0));
    }
    return doc;
}

std::vector<float> ValuesOf(const CDataDoc& doc, int chan)
{
    // The stored values differ within each test's list, so they identify which events came through
    // the filter and in what order.
    std::vector<float> v;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) v.push_back(doc.GetEventValue(chan, i));
    return v;
}

}  // namespace

TEST(EventValueFilter, LimitsFromTheEventsThemselves)
{
    using S = CEventValueFilterSettings;
    // mean +/- sd x mult on 1, 2, 3 (mean 2, s.d. 1).
    {
        auto doc = ValuesDoc({1, 2, 3});
        auto s = FilterSettings(12, S::kMinAndMax, 0, 0);
        s.m_LimitSource = S::kMeanSD;
        ASSERT_TRUE(s.RunFilter(*doc));
        // The run writes the limits it derived back into the settings. The default multiplier is
        // 4, as 2 - 4 * 1 = -2 and 2 + 4 * 1 = 6.
        EXPECT_FLOAT_EQ(s.m_Min, -2.0f);
        EXPECT_FLOAT_EQ(s.m_Max, 6.0f);
        EXPECT_EQ(ValuesOf(*doc, 5), (std::vector<float>{1, 2, 3}));
        // The limits become 1.5 and 2.5. The second run replaces the earlier content of channel 5
        // instead of adding to it.
        s.m_MinMult = s.m_MaxMult = 0.5f;
        ASSERT_TRUE(s.RunFilter(*doc));
        EXPECT_EQ(ValuesOf(*doc, 5), (std::vector<float>{2}));
    }
    // Percentiles 5 and 5 of 20 distinct values: indices 1 and 18; the limits themselves are dropped.
    {
        std::vector<float> v;
        // The values are stored in descending order, so percentiles taken without sorting would
        // swap the two limits.
        for (int i = 20; i >= 1; --i) v.push_back(float(i));
        auto doc = ValuesDoc(v);
        auto s = FilterSettings(12, S::kMinAndMax, 0, 0);
        s.m_LimitSource = S::kPercentile;
        ASSERT_TRUE(s.RunFilter(*doc));
        EXPECT_EQ(s.m_Min, 2.0f);
        EXPECT_EQ(s.m_Max, 19.0f);
        EXPECT_EQ(doc->GetNumEvents(5), 16);
    }
    // median +/- robust s.d. x mult on 1, 2, 3, 10: median 2.5, MAD 1, robust s.d. 1.4826.
    {
        // The deviations from 2.5 are 1.5, 0.5, 0.5 and 7.5, with median 1. The limits are about
        // 1.02 and 3.98, which drop 1 and 10; the mean and ordinary S.D. would be stretched by the
        // 10 and let the 1 pass.
        auto doc = ValuesDoc({1, 2, 3, 10});
        auto s = FilterSettings(12, S::kMinAndMax, 0, 0);
        s.m_LimitSource = S::kMedianRobustSD;
        s.m_MinMult = s.m_MaxMult = 1.0f;
        ASSERT_TRUE(s.RunFilter(*doc));
        EXPECT_NEAR(s.m_Min, 2.5f - 1.4825797f, 1e-5f);
        EXPECT_NEAR(s.m_Max, 2.5f + 1.4825797f, 1e-5f);
        EXPECT_EQ(ValuesOf(*doc, 5), (std::vector<float>{2, 3}));
    }
}

TEST(EventValueFilter, LimitsFromTaggedEvents)
{
    using S = CEventValueFilterSettings;
    numerics::ProcessErrorText().clear();
    auto doc = ValuesDoc({1, 2, 5, 10, 11});
    // The "Max" event goes in first, so taking the tags by position instead of by label would swap
    // the limits.
    auto mx = std::make_unique<CEventSK>(0, 1, 10.0f, 0, 0);
    mx->SetLabel("Max");
    auto mn = std::make_unique<CEventSK>(5, 6, 2.0f, 0, 0);
    mn->SetLabel("Min");
    doc->GetEventChan(7)->AddEvent(std::move(mx));
    doc->GetEventChan(7)->AddEvent(std::move(mn));
    auto s = FilterSettings(12, S::kMinAndMax, 0, 0);
    s.m_LimitSource = S::kTaggedEvent;
    s.m_TagChan = 7;
    // A multiplier of 1 leaves the tagged values themselves as limits, 2 and 10. Both also occur
    // among the source values and are dropped, as the limits are strict.
    s.m_MinMult = s.m_MaxMult = 1.0f;
    ASSERT_TRUE(s.RunFilter(*doc));
    EXPECT_EQ(s.m_Min, 2.0f);
    EXPECT_EQ(s.m_Max, 10.0f);
    EXPECT_EQ(ValuesOf(*doc, 5), (std::vector<float>{5}));
    EXPECT_TRUE(numerics::ProcessErrorText().empty());

    // No "Min" event: event 0 stands in; reported only when the lower limit is used.
    doc->GetEvent(7, 1)->SetLabel("other");
    s.m_LimitType = S::kMax;
    ASSERT_TRUE(s.RunFilter(*doc));
    EXPECT_TRUE(numerics::ProcessErrorText().empty());
    s.m_LimitType = S::kMin;
    ASSERT_TRUE(s.RunFilter(*doc));
    // Event 0 of the tag channel is the "Max" event, so its value 10 becomes the lower limit and
    // 11 alone passes.
    EXPECT_EQ(s.m_Min, 10.0f);
    EXPECT_EQ(ValuesOf(*doc, 5), (std::vector<float>{11}));
    EXPECT_EQ(numerics::ProcessErrorText(), "test.skmr-dat\r\n\tValue filter: Can't find event with tag 'Min'. Used first event "
                                  "instead.\r\n");

    // A tag channel without events: reported, and the typed limits stand.
    numerics::ProcessErrorText().clear();
    s.m_TagChan = 8;
    // The previous run left 10 in this field, so a typed value has to be set again before it can
    // be seen to stand. The limit type is still the minimum.
    s.m_Min = 4.0f;
    ASSERT_TRUE(s.RunFilter(*doc));
    EXPECT_EQ(s.m_Min, 4.0f);
    EXPECT_EQ(ValuesOf(*doc, 5), (std::vector<float>{5, 10, 11}));
    EXPECT_NE(numerics::ProcessErrorText().find("'User value' used instead."), std::string::npos);
    numerics::ProcessErrorText().clear();
}

TEST(EventValueFilter, SourceTakesTheParentTraceAndTheDestinationTheTexts)
{
    auto doc = MeasureDoc();
    // With the channel's own link removed, the trace has to come from the settings, and the run
    // stores it in the channel.
    doc->GetEventChan(0)->SetParentTrace(-1);
    auto s = FilterSettings(13, CEventValueFilterSettings::kMin, 1.0f, 0);
    // Source and destination are the same channel, so the filter has to measure the events before
    // it replaces them.
    s.m_DestChan = 0;   // in place
    s.m_Label = "big";
    s.m_Description = "kept:";
    s.m_AppendParams = 1;
    ASSERT_TRUE(s.RunFilter(*doc));
    EXPECT_EQ(doc->GetEventChanParentTrace(0), 0);
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{0, 4}, {4, 8}}));
    EXPECT_EQ(doc->GetEventChanName(0), "big");
    // Searching backwards from position 0 can match just at the start, so this checks a prefix:
    // the typed description comes first and the appended parameters follow it directly.
    EXPECT_EQ(doc->GetEventChanDescription(0).rfind("kept:START\r\n", 0), 0u);
    EXPECT_NE(doc->GetEventChanDescription(0).find("Filter by: P2P amp\r\n\tLimit: Minimum = 1.000000\r\n"),
              std::string::npos);
    EXPECT_TRUE(doc->IsModified());
}

TEST(EventValueFilter, RhythmOfAPeriodicEvent)
{
    std::vector<float> t(200, 0.0f);
    // Eight full cycles of 10 samples fill the first event, and the second holds noise in the same
    // range, so the two differ in regularity rather than in size.
    for (int i = 0; i < 80; ++i) t[std::size_t(i)] = float(std::sin(2 * M_PI * i / 10.0));
    // The seed fixes the generator's sequence, but the standard leaves the distribution's
    // algorithm to the library, so the noise may differ between platforms and the limit of 0.5
    // needs some margin.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int i = 100; i < 180; ++i) t[std::size_t(i)] = noise(rng);
    CArrayDoc doc({t}, 0.5);
    PutEvents(doc, 0, {{0, 80}, {100, 180}});
    doc.GetEventChan(0)->SetParentTrace(0);
    float period = 0.0f;
    ASSERT_TRUE(GetEventMeasure(doc, *doc.GetEventChan(0), 0, 51, -1, period));
    EXPECT_NEAR(period, 5.0f, 0.01f);   // 10 samples at 0.5 ms
    auto s = FilterSettings(50, CEventValueFilterSettings::kMin, 0.5f, 0);
    ASSERT_TRUE(s.RunFilter(doc));
    EXPECT_EQ(TableOf(doc, 5), (CTable{{0, 80}}));
}
