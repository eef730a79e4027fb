// De-buzz: the cycle geometry, the sliding template against a direct numpy evaluation, pure
// interference removed exactly, short runs in memory and streamed, the limit exclusion, the
// dialog's sweeps and the settings file.
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/DebuzzBlock.h"
#include "filters/DebuzzSettings.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "transforms/DataTransform.h"

namespace {

CDebuzzSettings Debuzz(double periodMs, int cycles)
{
    CDebuzzSettings s;
    s.m_NoiseInterval = periodMs;
    s.m_CyclesInAverage = cycles;
    return s;
}

// A drifting, growing 1 kHz hum with its second harmonic, sampled at 8 kHz (L = 8).
float Hum(int, int i)
{
    return float(0.01 * i + (1.0 + 0.02 * i) * std::sin(2.0 * M_PI * i / 8.0 + 0.3) + 0.5 * std::cos(4.0 * M_PI * i / 8.0));
}

// One cycle of interference (mean 1) repeated exactly.
constexpr float kCycle[8] = {1, 3, -2, 0, 4, 2, -1, 1};

}  // namespace

class DebuzzTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(DebuzzTest, CycleLengthRoundsUpAnInexactPeriod)
{
    EXPECT_EQ(DebuzzCycleLength(20.0, 0.125), 160);
    EXPECT_EQ(DebuzzCycleLength(20.0, 0.1), 201);   // fmod(20, 0.1) is about 0.1 in double
    EXPECT_EQ(DebuzzCycleLength(1000.0 / 60.0, 0.1), 167);
    EXPECT_EQ(DebuzzCycleLength(1.0, 0.125), 8);
    EXPECT_EQ(DebuzzCycleLength(0.0, 0.125), 0);
}

TEST_F(DebuzzTest, SlidingTemplateMatchesNumpy)
{
    // numpy 1.24, the hum above as float32: cycle m (8 samples from 8m) minus the mean of cycles
    // lo .. lo + 3, lo = clamp(m - 1, 0, 8) (cycles 0 .. 11 fit before sample 100), plus that
    // template's mean; the last partial cycle uses the template's first values.
    const int idx[] = {0, 5, 15, 23, 40, 57, 75, 81, 90, 99};
    const double ref[] = {-0.061943938, 0.221258368, 0.126305785, 0.206305766, 0.385339318,
                          0.498221791,  0.691656031, 0.879740067, 1.118261643, 1.155605234};
    CMemDoc doc(1, 100, 0.125, Hum);
    CDebuzzSettings s = Debuzz(1.0, 4);
    std::vector<float> streamed;
    const std::vector<float> memory = RunBoth(doc, 100, s, &streamed);
    ASSERT_EQ(memory.size(), 100u);
    EXPECT_EQ(memory, streamed);
    for (std::size_t k = 0; k < std::size(idx); ++k) EXPECT_NEAR(memory[std::size_t(idx[k])], ref[k], 2e-6) << idx[k];
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DebuzzTest, PureInterferenceBecomesItsMeanToTheLastSample)
{
    // 12.5 cycles: the last, partial one is corrected with the template's first values.
    CMemDoc doc(1, 100, 0.125, [](int, int i) { return kCycle[i % 8] + 5.0f; });
    CDebuzzSettings s = Debuzz(1.0, 5);
    std::vector<float> streamed;
    const std::vector<float> memory = RunBoth(doc, 100, s, &streamed);
    EXPECT_EQ(memory, streamed);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(memory[i], 6.0f) << i;

    // P = 1 ms at 0.1 ms: L = 11, each cycle overlaps the next by one sample; the hum of period 10
    // samples is still removed, leaving the template's mean over its 11 samples, 285 / 11.
    CMemDoc tenth(1, 200, 0.1, [](int, int i) { return float((i % 10) * (i % 10)); });
    std::vector<float> s2;
    CDebuzzSettings p = Debuzz(1.0, 4);
    const std::vector<float> m2 = RunBoth(tenth, 200, p, &s2);
    EXPECT_EQ(m2, s2);
    for (std::size_t i = 0; i < 200; ++i) EXPECT_NEAR(m2[i], 285.0f / 11.0f, 2e-5f) << i;
}

TEST_F(DebuzzTest, ShortRunCorrectsWithFewerCyclesInMemoryAndStopsStreamed)
{
    // 31 cycles of 8 samples: 30 fit before the end (s(k) + L < n).
    CMemDoc doc(1, 248, 0.125, [](int, int i) { return kCycle[i % 8]; });
    CDebuzzSettings s = Debuzz(1.0, 50);
    CDataTransform tr(doc);
    std::valarray<float> in, out;
    tr.SetReadPosition(0);
    tr.ReadTraceSamples(in, 0, 248);
    ASSERT_TRUE(tr.RunTraceFilter(nullptr, 0, 248, s, in, out));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Only enough data to average 30 of 50 requested noise cycles.\nReduce number to "
                                     "average (or if in Preview, extend viewport).");
    for (float v : out) EXPECT_FLOAT_EQ(v, 1.0f);

    host.messages.clear();
    CMemFile file;
    CArchive ar(file, CArchive::store);
    tr.SetReadPosition(0);
    std::valarray<float> none, unused;
    EXPECT_FALSE(tr.RunTraceFilter(&ar, 0, 248, s, none, unused));
    ar.Close();
    EXPECT_TRUE(file.Data().empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "File or episode too short to acquire requisite number of noise cycles in average "
                                     "noise template. Reduce number to average.");

    // A run no longer than one cycle has nothing to average: it stays as it was.
    host.messages.clear();
    CMemDoc tiny(1, 6, 0.125, [](int, int i) { return float(i); });
    CDataTransform t2(tiny);
    std::valarray<float> in2(6), out2;
    for (int i = 0; i < 6; ++i) in2[std::size_t(i)] = float(i);
    ASSERT_TRUE(t2.RunTraceFilter(nullptr, 0, 6, s, in2, out2));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out2[std::size_t(i)], float(i));
    EXPECT_EQ(host.messages.at(0).text.substr(0, 36), "Only enough data to average 0 of 50 ");
}

TEST_F(DebuzzTest, LimitLevelsKeepASpikyCycleOutOfTheAverageButCorrectIt)
{
    // Interference of peak-to-peak 6 with a spike of 20 in cycle 3 (sample 26).
    const auto spiky = [](int, int i) { return kCycle[i % 8] + (i == 26 ? 20.0f : 0.0f); };
    CMemDoc doc(1, 96, 0.125, spiky);
    CDebuzzSettings s = Debuzz(1.0, 4);
    s.m_UseLimitCursors = 1;
    s.m_UpperLimit = 5.0f;
    s.m_LowerLimit = -5.0f;   // allowed range 10: only the spiky cycle is excluded
    std::vector<float> streamed;
    const std::vector<float> memory = RunBoth(doc, 96, s, &streamed);
    EXPECT_EQ(memory, streamed);
    for (std::size_t i = 0; i < 96; ++i) EXPECT_FLOAT_EQ(memory[i], i == 26 ? 21.0f : 1.0f) << i;

    // Without the levels the spike leaks into the template of its neighbours (20 / 4 = 5).
    s.m_UseLimitCursors = 0;
    const std::vector<float> leaky = RunBoth(doc, 96, s, &streamed);
    EXPECT_NEAR(leaky[2], 1.0f - 5.0f + 20.0f / 32.0f, 1e-5f);
    // Levels never worked out by the graph (a batch run) exclude nothing.
    CDebuzzSettings batch = Debuzz(1.0, 4);
    batch.m_UseLimitCursors = 1;
    EXPECT_FALSE(batch.UsesLimits());
    EXPECT_EQ(RunBoth(doc, 96, batch, &streamed), leaky);
}

TEST_F(DebuzzTest, GappedTraceRestartsTheCyclesInEveryRun)
{
    // Runs of 40 valid, 5 gap, 60 valid samples; the interference restarts at each run's start.
    CMemDoc doc(1, 105, 0.125, [](int, int i) { return i < 45 ? kCycle[i % 8] : kCycle[(i - 45) % 8]; }, {40, 5, 60});
    CDebuzzSettings s = Debuzz(1.0, 3);
    s.m_AddMode = 0;
    s.m_TraceList = "1";
    s.SetDoc(&doc);
    CDataTransform tr(doc);
    CMemFile file;
    CArchive ar(file, CArchive::store);
    ASSERT_TRUE(tr.TransformOneTrace(ar, 0, s));
    ar.Close();
    const std::vector<float> v = FloatsOf(file);
    ASSERT_EQ(v.size(), 100u);   // the valid samples
    for (float x : v) EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(DebuzzTest, SweepsOfTheGraphAndMaxCycles)
{
    // 2,000 samples at 0.1 ms (200 ms): 60 Hz gives 12 whole cycles and lowers N to 7.
    CMemDoc doc(2, 2000, 0.1, [](int t, int i) { return float(t) + float(i % 200) * 0.01f; });
    CDebuzzSettings s;
    s.m_NoiseInterval = 1000.0 / 60.0;
    s.UpdateMaxCycles(doc);
    EXPECT_EQ(s.m_MaxCycles, 12);
    EXPECT_EQ(s.m_CyclesInAverage, 7);
    EXPECT_EQ(s.m_CyclesPerAverage, 12);
    s.m_NoiseInterval = 20.0;
    s.UpdateMaxCycles(doc);
    EXPECT_EQ(s.m_MaxCycles, 10);
    EXPECT_EQ(s.m_CyclesInAverage, 5);

    // Sweeps start at 0, 20, 40 ... ms (samples 0, 200 ...) and are 201 samples long; the ramp of
    // period 200 samples makes every sweep's shifted start equal the first value 1.0 (trace 2).
    s.m_CyclesInAverage = 3;
    const SDebuzzSweeps w = CollectDebuzzSweeps(doc, 1, s, false, 0.0f, 0.0f);
    EXPECT_EQ(w.length, 201);
    EXPECT_FLOAT_EQ(w.first, 1.0f);
    ASSERT_EQ(w.numAccepted, 3);
    ASSERT_EQ(w.sweeps.size(), 3u);
    EXPECT_FLOAT_EQ(w.average[0], 1.0f);
    EXPECT_NEAR(w.average[199], 1.0f + 1.99f, 1e-5f);
    EXPECT_NEAR(w.average[200], 1.0f, 1e-5f);   // the next cycle's first sample
    // Levels at 2.5 and 0: every sweep rises above 2.5 and is rejected; 4N sweeps are tried.
    const SDebuzzSweeps r = CollectDebuzzSweeps(doc, 1, s, true, 2.5f, 0.0f);
    EXPECT_EQ(r.numAccepted, 0);
    EXPECT_EQ(r.sweeps.size(), 9u);   // i P < 199.9 - 20 stops at i = 9, before 4N = 12
    EXPECT_TRUE(r.average.empty());
}

TEST_F(DebuzzTest, SettingsFileAndHistoryTexts)
{
    CDebuzzSettings s;
    s.m_MaxCycles = 77;
    s.m_CyclesInAverage = 12;
    s.m_CyclesPerAverage = 34;
    s.m_NoiseInterval = 1000.0 / 60.0;
    s.m_UseLimitCursors = 1;
    s.m_Trace = 3;
    s.m_UpperFraction = 0.2f;
    s.m_LowerFraction = 0.7f;
    s.m_UpperLimit = 1.5f;
    s.m_LowerLimit = -0.5f;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CDebuzzSettings r;
    {
        CArchive ar(file, CArchive::load);
        r.Serialize(ar);
    }
    EXPECT_EQ(r.m_MaxCycles, 77);
    EXPECT_EQ(r.m_CyclesInAverage, 12);
    EXPECT_EQ(r.m_CyclesPerAverage, 34);
    EXPECT_EQ(r.m_NoiseInterval, 1000.0 / 60.0);
    EXPECT_EQ(r.m_UseLimitCursors, 1);
    EXPECT_EQ(r.m_Trace, 3);
    EXPECT_FLOAT_EQ(r.m_UpperFraction, 0.2f);
    EXPECT_FLOAT_EQ(r.m_LowerFraction, 0.7f);
    EXPECT_TRUE(std::isnan(r.m_UpperLimit));   // the limit values are not stored

    EXPECT_EQ(s.GetRuntimeClassName(), "CDebuzz");
    EXPECT_EQ(s.GetBatchName(), "Debuzz");
    EXPECT_EQ(s.GetParamLines(), "Trace: 3\r\nNoise interval: 16.666667\r\nNumber of cycles in average: 12\r\n"
                                 "Outlier limits: upper 1.500000, lower -0.500000\r\n");
    const std::string log = s.GetLogHeader();
    EXPECT_NE(log.find("De-buzz transform parameters:\r\n"), std::string::npos);
    EXPECT_NE(log.find("Add trace mode\r\n"), std::string::npos);
    EXPECT_TRUE(s.IsKindOf("CTransformTraceDlg"));
}
