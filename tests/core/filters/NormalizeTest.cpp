// Normalisation: each range choice and each baseline source against numpy/scipy on the sine with a
// step (shifted by 3), in memory and streamed; flat data and zero baselines refused instead of
// divided by; sections treated independently; the settings file and the history text.
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/NormalizeSettings.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

namespace {

// Compares normalised traces with reference arrays, one for each tested pair of range choice and
// baseline source, and checks the refusals that stand in for a division by zero. Each reference
// row is run in memory and streamed through RunNormalize, which returns the samples in the same
// form for both routes. The baseline a run settled on is read back from m_F0Used in the settings,
// so these are passed as non-const and built anew for most cases. Section handling is tested one
// level higher, through TransformTraces and a written data file, because it concerns several runs
// of one trace.
struct SNormalizeReference {
    const char* name;
    int choice, source;
    std::vector<float> expected;
};

// numpy 1.24 / scipy 1.10.1 on x = kFilterSignal + 3 (double precision); camera baseline 0.25 and
// F0 offset 0.5 for delta F/F0, half window 3 samples, percentile 20.
const SNormalizeReference kNormalizeReferences[] = {
    // (x - min) / (max - min)
    {"0:1", 0, 0,
     {0.2346683f, 0.4416826f, 0.6310304f, 0.5603075f, 0.6743608f, 0.514822f, 0.5400595f, 0.5326535f, 0.2801537f,
      0.2550811f, 0.0202479f, 0.04548543f, 0.1133738f, 0.0f, 0.1567042f, 0.1186248f, 0.3256392f, 0.5326535f,
      0.4945741f, 0.6512783f, 0.8411408f, 0.9090291f, 0.9342666f, 0.6994334f, 0.6743608f, 0.421861f, 0.414455f,
      0.4396925f, 0.2801537f, 0.3942071f, 0.3234841f, 0.5128319f, 0.7198462f, 0.6994334f, 0.8887812f, 0.8180583f,
      0.9321116f, 1.0f, 0.7978103f, 0.7904043f}},
    // x / max
    {"0:max", 2, 0,
     {0.5168572f, 0.6475424f, 0.7670749f, 0.7224285f, 0.7944287f, 0.6937142f, 0.7096463f, 0.704971f, 0.5455715f,
      0.5297436f, 0.3814968f, 0.3974289f, 0.4402858f, 0.3687146f, 0.4676396f, 0.4436007f, 0.5742858f, 0.704971f,
      0.680932f, 0.7798571f, 0.8997145f, 0.9425714f, 0.9585035f, 0.8102567f, 0.7944287f, 0.6350293f, 0.630354f,
      0.646286f, 0.5455715f, 0.6175718f, 0.5729254f, 0.6924579f, 0.823143f, 0.8102567f, 0.9297892f, 0.8851428f,
      0.957143f, 1.0f, 0.8723606f, 0.8676853f}},
    // F0 = mean(x) - 0.25: (x - F0) / (F0 + 0.5)
    {"dF/F0 whole", 3, 0,
     {-0.1743392f, 0.001806117f, 0.1629192f, 0.1027421f, 0.1997884f, 0.0640393f, 0.08551351f, 0.07921181f,
      -0.1356363f, -0.1569702f, -0.3567862f, -0.335312f, -0.2775468f, -0.3740148f, -0.2406776f, -0.2730788f,
      -0.09693348f, 0.07921181f, 0.04681066f, 0.1801478f, 0.3416988f, 0.399464f, 0.4209382f, 0.2211223f, 0.1997884f,
      -0.01505978f, -0.02136146f, 0.000112752f, -0.1356363f, -0.0385901f, -0.09876716f, 0.06234592f, 0.2384912f,
      0.2211223f, 0.3822354f, 0.3220583f, 0.4191045f, 0.4768697f, 0.3048297f, 0.298528f}},
    // x' = x - 0.25; B = scipy.ndimage.rank_filter(x', rank=1, size=7) held at the ends; (x' - B) / (B + 0.5)
    {"dF/F0 percentile", 3, 3,
     {-0.1879281f, 0.0f, 0.1718904f, 0.1076879f, 0.1358123f, 0.0f, 0.2764861f, 0.3033712f, 0.3326911f, 0.2971454f,
      0.0f, 0.03710711f, 0.1369244f, -0.02977079f, 0.1576757f, 0.006790816f, 0.2659132f, 0.4603934f, 0.1714175f,
      0.135739f, 0.2586826f, 0.1965827f, 0.215831f, 0.2565982f, 0.2334201f, 0.006893612f, 0.01920899f, 0.1181745f,
      -0.0440635f, 0.0719195f, 0.0f, 0.1925513f, 0.3089305f, 0.1591199f, 0.1392968f, 0.07118233f, 0.09771011f,
      0.1445206f, 0.005106598f, 0.0f}},
    // F0 = the smallest mean of 7 consecutive x'; (x' - F0) / (F0 + 0.5)
    {"dF/F0 lowest", 3, 4,
     {0.1751209f, 0.4470651f, 0.6958017f, 0.6028965f, 0.7527226f, 0.5431446f, 0.5762979f, 0.5665689f, 0.2348728f,
      0.2019361f, -0.1065523f, -0.07339908f, 0.01578244f, -0.133151f, 0.07270338f, 0.02268043f, 0.2946247f,
      0.5665689f, 0.516546f, 0.7224003f, 0.971813f, 1.060994f, 1.094148f, 0.7856592f, 0.7527226f, 0.4210265f,
      0.4112975f, 0.4444508f, 0.2348728f, 0.3846989f, 0.2917937f, 0.5405303f, 0.8124745f, 0.7856592f, 1.034396f,
      0.9414907f, 1.091317f, 1.180498f, 0.914892f, 0.9051631f}},
};

// These constants belong to the reference arrays, so changing one invalidates the delta F/F0 rows.
// At 0.1 ms a half window of 0.3 ms is 3 samples on each side, 7 in all, and the 20th percentile
// of 7 sorted values is the second smallest, rank 1 counted from 0. Fields that a choice does not
// use are set all the same.
CNormalizeSettings Normalize(int choice, int source)
{
    CNormalizeSettings s;
    s.m_RangeChoice = choice;
    s.m_F0Source = source;
    s.m_CameraBaseline = 0.25f;
    s.m_F0Offset = 0.5f;
    s.m_HalfWindowTime = 0.3f;
    s.m_Percentile = 20;
    return s;
}

// With a null ok the run must succeed; with a pointer the caller judges the outcome, which is how
// refusals are tested. In memory the output is copied even after a refusal, and one test relies on
// this to see what a refused run leaves behind.
std::vector<float> RunNormalize(CDataDoc& doc, int n, CNormalizeSettings& s, bool streamed, bool* ok = nullptr)
{
    CDataTransform tr(doc);
    tr.SetReadPosition(0);
    std::valarray<float> in, out;
    bool done = false;
    std::vector<float> result;
    if (!streamed) {
        tr.ReadTraceSamples(in, 0, n);
        tr.SetReadPosition(0);
        done = tr.RunTraceFilter(nullptr, 0, n, s, in, out);
        result.assign(std::begin(out), std::end(out));
    } else {
        CMemFile file;
        CArchive ar(file, CArchive::store);
        // Here in is still empty: with an archive, the run takes its samples from the document,
        // starting at the position set above.
        done = tr.RunTraceFilter(&ar, 0, n, s, in, out);
        if (done) {
            // A streamed run that succeeds must have read the whole block, so the position stands
            // at n. After a refusal no position is promised.
            EXPECT_EQ(tr.GetDoc().GetReadPosition(), n);
        }
        // The archive buffers its output, so it has to be closed before the floats are taken from
        // the file.
        ar.Close();
        result = FloatsOf(file);
    }
    if (ok) *ok = done;
    else EXPECT_TRUE(done);
    return result;
}

}  // namespace

class NormalizeTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    // The shift by 3 keeps all samples positive: the smallest is about 0.37 of the largest, so
    // neither the maximum nor the mean comes near 0 and the tests that should succeed are not
    // refused.
    CMemDoc doc{1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)] + 3.0f; }};
};

TEST_F(NormalizeTest, EachChoiceAndSourceMatchesNumpyInMemoryAndStreamed)
{
    for (const SNormalizeReference& r : kNormalizeReferences) {
        CNormalizeSettings s = Normalize(r.choice, r.source);
        for (bool streamed : {false, true}) {
            const std::vector<float> y = RunNormalize(doc, 40, s, streamed);
            // A fatal check, since the loop below indexes 40 elements and would run past a shorter
            // result.
            ASSERT_EQ(y.size(), 40u) << r.name;
            for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], r.expected[i], 3e-6f) << r.name << streamed << " at " << i;
        }
    }
    // -1:1 is 2 (0:1) - 1; the user value divides by itself only.
    CNormalizeSettings pm = Normalize(1, 0);
    const auto y = RunNormalize(doc, 40, pm, false);
    // The mapping sends the minimum to -1 and the maximum to 1: the reference 0 at index 13
    // becomes -1, the 1 at index 37 stays 1.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], 2 * kNormalizeReferences[0].expected[i] - 1, 3e-6f);
    CNormalizeSettings user = Normalize(3, 2);
    user.m_UserF0 = 2.0f;
    const auto u = RunNormalize(doc, 40, user, true);
    // Normalize has set a camera baseline of 0.25 and an offset of 0.5, yet neither enters: a
    // sample of 3 would give (3 - 2) / 2 = 0.5.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(u[i], (doc.m_Data[0][i] - 2.0f) / 2.0f);
    EXPECT_EQ(user.m_F0Used, 2.0f);
    // The time span: 0.5 ms from 1 ms is samples 10 to 14.
    CNormalizeSettings span = Normalize(3, 1);
    span.m_StartTime = 1.0f;
    span.m_Duration = 0.5f;
    RunNormalize(doc, 40, span, true);
    double mean = 0;
    for (int i = 10; i < 15; ++i) mean += doc.m_Data[0][std::size_t(i)] / 5.0;
    // The camera baseline is already taken off the reported F0, while the offset of 0.5 is not
    // part of it. The returned samples are ignored here; only the baseline is of interest.
    EXPECT_NEAR(span.m_F0Used, float(mean) - 0.25f, 1e-6f);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(NormalizeTest, NothingIsDividedByZero)
{
    CMemDoc flat(1, 30, 0.1, [](int, int) { return 0.0f; });
    // The offsets are chosen per source. With the whole-block average the run is refused although
    // F0 + offset would be 0.5, so the average itself is tested there. The percentile and
    // lowest-mean baselines get offset 0, which makes their divisor 0 + 0.
    struct Case {
        int choice, source;
        float offset;
        const char* message;
    } cases[] = {
        {0, 0, 0.0f, "The data range is very close to 0, so normalization will fail"},
        {1, 0, 0.0f, "The data range is very close to 0, so normalization will fail"},
        {2, 0, 0.0f, "The maximum of the data is very close to 0, so normalization will fail"},
        {3, 0, 0.5f, "The average value is very close to 0, so normalization will fail. Suggest increase F0 offset."},
        {3, 3, 0.0f, "The baseline is very close to 0, so normalization will fail. Suggest increase F0 offset."},
        {3, 4, 0.0f, "The baseline is very close to 0, so normalization will fail. Suggest increase F0 offset."},
    };
    for (const Case& c : cases) {
        CNormalizeSettings s = Normalize(c.choice, c.source);
        // With the usual 0.25 the baseline of an all-zero trace would be -0.25, which is not close
        // to 0, and the refusals would not be reached.
        s.m_CameraBaseline = 0.0f;
        s.m_F0Offset = c.offset;
        for (bool streamed : {false, true}) {
            // Starts as true, so the check below passes only if the run really reported a failure.
            bool ok = true;
            RunNormalize(flat, 30, s, streamed, &ok);
            EXPECT_FALSE(ok) << c.choice << c.source;
            EXPECT_EQ(host.LastMessage(), c.message) << c.choice << c.source;
        }
    }
    // A baseline window or an average span longer than the block.
    CNormalizeSettings wide = Normalize(3, 3);
    wide.m_HalfWindowTime = 2.0f;   // 41 samples
    bool ok = true;
    // After a refusal in memory the output equals the input, sample for sample.
    EXPECT_EQ(RunNormalize(doc, 40, wide, false, &ok), std::vector<float>(doc.m_Data[0]));
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The baseline window (41 samples) is longer than the data (40 samples).");
    CNormalizeSettings span = Normalize(3, 1);
    // Forty samples at 0.1 ms make 4.0 ms, so a duration equal to the block length is already
    // refused.
    span.m_Duration = 4.0f;
    RunNormalize(doc, 40, span, true, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The user-specified duration of the average is longer than the recording/episode.");
    // The duration now fits, but a start at 3.5 ms puts the end at 4.5 ms, past the 4 ms of data.
    // That is a different refusal with its own message.
    span.m_Duration = 1.0f;
    span.m_StartTime = 3.5f;
    RunNormalize(doc, 40, span, false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The user-specified time of the average lies outside the recording/episode.");
}

TEST_F(NormalizeTest, SectionsAreNormalisedTogetherUnlessAsked)
{
    // Two runs of 10 around a gap: 0..9 and 100..109.
    CMemDoc gapped(1, 25, 0.1, [](int, int i) { return i < 10 ? float(i) : float(100 + i - 15); }, {10, 5, 10});
    TempDir dir;
    // The same trace is written twice, once with a common range and once with a range for each
    // run, into separate files.
    for (int treat : {0, 1}) {
        CNormalizeSettings s = Normalize(0, 0);
        s.m_TraceList = "1";
        s.m_AddMode = 0;
        s.m_TreatSections = treat;
        const std::string path = dir.File("n" + std::to_string(treat) + ".skmr-dat");
        {
            // The inner scope ends the transform and closes the file before it is opened again for
            // reading.
            CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
            CDataTransform tr(gapped);
            s.SetDoc(&gapped);
            ASSERT_TRUE(tr.TransformTraces(file, s));
            file.Close();
        }
        auto out = OpenNativeDataFile(path);
        ASSERT_TRUE(out);
        // Positions count the gap: the first run is at 0 to 9, the gap at 10 to 14 and the second
        // run at 15 to 24.
        const auto v = ReadAllSamples(*out)[0];
        if (treat) {
            // Separately, the first run is divided by its own range, 9 / 9 = 1, and the second
            // starts at (100 - 100) / 9 = 0.
            EXPECT_FLOAT_EQ(v[9], 1.0f);    // each run reaches 1
            EXPECT_FLOAT_EQ(v[15], 0.0f);   // and starts at 0
        } else {
            // Together, the minimum is 0 and the maximum 109, so the end of the first run reaches
            // only about 0.083.
            EXPECT_FLOAT_EQ(v[9], 9.0f / 109.0f);   // the range spans both runs
            EXPECT_FLOAT_EQ(v[24], 1.0f);
        }
    }
}

TEST_F(NormalizeTest, SettingsFileAndHistoryText)
{
    TempDir dir;
    CNormalizeSettings s = Normalize(3, 3);
    s.m_TreatSections = 1;
    s.m_StartTime = 2.0f;
    s.m_Duration = 7.0f;
    s.m_UserF0 = 4.0f;
    s.m_HalfWindowTime = 1.5f;
    s.m_Percentile = 35;
    StoreSettingsFile(s, dir.File("n.skmr-cfg"));
    CNormalizeSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("n.skmr-cfg")));
    EXPECT_EQ(t.m_RangeChoice, 3);
    EXPECT_EQ(t.m_TreatSections, 1);
    EXPECT_EQ(t.m_F0Source, 3);
    EXPECT_EQ(t.m_StartTime, 2.0f);
    EXPECT_EQ(t.m_Duration, 7.0f);
    EXPECT_EQ(t.m_UserF0, 4.0f);
    EXPECT_EQ(t.m_HalfWindowTime, 1.5f);
    EXPECT_EQ(t.m_Percentile, 35);
    // This and the offset come from the Normalize helper, so they too have made the trip through
    // the file.
    EXPECT_EQ(t.m_CameraBaseline, 0.25f);
    EXPECT_EQ(t.m_F0Offset, 0.5f);
    EXPECT_NE(t.GetLogHeader().find("\tbaseline from percentile Filter\r\n\t\tHalf-window time: 1.500000\r\n\t\tPercentile: 35\r\n"
                                    "\t\tCamera base: 0.250000\r\n\t\tFilter offset: 0.500000\r\n"),
              std::string::npos);
    // Source 3 is still set, but a range choice uses no baseline, so the history must not mention
    // one.
    CNormalizeSettings range = Normalize(1, 3);
    EXPECT_EQ(range.GetLogHeader().find("baseline"), std::string::npos);
}
