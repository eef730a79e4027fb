// Wavelet de-noising: the three thresholds by hand, whole blocks against an independent evaluation
// with PyWavelets, the sizes and the cases that must leave the data alone.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/WaveletDenoiseBlock.h"
#include "filters/WaveletDenoiseSettings.h"
#include "frequency/WaveletTransform.h"
#include "numerics/Statistics.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/TempDir.h"
#include "transforms/DataTransform.h"

namespace {

float NoisySine(int i)
{
    return float(std::sin(2 * M_PI * i / 25) + 0.2 * (double((i * 7919) % 101) / 101 - 0.5));
}

CWaveletDenoiseSettings Denoise(int method, int origin, int quantile = 20, float sigma = 0.0f, int wavelet = 1)
{
    CWaveletDenoiseSettings s;
    s.m_ThresholdMethod = method;
    s.m_ThresholdOrigin = origin;
    s.m_Quantile = quantile;
    s.m_NoiseSigma = sigma;
    s.m_WaveletType = wavelet;
    return s;
}

}  // namespace

class WaveletDenoiseTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(WaveletDenoiseTest, ThresholdsByHand)
{
    // lambda = 1. Hard keeps |c| >= 1; soft shrinks by 1; SCAD shrinks up to 2, then
    // ((a - 1) c - sign(c) a) / (a - 2) with a = 3.7 up to 3.7, then keeps.
    struct Case {
        float c, hard, soft, scad;
    } cases[] = {
        {0.5f, 0.0f, 0.0f, 0.0f},      {1.0f, 1.0f, 0.0f, 0.0f},           {-1.5f, -1.5f, -0.5f, -0.5f},
        {1.8f, 1.8f, 0.8f, 0.8f},      {2.5f, 2.5f, 1.5f, 3.05f / 1.7f},   {-3.0f, -3.0f, -2.0f, -4.4f / 1.7f},
        {3.7f, 3.7f, 2.7f, 3.7f},      {5.0f, 5.0f, 4.0f, 5.0f},           {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ThresholdCoefficient(c.c, 1.0f, CWaveletDenoiseSettings::kHard), c.hard) << c.c;
        EXPECT_FLOAT_EQ(ThresholdCoefficient(c.c, 1.0f, CWaveletDenoiseSettings::kSoft), c.soft) << c.c;
        EXPECT_NEAR(ThresholdCoefficient(c.c, 1.0f, CWaveletDenoiseSettings::kScad), c.scad, 1e-6) << c.c;
    }
}

TEST_F(WaveletDenoiseTest, NoisySineMatchesAnIndependentEvaluation)
{
    // 100 samples (padded to 128, thresholds from the first 64), "Daub - 6". Reference: numpy 1.24 and
    // PyWavelets 1.1.1 (wavelet db3, pywt.dwt / pywt.idwt mode 'periodization' level by level, each
    // level's input rotated left by one sample), thresholds written out from their definitions.
    struct Case {
        int method, origin, quantile;
        float sigma;
        double lambda;
        double y[5];   // samples 0, 13, 50, 77, 99
    } cases[] = {
        {0, 0, 20, 0.00f, 0.30912371, {0.0419666138, -0.0347509658, -0.0241461667, 0.522539273, -0.289424603}},
        {1, 0, 20, 0.00f, 0.30912371, {-0.0214978635, -0.103372562, -0.105168492, 0.355721069, -0.306423873}},
        {2, 2, 20, 0.00f, 0.325571779, {-0.0895616119, -0.150466562, -0.0485767134, 0.436557044, -0.398717211}},
        {1, 1, 20, 0.10f, 0.0275341557, {-0.0219884799, -0.103903046, -0.105794841, 0.354431469, -0.306555287}},
        {0, 0, 50, 0.00f, 0.0866416731, {-0.0517835331, -0.186462722, 0.0166221483, 0.479189856, -0.286142007}},
    };
    std::vector<float> x(100);
    for (int i = 0; i < 100; ++i) x[std::size_t(i)] = NoisySine(i);
    const int picks[5] = {0, 13, 50, 77, 99};
    for (const Case& c : cases) {
        float lambda = -1.0f;
        const std::vector<float> y = WaveletDenoise(x, Denoise(c.method, c.origin, c.quantile, c.sigma), &lambda);
        ASSERT_EQ(y.size(), 100u);
        EXPECT_NEAR(lambda, c.lambda, 2e-6) << c.method << " " << c.origin;
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(y[std::size_t(picks[j])], c.y[j], 2e-5) << c.method << " " << c.origin << " sample " << picks[j];
    }

    // Through the block routine: in memory and streamed alike.
    CMemDoc doc(1, 100, 0.1, [](int, int i) { return NoisySine(i); });
    CWaveletDenoiseSettings soft = Denoise(1, 0);
    std::vector<float> streamed;
    const std::vector<float> memory = RunBoth(doc, 100, soft, &streamed);
    EXPECT_EQ(memory, streamed);
    EXPECT_EQ(memory, WaveletDenoise(x, soft));
}

TEST_F(WaveletDenoiseTest, CasesThatKeepTheData)
{
    // A constant of a power-of-two length: no extension, details zero, smooth part untouched.
    const std::vector<float> constant(64, 2.5f);
    for (int method : {0, 1})
        for (float v : WaveletDenoise(constant, Denoise(method, CWaveletDenoiseSettings::kQuantile))) EXPECT_NEAR(v, 2.5f, 1e-5);
    // A user noise s.d. of 0: lambda 0, and hard, soft and SCAD change nothing.
    std::vector<float> x(1000);
    for (int i = 0; i < 1000; ++i) x[std::size_t(i)] = NoisySine(i);
    for (int method : {0, 1, 2}) {
        for (int wavelet : {0, 9, 14, 21}) {
            float lambda = -1.0f;
            const auto y = WaveletDenoise(x, Denoise(method, CWaveletDenoiseSettings::kUniversal, 20, 0.0f, wavelet), &lambda);
            EXPECT_EQ(lambda, 0.0f);
            ASSERT_EQ(y.size(), 1000u);
            for (std::size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(y[i], x[i], 2e-5) << method << " " << wavelet << " " << i;
        }
    }
    // Quantile 50 and hard: lambda is the middle magnitude of the first 512 samples' coefficients.
    float lambda = 0.0f;
    WaveletDenoise(x, Denoise(CWaveletDenoiseSettings::kHard, CWaveletDenoiseSettings::kQuantile, 50), &lambda);
    // (The de-noise transforms in double.)
    std::vector<double> b(x.begin(), x.begin() + 512);
    CWaveletTransform w;
    w.Set(1);
    w.Transform(b.data(), 512, 1);
    for (double& v : b) v = std::fabs(v);
    std::nth_element(b.begin(), b.begin() + 256, b.end(), std::greater<double>());
    EXPECT_EQ(lambda, float(b[256]));
    // Fewer than 4 samples: left as they are.
    const std::vector<float> three = {1.0f, -2.0f, 3.0f};
    EXPECT_EQ(WaveletDenoise(three, Denoise(1, 0)), three);
}

TEST_F(WaveletDenoiseTest, CancelWhileOneTraceIsTransformed)
{
    // 6,000 samples (padded to 8,192, a transform in tiles), streamed: the same samples as in
    // memory, and Cancel polled many times within the one trace.
    CMemDoc doc(1, 6000, 0.1, [](int, int i) { return NoisySine(i); });
    CWaveletDenoiseSettings s = Denoise(1, 0);
    s.SetDoc(&doc);
    std::vector<float> streamed;
    EXPECT_EQ(RunBoth(doc, 6000, s, &streamed), streamed);
    TempDir dir;
    const auto run = [&](long cancelAt) {
        CFile file(dir.File("c.skmr-dat"), CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CDataTransform tr(doc);
        tr.SetMaxInMemoryBlock(100);
        tr.SetProgressInterval(std::chrono::milliseconds(0));
        host.progressPolls = 0;
        host.cancelAfterPolls = cancelAt;
        return tr.TransformTraces(file, s);
    };
    EXPECT_TRUE(run(-1));
    const long polls = host.progressPolls;
    EXPECT_GE(polls, 20);
    // Cancel half-way through: the transform stops at that poll.
    EXPECT_THROW(run(polls / 2), CTransformCancelled);
    EXPECT_EQ(host.progressPolls, polls / 2);

    // Through the runner, in place: the recording stays as it was and nothing is left beside it.
    const std::string path = dir.File("rec.skmr-dat");
    WriteNativeCopy(doc, path);
    s.m_TraceList = "1";
    ExpectCancelledRunKeepsTheRecording(host, s, path);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"c.skmr-dat", "rec.skmr-dat"}));
}

TEST_F(WaveletDenoiseTest, SettingsFileAndHistory)
{
    TempDir dir;
    CWaveletDenoiseSettings s = Denoise(2, 1, 35, 0.25f, 13);
    StoreSettingsFile(s, dir.File("w.skmr-cfg"));
    CWaveletDenoiseSettings back;
    ASSERT_TRUE(LoadSettingsFile(back, dir.File("w.skmr-cfg")));
    EXPECT_EQ(back.m_ThresholdMethod, 2);
    EXPECT_EQ(back.m_ThresholdOrigin, 1);
    EXPECT_EQ(back.m_Quantile, 35);
    EXPECT_EQ(back.m_NoiseSigma, 0.25f);
    EXPECT_EQ(back.m_WaveletType, 13);
    const std::string log = back.GetLogHeader();
    EXPECT_NE(log.find("De-noise with DWT transform parameters:\r\n"), std::string::npos);
    EXPECT_NE(log.find("Wavelet type: Coiff - 24\r\n"), std::string::npos);
    EXPECT_NE(log.find("Threshold method: SCAD\r\n"), std::string::npos);
    EXPECT_NE(log.find("Threshold origin: universal, noise estimate = 0.250000\r\n"), std::string::npos);
    EXPECT_EQ(CWaveletDenoiseSettings::GetWaveletName(21), "Sym-16");
    EXPECT_EQ(CWaveletDenoiseSettings::GetWaveletName(9), "Daub-68");
}

// Long blocks pick their threshold by counting the coefficients' bits instead of sorting them; one
// work kept from block to block (as the block routine keeps it) must give each block the threshold
// a full selection over its own leading transform gives: the 80th percentile of the magnitudes
// (quantile 20) and sqrt(2 ln M) * MAD / 0.6745 of the finer half (internal universal).
TEST_F(WaveletDenoiseTest, LongBlocksThroughOneWorkGetTheirOwnThresholds)
{
    struct Block {
        std::size_t n;
        int origin;
        double amplitude;
    } blocks[] = {{std::size_t(1) << 19, CWaveletDenoiseSettings::kUniversalInternal, 1.0},
                  {std::size_t(1) << 18, CWaveletDenoiseSettings::kQuantile, 3.0},
                  {std::size_t(1) << 19, CWaveletDenoiseSettings::kUniversalInternal, 0.25}};
    cWaveletDenoiseWork work;
    for (const Block& b : blocks) {
        std::vector<float> x(b.n), y(b.n);
        for (std::size_t i = 0; i < b.n; ++i)
            x[i] = float(b.amplitude * (std::sin(double(i) / 40.0) + double((i * 7919) % 1009) / 1009.0 - 0.5));
        const CWaveletDenoiseSettings s = Denoise(CWaveletDenoiseSettings::kSoft, b.origin);
        float lambda = -1.0f;
        WaveletDenoise(x, y, s, work, &lambda);

        CWaveletTransform wavelet;
        wavelet.Set(s.m_WaveletType);
        std::vector<double> a(b.n);
        wavelet.ForwardPadded(x, 1.0, unsigned(b.n), a.data(), {});
        double expected = 0.0;
        if (b.origin == CWaveletDenoiseSettings::kQuantile) {
            std::vector<double> m(b.n);
            std::transform(a.begin(), a.end(), m.begin(), [](double v) { return std::fabs(v); });
            const std::size_t k = std::size_t(s.m_Quantile) * b.n / 100;
            std::nth_element(m.begin(), m.begin() + std::ptrdiff_t(k), m.end(), std::greater<double>());
            expected = m[k];
        } else {
            const double mad = numerics::MedianAndMAD(std::span<const double>(a).subspan(b.n / 2)).spread;
            expected = std::sqrt(2.0 * std::log(double(b.n))) * mad / 0.6745;
        }
        EXPECT_EQ(lambda, float(expected)) << b.n << " " << b.origin;
    }
}
