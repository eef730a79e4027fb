// Whole-file transforms of the sample rate and the traces: reduce, increase and change the sample
// interval, subtract a trace, delete traces. Each runs through the transform runner on a native file
// and the output is read back.
#include <cmath>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "app/BatchBaseSettings.h"
#include "doc/Annotation.h"
#include "doc/EventChan.h"
#include "doc/Marker.h"
#include "transforms/ChangeTimebaseSettings.h"
#include "transforms/InterpolateSettings.h"
#include "transforms/ReduceSettings.h"
#include "transforms/SubtractTraceSettings.h"
#include "transforms/TraceAlignSettings.h"
#include "transforms/TraceDeleteSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

class TransformRateTest : public CTransformFileTest {
protected:
    static void AddEvent(CDataDoc& doc, int chan, int start, int end)
    {
        doc.EventChans().AddEvent(chan, std::make_unique<CEventSK>(start, end, 0.0f, 0, 0));
    }
    static std::vector<float> Trace(CDataDoc& doc, int t) { return ReadAllSamples(doc)[std::size_t(t)]; }
    static std::vector<float> Valid(CDataDoc& doc, int t)
    {
        // The stored (valid) samples of trace t, in order.
        const auto all = Trace(doc, t);
        std::vector<float> out;
        int pos = 0;
        const auto& runs = doc.GetTraceSegments(t);
        for (std::size_t r = 0; r < runs.size(); pos += runs[r], ++r)
            if (r % 2 == 0) out.insert(out.end(), all.begin() + pos, all.begin() + pos + runs[r]);
        return out;
    }
};

TEST_F(TransformRateTest, ReduceByTwoInEachModeAndMovesEvents)
{
    struct Case {
        int mode;
        std::vector<float> in, out;
    } cases[] = {
        {CReduceSettings::kAverage, {1, 3, 5, 7, 9}, {2, 6}},   // the odd sample at the end is dropped
        {CReduceSettings::kDecimate, {1, 3, 5, 7, 9}, {1, 5}},
        {CReduceSettings::kMaxMin, {1, 3, 5, 7, 9, 11, 13, 15}, {7, 1, 15, 9}},
    };
    for (const Case& c : cases) {
        const std::vector<float> in = c.in;
        CMemDoc doc(1, int(in.size()), 0.1, [&in](int, int i) { return in[std::size_t(i)]; });
        AddEvent(doc, 0, 10, 11);
        AddEvent(doc, 1, 10, 10);
        AddEvent(doc, 998, 4, 9);   // channel 999: kept whatever the channel option (26 here)
        CReduceSettings s;
        s.m_Factor = 2;
        s.m_Mode = c.mode;
        auto out = Run(doc, s);
        ASSERT_TRUE(out) << c.mode;
        EXPECT_EQ(Trace(*out, 0), c.out) << c.mode;
        EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.2);
        EXPECT_EQ(out->GetEventStart(0, 0), 5);
        EXPECT_EQ(out->GetEventEnd(0, 0), 6);
        EXPECT_EQ(out->GetEventStart(1, 0), 5);
        EXPECT_EQ(out->GetEventEnd(1, 0), 6);   // moved one past the start
        ASSERT_EQ(out->GetNumEvents(998), 1);
        EXPECT_EQ(out->GetEventStart(998, 0), 2);
        EXPECT_EQ(out->GetEventEnd(998, 0), 4);
        EXPECT_NE(out->GetHistoryText().find("Frequency divisor factor: 2\r\nMode: "), std::string::npos);
    }
}

TEST_F(TransformRateTest, ReduceASineMatchesNumpyBlockStatistics)
{
    // x = float32(sin(2 pi 0.01 i)), i < 403, factor 4. numpy 1.24: x[:400].reshape(-1, 4).mean(1)
    // (in double), x[:400:4], and with factor 4 in max/min mode reshape(-1, 8).max(1) / .min(1).
    CMemDoc doc(2, 403, 0.05, [](int t, int i) { return float((t + 1) * std::sin(2 * std::numbers::pi * 0.01 * i)); });
    const int idx[] = {0, 1, 10, 50, 99};
    const double mean[] = {0.09387626685202122, 0.3379026800394058, 0.507786251604557, 0.09387626685202154,
                           -0.15604873932898045};
    const double first[] = {0.0, 0.24868988990783691, 0.5877852439880371, 0.0, -0.24868988990783691};
    CReduceSettings s;
    s.m_Factor = 4;
    for (int mode : {0, 1}) {
        s.m_Mode = mode;
        auto out = Run(doc, s);
        ASSERT_TRUE(out);
        const auto v = Trace(*out, 0);
        const auto v2 = Trace(*out, 1);
        ASSERT_EQ(v.size(), 100u);
        for (int k = 0; k < 5; ++k) {
            const double want = mode == 0 ? mean[k] : first[k];
            EXPECT_NEAR(v[std::size_t(idx[k])], want, 1e-6) << mode << " " << idx[k];
            EXPECT_NEAR(v2[std::size_t(idx[k])], 2 * want, 2e-6);
        }
    }
    s.m_Mode = CReduceSettings::kMaxMin;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    const auto v = Trace(*out, 0);
    ASSERT_EQ(v.size(), 100u);   // 50 groups of 8, two samples each
    const int groups[] = {0, 10, 49};
    const double hi[] = {0.4257792830467224, -0.728968620300293, -0.06279052048921585};
    const double lo[] = {0.0, -0.9510565400123596, -0.4817536771297455};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(v[std::size_t(2 * groups[k])], float(hi[k]));
        EXPECT_FLOAT_EQ(v[std::size_t(2 * groups[k] + 1)], float(lo[k]));
    }
}

TEST_F(TransformRateTest, ReduceKeepsGapsByEachGroupsFirstSample)
{
    // Runs 5 valid, 3 gap, 4 valid: samples 0-4 and 8-11 valid (value = index).
    CMemDoc doc(1, 12, 1.0, [](int, int i) { return float(i); }, {5, 3, 4});
    CReduceSettings s;
    s.m_Factor = 2;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    // Groups start at 0, 2, 4 (valid: 4's partner 5 is a gap, so its average is 4), 6 (gap), 8, 10.
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{3, 1, 2}));
    EXPECT_EQ(Valid(*out, 0), (std::vector<float>{0.5f, 2.5f, 4.0f, 8.5f, 10.5f}));
}

TEST_F(TransformRateTest, ReducedRunsFollowEachGroupsFirstSampleWhateverTheRuns)
{
    // Leading gaps, empty runs, runs shorter and longer than a group, a tail of partial groups: the
    // output's runs against the validity of each group's first sample, counted one group at a time.
    const std::vector<CSegmentList> cases = {{0, 3, 5, 1, 0, 2, 4}, {7, 1, 1, 1, 8}, {2, 9, 2}, {12}};
    for (const CSegmentList& runs : cases)
        for (const int factor : {2, 3, 5}) {
            int total = 0;
            for (const int r : runs) total += r;
            std::vector<bool> valid;
            for (std::size_t r = 0; r < runs.size(); ++r) valid.insert(valid.end(), std::size_t(runs[r]), r % 2 == 0);
            CSegmentList expected;
            bool state = true;
            int run = 0;
            for (int g = 0; g < total / factor; ++g) {
                if (valid[std::size_t(g * factor)] != state) {
                    expected.push_back(run);
                    run = 0;
                    state = !state;
                }
                ++run;
            }
            expected.push_back(run);

            CMemDoc doc(
                1, total, 1.0, [](int, int i) { return float(i); }, runs);
            CReduceSettings s;
            s.m_Factor = factor;
            s.m_Mode = CReduceSettings::kDecimate;
            auto out = Run(doc, s);
            ASSERT_TRUE(out);
            EXPECT_EQ(out->GetTraceSegments(0), expected) << "runs of " << runs.size() << ", factor " << factor;
        }
}

TEST_F(TransformRateTest, IncreaseLinearlyHoldsTheLastSampleOfEachStretch)
{
    CMemDoc ramp(1, 3, 1.0, [](int, int i) { return float(2 * i); });
    AddEvent(ramp, 0, 10, 12);
    CInterpolateSettings s;
    s.m_Type = CInterpolateSettings::kLinear;
    auto out = Run(ramp, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(Trace(*out, 0), (std::vector<float>{0, 1, 2, 3, 4, 4}));
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.5);
    EXPECT_EQ(out->GetEventStart(0, 0), 20);
    EXPECT_EQ(out->GetEventEnd(0, 0), 24);

    // 0, gap, 3 at M = 3: each valid sample is held for its three outputs; the gap grows to 3.
    CMemDoc gapped(1, 3, 1.0, [](int, int i) { return float(i); }, {1, 1, 1});
    s.m_Multiplier = 3;
    out = Run(gapped, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{3, 3, 3}));
    EXPECT_EQ(Valid(*out, 0), (std::vector<float>{0, 0, 0, 2, 2, 2}));
}

TEST_F(TransformRateTest, IncreaseByFilterMatchesScipyUpfirdn)
{
    // x = float32(sin(2 pi 0.05 i)), 64 samples. scipy 1.10.1:
    //   h = firwin(201, 0.48, window='blackman', fs=M); y = upfirdn(h * M, x, up=M)[100:100 + 64 M]
    struct Ref {
        int index;
        double value;
    };
    const std::vector<Ref> m2 = {{0, 0.0031746136957544837}, {1, 0.1279262244184104}, {5, 0.698267232983414},
                                 {40, 0.0003356926804825475}, {63, -0.4536315914982302}, {64, -0.5884377092377301},
                                 {65, -0.7076442038388256}, {100, 0.007853162596153483}, {127, 0.4226541103819045}};
    const std::vector<Ref> m3 = {{0, 0.003177174568236824}, {1, 0.07706606180359328}, {5, 0.5126665223973821},
                                 {40, -0.8665972967958722}, {63, 0.30892292644203534}, {64, 0.4065529533643044},
                                 {65, 0.49989812977187414}, {100, -0.8659857732310711}, {191, 0.2722325415606962}};
    CMemDoc doc(1, 64, 1.0, [](int, int i) { return float(std::sin(2 * std::numbers::pi * 0.05 * i)); });
    for (int m : {2, 3}) {
        CInterpolateSettings s;
        s.m_Multiplier = m;
        auto out = Run(doc, s);
        ASSERT_TRUE(out);
        const auto v = Trace(*out, 0);
        ASSERT_EQ(v.size(), std::size_t(64 * m));
        for (const Ref& r : m == 2 ? m2 : m3) EXPECT_NEAR(v[std::size_t(r.index)], r.value, 1e-5) << m << " " << r.index;
        EXPECT_NE(out->GetHistoryText().find("Type: Filter (specs in following transform)"), std::string::npos);
    }
}

// The filter takes each episode as a stretch of its own: no sample of one episode reaches into the
// next, and each comes out as it does from a file holding that episode alone.
TEST_F(TransformRateTest, IncreaseByFilterTakesEachEpisodeOnItsOwn)
{
    CMemDoc episodic(1, 200, 1.0, [](int, int i) { return i < 100 ? 1000.0f : 0.0f; });
    for (int e = 0; e < 2; ++e) AddEvent(episodic, 0, e * 100, e * 100);
    episodic.SetEpisodic(1);
    CMemDoc alone(1, 100, 1.0, [](int, int) { return 1000.0f; });
    CInterpolateSettings s;
    s.m_Multiplier = 2;
    auto out = Run(episodic, s);
    ASSERT_TRUE(out);
    const auto v = Trace(*out, 0);
    auto single = Run(alone, s);
    ASSERT_TRUE(single);
    const auto w = Trace(*single, 0);
    ASSERT_EQ(v.size(), 400u);
    ASSERT_EQ(w.size(), 200u);
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_FLOAT_EQ(v[i], w[i]) << i;
        EXPECT_EQ(v[200 + i], 0.0f) << 200 + i;
    }
}

TEST_F(TransformRateTest, IncreaseByALargeFactorStillCutsAndRefusesWhatCannotBeStored)
{
    // M = 1,000: the filter spans enough source samples to rebuild a slow sine between them.
    const double f = 0.03;   // cycles per source sample
    CMemDoc doc(1, 200, 1.0, [f](int, int i) { return float(std::sin(2 * std::numbers::pi * f * i)); });
    CInterpolateSettings s;
    s.m_Multiplier = 1000;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    const auto v = Trace(*out, 0);
    ASSERT_EQ(v.size(), 200000u);
    double worst = 0.0;
    for (std::size_t j = 40000; j < 160000; j += 7)
        worst = std::max(worst, std::abs(v[j] - std::sin(2 * std::numbers::pi * f * double(j) / 1000.0)));
    EXPECT_LT(worst, 2e-3);

    // 30,000 samples x 100,000 does not fit a 32-bit count: refused, nothing written.
    CMemDoc longer(1, 30000, 1.0, [](int, int) { return 1.0f; });
    s.m_Multiplier = 100000;
    host.messages.clear();
    EXPECT_FALSE(Run(longer, s));
    EXPECT_NE(host.LastMessage().find("3000000000 samples per trace"), std::string::npos) << host.LastMessage();
    EXPECT_FALSE(fs::exists(dir.File("in_tr.skmr-dat")));
}

TEST_F(TransformRateTest, ChangeTimebaseKeepsTheSamplesAndRestoresFromASettingsFile)
{
    CMemDoc doc(2, 50, 0.1, [](int t, int i) { return float(t * 100 + i); });
    AddEvent(doc, 0, 7, 9);
    CChangeTimebaseSettings s;
    s.m_SampleInterval = 0.25;
    s.m_SampleFrequency = 4.0;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.25);
    EXPECT_EQ(ReadAllSamples(*out), ReadAllSamples(doc));
    EXPECT_EQ(out->GetEventStart(0, 0), 7);
    EXPECT_NE(out->GetHistoryText().find("New sample interval:\t0.250000\r\nNew sample frequency:\t4.000000\r\n"),
              std::string::npos);

    const std::string cfg = dir.File("tb.skmr-cfg");
    s.m_SampleInterval = 0.05;
    StoreSettingsFile(s, cfg);
    CChangeTimebaseSettings loaded;
    ASSERT_TRUE(LoadSettingsFile(loaded, cfg));
    EXPECT_DOUBLE_EQ(loaded.m_SampleInterval, 0.05);
    EXPECT_DOUBLE_EQ(loaded.m_SampleFrequency, 20.0);
}

TEST_F(TransformRateTest, SubtractTraceFromTheListedTracesKeepingGaps)
{
    // Runs 4 valid, 2 gap, 4 valid on every trace; trace t sample i = (t + 1) * 10 + i.
    CMemDoc doc(3, 10, 1.0, [](int t, int i) { return float((t + 1) * 10 + i); }, {4, 2, 4});
    CSubtractTraceSettings s;
    s.m_SourceTrace = 0;
    s.m_TraceList = "1-3";
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{4, 2, 4}));
    EXPECT_EQ(Valid(*out, 0), Valid(doc, 0));   // the source is unchanged
    EXPECT_EQ(Valid(*out, 1), std::vector<float>(8, 10.0f));
    EXPECT_EQ(Valid(*out, 2), std::vector<float>(8, 20.0f));

    s.m_TraceList = "";   // an empty list: a copy
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(ReadAllSamples(*out), ReadAllSamples(doc));

    s.m_TraceList = "2 4";   // a trace the file does not have
    host.messages.clear();
    EXPECT_FALSE(Run(doc, s));
    EXPECT_EQ(host.LastMessage(), "The selected data trace does not exist");
}

TEST_F(TransformRateTest, DeleteTracesRenumbersSettingsChannelsAndAnnotations)
{
    CMemDoc doc(3, 20, 1.0, [](int t, int i) { return float(t * 100 + i); });
    doc.SetTraceName(2, "third");
    doc.GetEventChan(0)->SetParentTrace(2);
    doc.GetEventChan(1)->SetParentTrace(1);
    AddEvent(doc, 0, 3, 5);
    doc.AddMarker(new CMarker(1.0, "m"));
    auto* note = new CAnnotation;
    note->m_Time = 2.0;
    note->m_Label = "on three";
    doc.AddTraceAnnotation(2, note);
    CTraceDeleteSettings s;
    s.m_TraceList = "2";
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 2);
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[1][4], 204.0f);
    EXPECT_EQ(out->GetTraceName(1), "third");
    EXPECT_EQ(out->GetTraceNumber(1), 1);
    EXPECT_EQ(out->GetEventChanParentTrace(0), 1);    // was trace 3
    EXPECT_EQ(out->GetEventChanParentTrace(1), -1);   // its trace is gone
    EXPECT_EQ(out->GetNumEvents(0), 1);
    EXPECT_EQ(out->GetNumMarkers(), 1);
    ASSERT_EQ(out->GetNumTraceAnnotations(1), 1);    // moved with its trace
    EXPECT_EQ(out->GetTraceAnnotation(1, 0)->m_Label, "on three");
    EXPECT_EQ(out->GetNumTraceAnnotations(2), 0);

    // All traces: only after Yes, leaving one trace of 20 inactive samples and the events.
    s.m_TraceList = "1-3";
    host.answers.push_back(IDNO);
    EXPECT_FALSE(Run(doc, s));
    EXPECT_FALSE(fs::exists(dir.File("in_tr.skmr-dat")));
    host.answers.push_back(IDYES);
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumTraces(), 1);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{0, 20}));
    EXPECT_EQ(out->GetNumEvents(0), 1);
    EXPECT_EQ(out->GetNumMarkers(), 1);

    s.m_TraceList = "4";
    EXPECT_FALSE(Run(doc, s));
    EXPECT_EQ(host.LastMessage(), "The selected data trace does not exist");
}

TEST_F(TransformRateTest, AlignTracesShiftsEachListedTraceToTheMastersMeanBetweenTheCursors)
{
    // Trace t sample i = 10 t + i, with a gap at 6-7 in every trace; cursors at 2 and 4 ms (samples
    // 2-4): means 3, 13, 23.
    CMemDoc doc(3, 12, 1.0, [](int t, int i) { return float(10 * t + i); }, {6, 2, 4});
    CTraceAlignSettings s;
    s.m_MasterTrace = 1;
    s.m_TraceList = "1-3";
    s.m_HaveCursorTimes = true;
    s.m_StartTime = 2.0;
    s.m_EndTime = 4.0;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(2), (CSegmentList{6, 2, 4}));
    EXPECT_EQ(Valid(*out, 0), Valid(doc, 0));
    EXPECT_EQ(Valid(*out, 1), Valid(doc, 0));
    EXPECT_EQ(Valid(*out, 2), Valid(doc, 0));

    // Equal cursors: one sample each (sample 5: 5 and 15).
    s.m_EndTime = 2.0;
    s.m_StartTime = 2.0;
    s.m_TraceList = "2";
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(Valid(*out, 1), Valid(doc, 0));
    EXPECT_EQ(Valid(*out, 2), Valid(doc, 2));   // not listed

    struct Case {
        double start, end;
        int master;
        std::string list, message;
    } refusals[] = {
        {4.0, 2.0, 1, "1-3", "The end cursor must be after the start cursor. Aborting."},
        {2.0, 4.0, 2, "2", "You have only selected the master trace to process; need at least one more trace."},
        {2.0, 4.0, 1, "2 5", "The selected data trace does not exist"},
    };
    for (const Case& c : refusals) {
        s.m_StartTime = c.start;
        s.m_EndTime = c.end;
        s.m_MasterTrace = c.master;
        s.m_TraceList = c.list;
        host.messages.clear();
        EXPECT_FALSE(Run(doc, s)) << c.message;
        EXPECT_EQ(host.LastMessage(), c.message);
    }
}
