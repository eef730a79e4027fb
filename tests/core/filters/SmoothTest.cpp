// The smoothing transform: each type against scipy on a sine with a step, in memory and streamed;
// the window helpers' edge cases; iterations through temporary files; gaps; the settings file and
// the history text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "core/doc/DocTestUtil.h"
#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/GenSmoothSettings.h"
#include "filters/SmoothBlocks.h"
#include "filters/Smoothers.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformRunner.h"

namespace {

struct SReference {
    const char* name;
    int type;
    float halfWindowMs;   // at 0.1 ms per sample
    int percentile, isExplicit, degree;
    float cutOff;
    std::vector<float> expected;
};

// Computed once with scipy 1.10.1 / numpy 1.24 in double precision from kFilterSignal.
const SReference kReferences[] = {
    // numpy: mean of x[max(0, i-2) : i+3] (the windows shrink at the ends).
    {"moving average h=2", 0, 0.2f, 50, 0, 2, 100.0f,
     {0.3632634f, 0.4659174f, 0.6027339f, 0.7875099f, 0.8523945f, 0.7875098f, 0.6027339f, 0.3261973f,
      -8.940697e-09f, -0.3261973f, -0.6027339f, -0.7875098f, -0.8523945f, -0.7875098f, -0.6027339f, -0.3261973f,
      -4.440892e-17f, 0.3261973f, 0.8027339f, 1.18751f, 1.452395f, 1.58751f, 1.602734f, 1.326197f, 1.0f,
      0.6738027f, 0.397266f, 0.2124901f, 0.1476055f, 0.2124901f, 0.397266f, 0.6738027f, 1.0f, 1.326197f,
      1.602734f, 1.78751f, 1.852395f, 1.78751f, 1.828417f, 1.771223f}},
    // scipy.ndimage.median_filter(x, size=5); the first and last 2 repeat the first and last full window's.
    {"moving median h=2", 1, 0.2f, 50, 0, 2, 100.0f,
     {0.7738795f, 0.7738795f, 0.7738795f, 0.7738795f, 0.7738795f, 0.7071068f, 0.6826834f, 0.6238796f, -0.15f,
      -0.2326834f, -0.7f, -0.9238795f, -0.9238795f, -0.7f, -0.6826834f, -0.5571068f, -2.449294e-16f, 0.5571068f,
      0.6826834f, 1.073879f, 1.7f, 1.7f, 1.7f, 1.232683f, 1.15f, 0.3761205f, 0.3173166f, 0.2928932f, 0.2261205f,
      0.2261205f, 0.2261205f, 0.6173165f, 1.232683f, 1.3f, 1.62388f, 1.857107f, 1.857107f, 1.62388f, 1.62388f,
      1.62388f}},
    // 20th percentile of 5 = ascending rank 1: scipy.ndimage.rank_filter(x, rank=1, size=5), ends as above.
    {"moving percentile 20 h=2", 2, 0.2f, 20, 0, 2, 100.0f,
     {0.3826834f, 0.3826834f, 0.3826834f, 0.6238796f, 0.7071068f, 0.6826834f, 0.6238796f, -0.15f, -0.2326834f,
      -0.9238795f, -0.9238795f, -1.007107f, -1.007107f, -0.9238795f, -0.7f, -0.6826834f, -0.5571068f,
      -2.449294e-16f, 0.5571068f, 0.6826834f, 1.073879f, 1.232683f, 1.232683f, 1.15f, 0.3173166f, 0.3173166f,
      0.2928932f, 0.2261205f, -0.007106781f, -0.007106781f, -0.007106781f, 0.2261205f, 0.6173165f, 1.232683f,
      1.3f, 1.62388f, 1.62388f, 1.557107f, 1.557107f, 1.557107f}},
    // Explicit 50th percentile of 5 selects ascending index round(2.5) = 3 of the mirrored window:
    // scipy.ndimage.rank_filter(x, rank=3, size=5, mode='reflect').
    {"explicit percentile 50 h=2", 2, 0.2f, 50, 1, 2, 100.0f,
     {0.3826834f, 0.7738795f, 1.007107f, 1.007107f, 1.007107f, 0.7738795f, 0.7071068f, 0.6826834f, 0.6826834f,
      -0.15f, -0.2326834f, -0.7f, -0.7f, -0.6826834f, -0.5571068f, -2.449294e-16f, 0.5571068f, 0.6826834f,
      1.073879f, 1.7f, 1.92388f, 1.92388f, 1.92388f, 1.92388f, 1.232683f, 1.15f, 0.3761205f, 0.3173166f,
      0.2928932f, 0.3761205f, 0.6173165f, 1.232683f, 1.3f, 1.62388f, 1.857107f, 2.0f, 2.0f, 2.0f, 2.0f,
      1.557107f}},
    // 500 Hz at 10 kHz: sigma = 0.132505 / 0.05 = 2.6501 samples, radius 10:
    // scipy.ndimage.gaussian_filter1d(x, 2.6501, mode='constant', cval=0, radius=10).
    {"Gaussian 500 Hz", 3, 0.2f, 50, 0, 2, 500.0f,
     {0.2660567f, 0.3899045f, 0.5060027f, 0.5850545f, 0.6025186f, 0.5452831f, 0.414322f, 0.2241308f,
      0.0005657341f, -0.2230154f, -0.4119505f, -0.5370332f, -0.5791577f, -0.5305022f, -0.3934573f, -0.1795156f,
      0.09195876f, 0.3945656f, 0.6963555f, 0.9620002f, 1.156606f, 1.253104f, 1.24079f, 1.131085f, 0.9558808f,
      0.7583412f, 0.5817463f, 0.460791f, 0.4178361f, 0.4619002f, 0.5878424f, 0.7769028f, 0.9991214f, 1.218579f,
      1.399248f, 1.509445f, 1.525807f, 1.438158f, 1.255191f, 1.006228f}},
    // scipy.signal.savgol_filter(x, 7, 2, mode='interp').
    {"Savitzky-Golay m=3 d=2", 5, 0.3f, 50, 0, 2, 100.0f,
     {-0.2183346f, 0.3601933f, 0.7594044f, 0.9792987f, 0.9261172f, 0.865013f, 0.7003206f, 0.4290108f, 0.0642857f,
      -0.4432965f, -0.7503206f, -0.915013f, -0.9404029f, -0.8507272f, -0.7646063f, -0.4290108f, -8.164312e-17f,
      0.3337727f, 0.8122254f, 1.184061f, 1.60707f, 1.867394f, 1.845559f, 1.443296f, 0.9357143f, 0.5709892f,
      0.2996794f, 0.134987f, 0.0738828f, 0.0207013f, 0.2496794f, 0.6209892f, 1.05f, 1.443296f, 1.636035f,
      1.865013f, 1.990403f, 1.954493f, 1.782477f, 1.474355f}},
    // scipy.signal.savgol_filter(x, 9, 3, mode='interp').
    {"Savitzky-Golay m=4 d=3", 5, 0.4f, 50, 0, 3, 100.0f,
     {-0.2451244f, 0.3758457f, 0.7752399f, 0.9795733f, 1.015361f, 0.8776974f, 0.6876643f, 0.3929404f,
      -0.04285715f, -0.3293041f, -0.7084435f, -0.8984766f, -0.9517249f, -0.9413338f, -0.6448071f, -0.3929404f,
      -0.0909091f, 0.3626374f, 0.7833353f, 1.313628f, 1.579431f, 1.759949f, 1.738747f, 1.420213f, 1.042857f,
      0.6070596f, 0.3123357f, 0.1223026f, -0.01536127f, 0.1443805f, 0.2915565f, 0.6278388f, 1.020779f, 1.329304f,
      1.730521f, 1.877697f, 1.966448f, 1.94077f, 1.784725f, 1.48237f}},
};

CGenSmoothSettings Smooth(int type, float halfWindowMs, int iterations = 1)
{
    CGenSmoothSettings s;
    s.m_SmoothType = type;
    s.m_HalfWindowTime = halfWindowMs;
    s.m_Iterations = iterations;
    s.m_SampleInterval = 0.1f;
    s.m_TraceList = "1";
    s.m_AddMode = 0;
    return s;
}

std::vector<float> InMemory(CDataTransform& tr, int n, CTransformTraceSettings& s, bool* ok = nullptr)
{
    std::valarray<float> in, out;
    tr.SetReadPosition(0);
    tr.ReadTraceSamples(in, 0, n);
    tr.SetReadPosition(0);
    const bool done = tr.RunTraceFilter(nullptr, 0, n, s, in, out);
    if (ok) *ok = done;
    else EXPECT_TRUE(done);
    return std::vector<float>(std::begin(out), std::end(out));
}

std::vector<float> Streamed(CDataTransform& tr, int n, CTransformTraceSettings& s, bool* ok = nullptr)
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    tr.SetReadPosition(0);
    std::valarray<float> none, out;
    const bool done = tr.RunTraceFilter(&ar, 0, n, s, none, out);
    if (ok) *ok = done;
    else EXPECT_TRUE(done);
    if (done) {
        EXPECT_EQ(tr.GetDoc().GetReadPosition(), n);   // exactly the block read
    }
    ar.Close();
    return FloatsOf(file);
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected, float tolerance, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << name << " at " << i;
}

// TransformTraces into path with pieces above maxInMemory streamed; the output's samples.
std::vector<std::vector<float>> SmoothFile(CDataDoc& doc, CGenSmoothSettings& s, const std::string& path, int maxInMemory)
{
    {
        CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CDataTransform tr(doc);
        tr.SetMaxInMemoryBlock(maxInMemory);
        s.SetDoc(&doc);
        EXPECT_TRUE(tr.TransformTraces(file, s));
        file.Close();
    }
    auto out = OpenNativeDataFile(path);
    EXPECT_TRUE(out);
    return out ? ReadAllSamples(*out) : std::vector<std::vector<float>>{};
}

// Sets TMPDIR to a folder of the test's own while it lives.
class CTempFolder {
public:
    explicit CTempFolder(const std::string& path) : m_Path(path)
    {
        std::filesystem::create_directories(path);
        if (const char* old = std::getenv("TMPDIR")) m_Old = old, m_HadOld = true;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~CTempFolder()
    {
        if (m_HadOld) setenv("TMPDIR", m_Old.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    bool Empty() const { return std::filesystem::is_empty(m_Path); }

private:
    std::string m_Path, m_Old;
    bool m_HadOld = false;
};

}  // namespace

class SmoothTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    TempDir dir;
    CMemDoc doc{1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; }};
};

TEST_F(SmoothTest, EachTypeMatchesScipyInMemoryAndStreamed)
{
    for (const SReference& r : kReferences) {
        CGenSmoothSettings s = Smooth(r.type, r.halfWindowMs);
        s.SetDoc(&doc);
        s.m_Percentile = r.percentile;
        s.m_Explicit = r.isExplicit;
        s.m_PolyDegree = r.degree;
        s.m_CutOff = r.cutOff;
        CDataTransform tr(doc);
        // Float arithmetic against double references.
        ExpectNear(InMemory(tr, 40, s), r.expected, 2e-6f, r.name);
        ExpectNear(Streamed(tr, 40, s), r.expected, 2e-6f, r.name);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SmoothTest, GaussianPassesHalfThePowerAtItsCutOff)
{
    // Sines of 500 Hz (the cut-off), 100 Hz and 2 kHz at 10 kHz: exp(-2 pi^2 sigma^2 f^2) gives
    // 0.70711, 0.98623 and 0.0039 (analytic response of the Gaussian; the 4-sigma kernel differs by < 1e-3).
    struct Case {
        double frequency, gain;
    } cases[] = {{500.0, 0.70711}, {100.0, 0.98623}, {2000.0, 0.0039}};
    for (const Case& c : cases) {
        CMemDoc sine(1, 4000, 0.1, [&](int, int i) { return float(std::sin(2 * M_PI * c.frequency * i * 1e-4)); });
        CGenSmoothSettings s = Smooth(CGenSmoothSettings::kGaussian, 0.2f);
        s.m_CutOff = 500.0f;
        CDataTransform tr(sine);
        const std::vector<float> y = InMemory(tr, 4000, s);
        const float peak = *std::max_element(y.begin() + 1000, y.begin() + 3000);
        EXPECT_NEAR(peak, c.gain, 2e-3) << c.frequency;
    }
}

TEST_F(SmoothTest, OrderStatWindowGivesTheRankOfTheLastValues)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> draw(-20, 20);   // many ties
    for (unsigned n : {1u, 2u, 5u, 8u, 13u}) {
        for (unsigned k = 1; k <= n; ++k) {
            COrderStatWindow window(n, k, 0.0f);
            std::vector<float> last(n, 0.0f);
            for (int i = 0; i < 300; ++i) {
                const float x = float(draw(rng));
                last[std::size_t(i) % n] = x;
                std::vector<float> sorted = last;
                std::sort(sorted.begin(), sorted.end(), std::greater<float>());
                ASSERT_EQ(window.Insert(x), sorted[k - 1]) << "n " << n << " k " << k << " i " << i;
            }
        }
    }
}

TEST_F(SmoothTest, WindowEdgeCases)
{
    // Moving median, h = 1, of 1 9 2 8 3: the ends repeat the first and last full window's median.
    CMemDoc five(1, 5, 1.0, [](int, int i) { return std::array<float, 5>{1, 9, 2, 8, 3}[std::size_t(i)]; });
    CGenSmoothSettings median = Smooth(CGenSmoothSettings::kMovingMedian, 1.0f);
    CDataTransform t5(five);
    EXPECT_EQ(InMemory(t5, 5, median), (std::vector<float>{2, 2, 8, 3, 3}));
    EXPECT_EQ(Streamed(t5, 5, median), (std::vector<float>{2, 2, 8, 3, 3}));
    // Percentile 0 is the window minimum; 50 the median.
    CGenSmoothSettings minimum = Smooth(CGenSmoothSettings::kMovingPercentile, 1.0f);
    minimum.m_Percentile = 0;
    EXPECT_EQ(InMemory(t5, 5, minimum), (std::vector<float>{1, 1, 2, 2, 2}));
    minimum.m_Percentile = 50;
    EXPECT_EQ(InMemory(t5, 5, minimum), (std::vector<float>{2, 2, 8, 3, 3}));

    // Moving average: h = 0 gives the input; a constant stays constant, ends included, any iterations.
    CGenSmoothSettings none = Smooth(CGenSmoothSettings::kMovingAverage, 0.0f);
    EXPECT_EQ(InMemory(t5, 5, none), (std::vector<float>{1, 9, 2, 8, 3}));
    CMemDoc flat(1, 30, 1.0, [](int, int) { return 3.7f; });
    CDataTransform tf(flat);
    for (int iterations : {1, 2, 5}) {
        CGenSmoothSettings mean = Smooth(CGenSmoothSettings::kMovingAverage, 4.0f, iterations);
        for (float v : InMemory(tf, 30, mean)) EXPECT_NEAR(v, 3.7f, 1e-5f);
        for (float v : Streamed(tf, 30, mean)) EXPECT_NEAR(v, 3.7f, 1e-5f);
    }

    // A block shorter than the window: the average (in memory too: its result would be the block's
    // mean throughout) and the median say why they refuse, and a preview keeps the raw data.
    CGenSmoothSettings wide = Smooth(CGenSmoothSettings::kMovingAverage, 3.0f);
    bool ok = true;
    EXPECT_EQ(InMemory(t5, 5, wide, &ok), (std::vector<float>{1, 9, 2, 8, 3}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The smoothing window (7 samples) is longer than the data (5 samples).");
    Streamed(t5, 5, wide, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The smoothing window (7 samples) is longer than the data (5 samples).");
    CGenSmoothSettings wideMedian = Smooth(CGenSmoothSettings::kMovingMedian, 3.0f);
    EXPECT_EQ(InMemory(t5, 5, wideMedian, &ok), (std::vector<float>{1, 9, 2, 8, 3}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The smoothing window (7 samples) is longer than the data (5 samples).");

    // Gaussian kernel longer than the block (sigma 13.25, 107 taps).
    CGenSmoothSettings gauss = Smooth(CGenSmoothSettings::kGaussian, 1.0f);
    gauss.m_CutOff = 10.0f;
    InMemory(t5, 5, gauss, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "Not enough data samples for this filter");
    // Sigma just below 0.62: the three-point kernel.
    EXPECT_EQ(GaussianKernel(0.132505f / 0.6f).size(), 3u);
    EXPECT_EQ(GaussianKernel(0.132505f / 0.63f).size(), 5u);
    // The length worked out beforehand is the built kernel's.
    for (float f : {0.3f, 0.132505f / 0.63f, 0.01f, 0.001f})
        EXPECT_EQ(GaussianKernelLength(f), double(GaussianKernel(f).size())) << f;
    EXPECT_EQ(GaussianKernelLength(0.0f), 0.0);
    EXPECT_EQ(GaussianKernelLength(std::nanf("")), 0.0);
    // A cut-off of 1e-5 Hz at 0.1 ms would take a kernel of about 10^9 taps: refused before it is built.
    gauss.m_CutOff = 1e-5f;
    InMemory(t5, 5, gauss, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "Not enough data samples for this filter");
    gauss.m_CutOff = 0.0f;
    InMemory(t5, 5, gauss, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "The cut-off frequency must be greater than 0 Hz.");
}

TEST_F(SmoothTest, SavitzkyGolayChecksAndPolynomials)
{
    CMemDoc cubic(1, 30, 0.5, [](int, int i) { return float(0.01 * i * i * i - 0.2 * i * i + i - 3); });
    CDataTransform tr(cubic);
    std::valarray<float> in, out;
    tr.ReadTraceSamples(in, 0, 30);
    struct Case {
        int m, d, k, n;
        const char* message;
    } refusals[] = {
        {2, 3, 0, 30, "The polynomial degree must be less than or equal to the half-window samples."},
        {3, 2, 0, 8, "There are insufficient data to perform the transform with these parameters."},
        {3, 2, 3, 30, "The requested derivative order cannot be higher than the polynomial degree."},
    };
    for (const Case& c : refusals) {
        std::valarray<float> part = in[std::slice(0, std::size_t(c.n), 1)];
        EXPECT_FALSE(SavitzkyGolayTransformBlock(tr, 0, nullptr, c.n, c.m, c.d, c.k, part, out));
        EXPECT_EQ(host.LastMessage(), c.message);
    }
    std::valarray<float> nine = in[std::slice(0, 9, 1)];
    EXPECT_TRUE(SavitzkyGolayTransformBlock(tr, 0, nullptr, 9, 3, 2, 0, nine, out));

    // Degree 3 reproduces the cubic everywhere, ends included; its derivative is exact per ms.
    ASSERT_TRUE(SavitzkyGolayTransformBlock(tr, 0, nullptr, 30, 4, 3, 0, in, out));
    for (int i = 0; i < 30; ++i) EXPECT_NEAR(out[std::size_t(i)], in[std::size_t(i)], 2e-4f) << i;
    ASSERT_TRUE(SavitzkyGolayTransformBlock(tr, 0, nullptr, 30, 4, 3, 1, in, out));
    for (int i = 0; i < 30; ++i) EXPECT_NEAR(out[std::size_t(i)], (0.03 * i * i - 0.4 * i + 1) / 0.5, 2e-3) << i;
    // Degree 1 inside the trace is the moving average of 2m + 1 samples.
    ASSERT_TRUE(SavitzkyGolayTransformBlock(tr, 0, nullptr, 30, 2, 1, 0, in, out));
    for (int i = 2; i < 28; ++i) {
        const float mean = (in[std::size_t(i - 2)] + in[std::size_t(i - 1)] + in[std::size_t(i)] +
                            in[std::size_t(i + 1)] + in[std::size_t(i + 2)]) / 5.0f;
        EXPECT_NEAR(out[std::size_t(i)], mean, 1e-4f) << i;
    }
}

TEST_F(SmoothTest, StreamedFilesEqualInMemoryFilesAndLeaveNoTemporaryFile)
{
    // 3,000 samples in runs of 1,200 valid, 300 gap, 1,500 valid; streaming everything above 100.
    auto value = [](int, int i) { return float(std::sin(i * 0.05) + 0.1 * ((i * 37) % 11)); };
    CMemDoc gapped(1, 3000, 0.1, value, {1200, 300, 1500});
    CTempFolder temp(dir.File("tmp"));
    struct Case {
        int type, iterations, percentile, isExplicit;
    } cases[] = {{0, 1, 50, 0}, {0, 3, 50, 0}, {1, 2, 50, 0}, {2, 4, 30, 0}, {2, 1, 70, 1}, {3, 1, 50, 0}, {5, 1, 50, 0}};
    int index = 0;
    for (const Case& c : cases) {
        CGenSmoothSettings s = Smooth(c.type, 1.5f, c.iterations);
        s.m_Percentile = c.percentile;
        s.m_Explicit = c.isExplicit;
        s.m_CutOff = 300.0f;
        const std::string tag = std::to_string(index++);
        const auto memory = SmoothFile(gapped, s, dir.File("m" + tag + ".skmr-dat"), CDataTransform::kMaxInMemoryBlock);
        const auto streamed = SmoothFile(gapped, s, dir.File("s" + tag + ".skmr-dat"), 100);
        ASSERT_EQ(memory.size(), 1u);
        EXPECT_EQ(memory, streamed) << "type " << c.type << " iterations " << c.iterations;
        EXPECT_TRUE(temp.Empty()) << "type " << c.type;
    }

    // A window never mixes the runs: each run smoothed alone gives the same samples.
    CGenSmoothSettings mean = Smooth(CGenSmoothSettings::kMovingAverage, 1.5f, 2);
    const auto whole = SmoothFile(gapped, mean, dir.File("whole.skmr-dat"), 100);
    std::valarray<float> first(1200), second(1500);
    for (int i = 0; i < 1200; ++i) first[std::size_t(i)] = value(0, i);
    for (int i = 0; i < 1500; ++i) second[std::size_t(i)] = value(0, 1500 + i);
    const std::valarray<float> a = GetMovingAverageIter(2, 15, first), b = GetMovingAverageIter(2, 15, second);
    ASSERT_EQ(whole[0].size(), 3000u);
    for (int i = 0; i < 1200; ++i) ASSERT_EQ(whole[0][std::size_t(i)], a[std::size_t(i)]) << i;
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(whole[0][std::size_t(1500 + i)], b[std::size_t(i)]) << i;
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SmoothTest, CancelLeavesNoOutputAndNoTemporaryFile)
{
    CMemDoc gapped(1, 3000, 0.1, [](int, int i) { return float(std::sin(i * 0.05)); }, {1200, 300, 1500});
    CTempFolder temp(dir.File("tmp"));
    // Streamed in three passes (two temporary files); Cancel pressed at the third poll, in the
    // second pass of the first run.
    CGenSmoothSettings s = Smooth(CGenSmoothSettings::kMovingAverage, 1.5f, 3);
    s.SetDoc(&gapped);
    {
        CFile file(dir.File("c.skmr-dat"), CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CDataTransform tr(gapped);
        tr.SetMaxInMemoryBlock(100);
        tr.SetProgressInterval(std::chrono::milliseconds(0));
        host.cancelAfterPolls = host.progressPolls + 3;
        EXPECT_THROW(tr.TransformTraces(file, s), CTransformCancelled);
        EXPECT_EQ(host.progressPolls, host.cancelAfterPolls);
        EXPECT_TRUE(temp.Empty());
    }

    // Through the runner, in place: the recording stays as it was and nothing is left beside it.
    CMemDoc source(2, 3000, 0.1, [](int t, int i) { return float(t) + float(std::sin(i * 0.05)); });
    const std::string path = dir.File("rec.skmr-dat");
    WriteNativeCopy(source, path);
    CGenSmoothSettings runner = Smooth(CGenSmoothSettings::kMovingAverage, 1.5f, 2);
    runner.m_TraceList = "1-2";
    ExpectCancelledRunKeepsTheRecording(host, runner, path);
    // The folder holds the two files and the temporary folder of the first part, nothing else.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"c.skmr-dat", "rec.skmr-dat", "tmp"}));
}

TEST_F(SmoothTest, SettingsFileAndHistoryText)
{
    CGenSmoothSettings s = Smooth(CGenSmoothSettings::kGaussian, 2.5f, 3);
    s.m_CutOff = 250.0f;
    s.m_PolyDegree = 4;
    s.m_OutlierThreshold = 3.5;
    s.m_Percentile = 80;
    s.m_Explicit = 1;
    const std::string path = dir.File("s.skmr-cfg");
    StoreSettingsFile(s, path);
    CGenSmoothSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, path));
    EXPECT_EQ(t.m_SmoothType, 3);
    EXPECT_EQ(t.m_HalfWindowTime, 2.5f);
    EXPECT_EQ(t.m_Iterations, 3);
    EXPECT_EQ(t.m_CutOff, 250.0f);
    EXPECT_EQ(t.m_PolyDegree, 4);
    EXPECT_EQ(t.m_OutlierThreshold, 3.5);
    EXPECT_EQ(t.m_Percentile, 80);
    EXPECT_EQ(t.m_Explicit, 0);   // not stored

    // Version 1 ends after the outlier threshold: the percentile stays; a degree of 9 is refused.
    CBytes bytes;
    bytes.str("CGenSmooth").i32(1).i32(0);
    bytes.i32(1).str("").i32(1);
    bytes.i32(1).str("2").i32(1);
    bytes.i32(1).f32(0.5f).i32(2);
    bytes.i32(1).i32(1).f32(40.0f).i32(9).f64(7.0);
    const std::string old = dir.File("v1.skmr-cfg");
    {
        CFile f(old, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        f.Write(bytes.b.data(), bytes.b.size());
    }
    CGenSmoothSettings u;
    u.m_Percentile = 35;
    ASSERT_TRUE(LoadSettingsFile(u, old));
    EXPECT_EQ(u.m_SmoothType, 1);
    EXPECT_EQ(u.m_CutOff, 40.0f);
    EXPECT_EQ(u.m_PolyDegree, 2);
    EXPECT_EQ(host.LastMessage(), "Please enter an integer between 0 and 6.");
    EXPECT_EQ(u.m_OutlierThreshold, 7.0);
    EXPECT_EQ(u.m_Percentile, 35);

    // The Gaussian's history has its cut-off and no window lines.
    const std::string history = s.GetLogHeader();
    EXPECT_NE(history.find("Smoothing transform parameters:\r\n"), std::string::npos);
    EXPECT_NE(history.find("Type: Gaussian\r\n-3 dB cutoff = 250.000000\r\n\r\n"), std::string::npos);
    EXPECT_EQ(history.find("Half window"), std::string::npos);
    s.m_SmoothType = CGenSmoothSettings::kMovingPercentile;
    EXPECT_NE(s.GetLogHeader().find("Type: moving percentile\r\nHalf window time 2.500000\r\nPercentile 80\r\nIterations 3\r\n"),
              std::string::npos);
}
