// Filters on a real recording (the shared WAV fixture: a nerve recording, 471,308 samples at 10 kHz)
// against scipy on the samples of an independent reader, in memory and streamed alike.
#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/FilterRCSettings.h"
#include "filters/GenSmoothSettings.h"
#include "formats/FormatRegistry.h"
#include "support/Fixtures.h"

namespace {

// The whole file transformed with pieces above maxInMemory streamed; the output's trace 1.
std::vector<float> FilterFixture(CDataDoc& doc, CTransformTraceSettings& s, const std::string& path, int maxInMemory)
{
    {
        CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CDataTransform tr(doc);
        tr.SetMaxInMemoryBlock(maxInMemory);
        EXPECT_TRUE(tr.TransformTraces(file, s));
        file.Close();
    }
    auto out = OpenNativeDataFile(path);
    EXPECT_TRUE(out);
    return out ? ReadAllSamples(*out).at(0) : std::vector<float>{};
}

}  // namespace

TEST(FixtureFilterTest, WavRecordingAgainstScipy)
{
    SKM_REQUIRE_FIXTURES();
    CTransformGlobals globals;
    CTransformTestHost host;
    TempDir dir;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumSamples(0), 471308);

    // RC high-pass, -3 dB at 100 Hz. Reference: scipy.io.wavfile.read (scipy 1.10.1) samples as
    // float64, scipy.signal.lfilter([(1 + a)/2, -(1 + a)/2], [1, -a]) with a = exp(-0.1 / tau),
    // tau = 1000 / (2 pi 100) ms; samples 0, 1, 2, 1000, 123456, 300000, 471307. Tolerance 2e-5 of
    // the output's range (4179): float arithmetic over the whole recording.
    CFilterRCSettings rc;
    rc.m_TraceList = "1";
    rc.m_AddMode = 0;
    rc.m_LowPass = 0;
    rc.SetCutOff(100.0f);
    rc.SetDoc(doc.get());
    const int picks[7] = {0, 1, 2, 1000, 123456, 300000, 471307};
    const double highPass[7] = {-403.3331, -11.31094, 164.8666, -470.5905, 365.0285, 328.5809, -275.1545};
    const std::vector<float> memory = FilterFixture(*doc, rc, dir.File("rc-m.skmr-dat"), CDataTransform::kMaxInMemoryBlock);
    const std::vector<float> streamed = FilterFixture(*doc, rc, dir.File("rc-s.skmr-dat"), 100000);
    ASSERT_EQ(memory.size(), 471308u);
    EXPECT_EQ(memory, streamed);
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(memory[std::size_t(picks[j])], highPass[j], 0.08) << picks[j];

    // Moving median of 51 samples (half window 2.5 ms). Reference: scipy.ndimage.median_filter(size=51)
    // on the same samples, inside the recording (samples 25, 1000, 123456, 300000, 471282).
    CGenSmoothSettings median;
    median.m_TraceList = "1";
    median.m_AddMode = 0;
    median.m_SmoothType = CGenSmoothSettings::kMovingMedian;
    median.m_HalfWindowTime = 2.5f;
    median.m_Iterations = 1;
    median.SetDoc(doc.get());
    const int medianPicks[5] = {25, 1000, 123456, 300000, 471282};
    const float medians[5] = {-97, 53, -116, 19, 72};
    const std::vector<float> m1 = FilterFixture(*doc, median, dir.File("med-m.skmr-dat"), CDataTransform::kMaxInMemoryBlock);
    const std::vector<float> m2 = FilterFixture(*doc, median, dir.File("med-s.skmr-dat"), 100000);
    EXPECT_EQ(m1, m2);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(m1[std::size_t(medianPicks[j])], medians[j]) << medianPicks[j];
    EXPECT_TRUE(host.messages.empty());
}
