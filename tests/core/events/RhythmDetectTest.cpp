// Rhythm in trace data (windowed autocorrelation) and rhythm in event intervals (rolling coefficient
// of variation): windows against numpy, the merge rule, sine bursts, and event tables by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "EventTestDoc.h"
#include "events/detect/RhythmDataDetection.h"
#include "events/detect/RhythmEventsDetection.h"
#include "numerics/ProcessErrors.h"

namespace {

CEventOscSettings OscSettings(float maxLag, float window, float step)
{
    CEventOscSettings s;
    s.m_nAnalysisRgn = CEventOscSettings::kWholeFile;
    s.m_DestChan = 1;
    s.m_ParentTrace = 0;
    s.m_fMaxLag = maxLag;
    s.m_fWindow = window;
    s.m_fStep = step;
    return s;
}

}   // namespace

// x(i) = sin(2 pi i / 25) + 0.3 cos(2 pi i / 7), 100 samples as float32. Reference: numpy 1.24,
// c(k) = sum((x - mean)[:-k] (x - mean)[k:]) / (n var(ddof=1)) for k = 1..30 (np.correlate agrees to
// 3e-16); first trough at k - 1 = 11, next peak at 25.
TEST(EventOsc, WindowAutocorrelationAgainstNumpy)
{
    std::vector<float> x(100);
    for (int i = 0; i < 100; ++i)
        x[std::size_t(i)] = float(std::sin(2 * M_PI * i / 25) + 0.3 * std::cos(2 * M_PI * i / 7));
    CArrayDoc doc({x});
    const CEventOscSettings s = OscSettings(30, 100, 10);
    const cOscCounts c = OscCounts(doc, s);
    EXPECT_EQ(c.lags, 30);
    const cOscWindow w = AnalyseOscWindow(doc, s, c, 0, 100);
    ASSERT_TRUE(w.ok) << w.message;
    const std::pair<int, float> ref[] = {{0, 0.9313301f},     {5, 0.13047716f}, {11, -0.807733f},
                                         {18, -0.001668208f}, {25, 0.6441025f}, {29, 0.21619177f}};
    for (const auto& [k, v] : ref) EXPECT_NEAR(w.acf[std::size_t(k)], v, 1e-6) << k;
    EXPECT_EQ(w.trough, 11);
    EXPECT_EQ(w.peak, 25);
    EXPECT_EQ(w.period, 26);
    EXPECT_NEAR(w.index, 0.725917752735293, 1e-6);
}

// Windows of 30 samples every 10: runs k non-rhythmic windows apart merge when (k + 1) x 10 <= 30.
TEST(EventOsc, MergeRule)
{
    const struct {
        std::vector<char> flags;
        CTable events;
    } cases[] = {
        {{1, 1, 1, 0, 1, 1, 1, 0}, {{0, 90}}},
        {{1, 1, 1, 0, 0, 1, 1, 1, 0}, {{0, 100}}},
        {{1, 1, 1, 0, 0, 0, 1, 1, 1, 0}, {{0, 50}, {60, 110}}},
        {{0, 1, 1}, {{10, 500}}},   // open at the end: to the region's end
        {{0, 0}, {}},
    };
    for (const auto& c : cases) {
        CArrayDoc doc({std::vector<float>(10, 0.0f)});
        OscEventsFromWindows(c.flags, 0, 10, 30, 500, *doc.GetEventChan(0));
        EXPECT_EQ(TableOf(doc, 0), c.events) << c.flags.size();
    }
}

// A 20 ms sine burst from 1000 to 2000 ms in a 3 s trace of zeros at 1 kHz: the zero windows cannot be
// analysed (no variance); they are reported once and the scan goes on to find the burst, whose stored
// period is 20 ms.
TEST(EventOsc, SineBurstPeriodAndConstantWindows)
{
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    std::vector<float> x(3000, 0.0f);
    for (int i = 1000; i < 2000; ++i) x[std::size_t(i)] = float(std::sin(2 * M_PI * i / 20.0));
    CArrayDoc doc({x});
    CEventOscSettings s = OscSettings(40, 120, 40);
    ASSERT_TRUE(AnalyseOsc(doc, s));
    const CTable t = TableOf(doc, 1);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_LE(t[0].first, 1120);
    EXPECT_GE(t[0].first, 880);
    EXPECT_GE(t[0].second, 1880);
    EXPECT_LE(t[0].second, 2120);
    EXPECT_FLOAT_EQ(doc.GetEventChan(1)->GetEvent(0)->GetValue(), 20.0f);
    EXPECT_EQ(doc.GetEventChan(1)->GetType(), 14);
    const std::string& errors = numerics::ProcessErrorText();
    EXPECT_NE(errors.find("Data have zero variance: cannot calculate autocovariance. (window at 0.000 ms)"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(host.messages.empty());

    // Too short a window for any coefficients: reported, nothing written.
    numerics::ProcessErrorText().clear();
    PutEvents(doc, 2, {{5, 6}});
    CEventOscSettings shortWindow = OscSettings(10, 15, 5);
    shortWindow.m_DestChan = 2;
    EXPECT_FALSE(AnalyseOsc(doc, shortWindow));
    EXPECT_EQ(TableOf(doc, 2), (CTable{{5, 6}}));
    EXPECT_NE(numerics::ProcessErrorText().find("Not enough data: cannot calculate autocovariance."),
              std::string::npos);
    numerics::ProcessErrorText().clear();
}

namespace {

CEventRhythmDetectSettings RhythmSettings(int window, float maxCV)
{
    CEventRhythmDetectSettings s;
    s.m_nAnalysisRgn = CEventRhythmDetectSettings::kWholeFile;
    s.m_SourceChan = 0;
    s.m_DestChan = 1;
    s.m_nWindow = window;
    s.m_fMaxCV = maxCV;
    return s;
}

// One-sample events at the given starts.
void PutStarts(CDataDoc& doc, int chan, const std::vector<int>& starts)
{
    for (int st : starts) doc.GetEventChan(chan)->AddEvent(std::make_unique<CEventSK>(st, st + 1, 0.0f, 0, 0));
}

}   // namespace

// W = 3: 6 intervals (2W) are enough, 5 are refused with the message (interactively) or a line of the
// report (batch), and the destination stays as it was. A CV equal to the maximum is not regular.
TEST(EventRhythm, IntervalCountAndRegularity)
{
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    {
        CArrayDoc doc({std::vector<float>(200, 0.0f)});
        PutStarts(doc, 0, {0, 10, 20, 30, 40, 50, 60});
        CEventRhythmDetectSettings s = RhythmSettings(3, 0.25f);
        EXPECT_TRUE(AnalyseRhythmEvents(doc, s));
        // The open episode ends one sample after the region's last source event.
        EXPECT_EQ(TableOf(doc, 1), (CTable{{0, 61}}));
        EXPECT_EQ(doc.GetEventChan(1)->GetType(), 12);
        EXPECT_EQ(doc.GetEventChan(1)->GetName(), "Rhythm in events");
        s.m_fMaxCV = 0.0f;   // every CV is 0: equal to the maximum, not below it
        EXPECT_TRUE(AnalyseRhythmEvents(doc, s));
        EXPECT_EQ(TableOf(doc, 1), CTable{});
    }
    CArrayDoc doc({std::vector<float>(200, 0.0f)});
    PutStarts(doc, 0, {0, 10, 20, 30, 40, 50});
    PutEvents(doc, 1, {{3, 4}});
    CEventRhythmDetectSettings s = RhythmSettings(3, 0.25f);
    EXPECT_FALSE(AnalyseRhythmEvents(doc, s));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("(i.e. 6 intervals or more)"), std::string::npos);
    EXPECT_EQ(TableOf(doc, 1), (CTable{{3, 4}}));
    s.SetBatchMode(1);
    EXPECT_FALSE(AnalyseRhythmEvents(doc, s));
    EXPECT_EQ(host.messages.size(), 1u);   // no message box in a batch
    EXPECT_NE(numerics::ProcessErrorText().find("Rhythm in events: There must be at least 2 x"), std::string::npos);
    numerics::ProcessErrorText().clear();
    CArrayDoc empty({std::vector<float>(200, 0.0f)});
    EXPECT_FALSE(AnalyseRhythmEvents(empty, s));
    EXPECT_NE(numerics::ProcessErrorText().find(kRhythmNoEventsText), std::string::npos);
    numerics::ProcessErrorText().clear();
}

// Short runs within limits: a run of 3 cut short inside the stretch is kept (minimum 3), one that
// reaches the stretch's last event needs 4; the limits are strict.
TEST(EventRhythm, RunsWithinLimits)
{
    const struct {
        const char* what;
        std::vector<int> starts;
        int lower, upper;
        CTable runs;
    } cases[] = {
        {"3 interrupted", {0, 10, 20, 30, 100}, 5, 15, {{0, 31}}},
        {"3 reaching the end", {0, 10, 20, 30}, 5, 15, {}},
        {"4 reaching the end", {0, 10, 20, 30, 40}, 5, 15, {{0, 41}}},
        {"interval at the lower limit", {0, 10, 20, 30, 40}, 10, 15, {}},
        {"interval at the upper limit", {0, 10, 20, 30, 40}, 5, 10, {}},
    };
    for (const auto& c : cases) {
        CArrayDoc doc({std::vector<float>(200, 0.0f)});
        PutStarts(doc, 0, c.starts);
        FindRunsWithinLimits(*doc.GetEventChan(0), 0, int(c.starts.size()) - 1, c.lower, c.upper, 3,
                             *doc.GetEventChan(1));
        EXPECT_EQ(TableOf(doc, 1), c.runs) << c.what;
    }
    int lower = 0, upper = 0;
    ASSERT_TRUE(EstimateIntervalLimits(std::vector<int>(9, 10), 4.0f, lower, upper));
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 11);
    // Median 12 (index 4 of 8), first quartile 10 (index 2 of the lower half), s = 2 x 1.4826.
    ASSERT_TRUE(EstimateIntervalLimits({15, 8, 14, 9, 13, 10, 12, 11}, 1.0f, lower, upper));
    EXPECT_EQ(lower, 9);
    EXPECT_EQ(upper, 15);
    EXPECT_FALSE(EstimateIntervalLimits({}, 1.0f, lower, upper));
}

// Episodes [0, 31) and [60, 121) around one long interval (W = 3): the 29 ms gap closes when the
// allowed gap is 3 x the mean interval before it (10 ms), not at 2.5 x.
TEST(EventRhythm, GapMerging)
{
    CScriptedHost host;
    for (const auto& [allowed, expected] :
         {std::pair{3.0f, CTable{{0, 121}}}, std::pair{2.5f, CTable{{0, 31}, {60, 121}}}}) {
        CArrayDoc doc({std::vector<float>(200, 0.0f)});
        PutStarts(doc, 0, {0, 10, 20, 30, 60, 70, 80, 90, 100, 110, 120});
        CEventRhythmDetectSettings s = RhythmSettings(3, 0.1f);
        s.m_bMergeGaps = 1;
        s.m_fAllowedGap = allowed;
        EXPECT_TRUE(AnalyseRhythmEvents(doc, s));
        EXPECT_EQ(TableOf(doc, 1), expected) << allowed;
    }
}

// A short run found within the learnt limits at the start of the channel ends at event 4, before a
// whole window of intervals: the mean interval before the gap is taken from the 4 intervals there
// are (10 ms). W = 6; the long episode alternates 9 and 11 samples (limits 0 and 23 with k = 4).
TEST(EventRhythm, GapMergeAfterAShortRunAtTheStart)
{
    CScriptedHost host;
    std::vector<int> starts = {0, 10, 20, 30, 40};
    for (int at = 100, k = 0; k <= 30; ++k, at += k % 2 ? 9 : 11) starts.push_back(at);
    const int last = starts.back();
    for (const auto& [allowed, expected] :
         {std::pair{6.0f, CTable{{0, last + 1}}}, std::pair{5.5f, CTable{{0, 41}, {100, last + 1}}}}) {
        CArrayDoc doc({std::vector<float>(1000, 0.0f)});
        PutStarts(doc, 0, starts);
        CEventRhythmDetectSettings s = RhythmSettings(6, 0.25f);
        s.m_bUseLimits = 1;
        s.m_bMergeGaps = 1;
        s.m_fAllowedGap = allowed;
        EXPECT_TRUE(AnalyseRhythmEvents(doc, s));
        EXPECT_EQ(TableOf(doc, 1), expected) << allowed;
        EXPECT_EQ(s.m_nLimitLower, 0);
        EXPECT_EQ(s.m_nLimitUpper, 23);
    }
}

// Interval limits typed far beyond any recording (3e9 samples at 1 ms) allow every interval: the
// alternating 9/11 intervals (too irregular for the CV rule) form one run within 0 .. 3e9.
TEST(EventRhythm, LimitsBeyondTwoToThe31SamplesAllowEveryInterval)
{
    CScriptedHost host;
    std::vector<int> starts;
    for (int at = 0, k = 0; k <= 10; ++k, at += k % 2 ? 9 : 11) starts.push_back(at);
    CArrayDoc doc({std::vector<float>(200, 0.0f)});
    PutStarts(doc, 0, starts);
    CEventRhythmDetectSettings s = RhythmSettings(3, 0.01f);
    s.m_bUseLimits = 1;
    s.m_fIntervalMin = 0.0f;
    s.m_fIntervalMax = 3e9f;
    EXPECT_TRUE(AnalyseRhythmEvents(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{0, starts.back() + 1}}));
}
