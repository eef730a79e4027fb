// Mass edit and threshold de-noising of wavelet coefficients against numpy computations of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frequency/DWTMap.h"
#include "frequency/DWTMassEdit.h"
#include "frequency/WaveletTransform.h"

namespace {

const std::vector<float> kCoeffs = {3.0f, -2.5f, 1.2f,  -0.4f, 0.9f, -1.7f,  0.05f, 2.2f,
                                    0.3f, -0.6f, 0.45f, -0.1f, 0.8f, -0.25f, 0.6f,  -1.1f};

// The signal whose Daub-4 transform is kCoeffs.
std::vector<float> SignalOf(const std::vector<float>& c)
{
    std::vector<float> s = c;
    CWaveletTransform w;
    w.Set(0);
    w.Transform(s.data(), unsigned(s.size()), -1);
    return s;
}

void ExpectRebuilt(const std::vector<float>& coeffs, const std::vector<float>& signal, float scale = 1.0f)
{
    std::vector<float> back = signal;
    for (float& v : back) v /= scale;
    CWaveletTransform w;
    w.Set(0);
    w.Transform(back.data(), unsigned(back.size()), 1);
    for (std::size_t i = 0; i < coeffs.size(); ++i) EXPECT_NEAR(back[i], coeffs[i], 2e-5) << i;
}

}   // namespace

// numpy 1.24.2 on kCoeffs (float32): soft np.where(|c| < T, 0, sign(c) (|c| - T)) over all with
// T = 0.5; hard over level 1 (indices 8..15); the internal estimate sigma = median(|f - median(f)|)
// / 0.6745 of f = c[8:16] = 0.63009639, T = sqrt(2 ln 16) sigma = 1.4837636, soft over all (12 zeros).
TEST(DWTMassEdit, ThresholdsOnChosenLevelsMatchNumpy)
{
    const struct {
        SMassEditDWT edit;
        int level;
        std::vector<float> expected;
        int zeroed;
        float threshold;
    } cases[] = {
        {{SMassEditDWT::kAll, SMassEditDWT::kThreshold, SMassEditDWT::kAbsolute, 0.0f, 20.0f, 10.0f,
          SMassEditDWT::kSoft, 0.5f},
         1,
         {2.5f, -2.0f, 0.7f, 0.0f, 0.4f, -1.2f, 0.0f, 1.7f, 0.0f, -0.1f, 0.0f, 0.0f, 0.3f, 0.0f, 0.1f, -0.6f},
         6,
         0.5f},
        {{SMassEditDWT::kCurrentLevel, SMassEditDWT::kThreshold, SMassEditDWT::kAbsolute, 0.0f, 20.0f, 10.0f,
          SMassEditDWT::kHard, 0.5f},
         1,
         {3.0f, -2.5f, 1.2f, -0.4f, 0.9f, -1.7f, 0.05f, 2.2f, 0.0f, -0.6f, 0.0f, 0.0f, 0.8f, 0.0f, 0.6f, -1.1f},
         4,
         0.5f},
        {{SMassEditDWT::kAll, SMassEditDWT::kThreshold, SMassEditDWT::kUniversalInternal, 0.0f, 20.0f, 10.0f,
          SMassEditDWT::kSoft, 10.0f},
         1,
         {1.5162364f, -1.0162364f, 0.0f, 0.0f, 0.0f, -0.2162365f, 0.0f, 0.7162365f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
          0.0f, 0.0f},
         12,
         1.4837636f},
        // Quantile, keep 20 %: round(3.2) = 3, the fourth largest magnitude (1.7), hard.
        {{SMassEditDWT::kAll, SMassEditDWT::kThreshold, SMassEditDWT::kQuantile, 0.0f, 20.0f, 10.0f,
          SMassEditDWT::kHard, 10.0f},
         1,
         {3.0f, -2.5f, 0.0f, 0.0f, 0.0f, -1.7f, 0.0f, 2.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
         12,
         1.7f},
        // Set to a value on the residual (level 4 of 16): exactly coefficients 0 and 1.
        {{SMassEditDWT::kCurrentLevel, SMassEditDWT::kSetValue, 0, 7.0f, 20.0f, 10.0f, 0, 10.0f},
         4,
         {7.0f, 7.0f, 1.2f, -0.4f, 0.9f, -1.7f, 0.05f, 2.2f, 0.3f, -0.6f, 0.45f, -0.1f, 0.8f, -0.25f, 0.6f, -1.1f},
         0,
         0.0f},
    };
    for (const auto& c : cases) {
        std::vector<float> coeffs = kCoeffs, signal = SignalOf(kCoeffs);
        const SMassEditResult r = MassEditDWT(c.edit, coeffs, signal, 4, c.level, 0);
        for (std::size_t i = 0; i < coeffs.size(); ++i)
            EXPECT_NEAR(coeffs[i], c.expected[i], 2e-6) << "origin " << c.edit.origin << " index " << i;
        EXPECT_EQ(r.zeroed, c.zeroed);
        EXPECT_NEAR(r.threshold, c.threshold, 1e-6);
        ExpectRebuilt(coeffs, signal);
    }
    // Set 0 on all: a signal of zeros.
    std::vector<float> coeffs = kCoeffs, signal = SignalOf(kCoeffs);
    MassEditDWT({SMassEditDWT::kAll, SMassEditDWT::kSetValue, 0, 0.0f, 20, 10, 0, 10}, coeffs, signal, 4, 1, 0);
    for (float v : signal) EXPECT_EQ(v, 0.0f);
}

// Universal rule with the external estimate: the coefficients of signal / sqrt(N) thresholded at
// sqrt(2 ln N / N) x s.d., and the rebuilt signal on the recording's scale.
TEST(DWTMassEdit, UniversalRuleWorksOnTheScaledSignal)
{
    std::vector<float> coeffs = kCoeffs, signal = SignalOf(kCoeffs);
    const SMassEditDWT edit{
        SMassEditDWT::kAll, SMassEditDWT::kThreshold, SMassEditDWT::kUniversal, 0, 20, 2.0f, SMassEditDWT::kHard, 10};
    const SMassEditResult r = MassEditDWT(edit, coeffs, signal, 4, 1, 0);
    const float T = std::sqrt(2.0f * std::log(16.0f) / 16.0f) * 2.0f;   // 1.1774100
    EXPECT_NEAR(r.threshold, 1.1774100f, 1e-6);
    for (std::size_t i = 0; i < coeffs.size(); ++i) {
        const float scaled = kCoeffs[i] / 4.0f;
        EXPECT_NEAR(coeffs[i], std::fabs(scaled) < T ? 0.0f : scaled, 2e-6) << i;
    }
    ExpectRebuilt(coeffs, signal, 4.0f);
}

TEST(DWTMassEdit, RuleEdgeCases)
{
    bool zeroed = false;
    // Hard keeps a magnitude equal to T; soft turns it into 0 without counting it.
    EXPECT_EQ(HardThreshold(-2.0f, 2.0f, zeroed), -2.0f);
    EXPECT_FALSE(zeroed);
    EXPECT_EQ(SoftThreshold(2.0f, 2.0f, zeroed), 0.0f);
    EXPECT_FALSE(zeroed);
    // SCAD with T = 1: 1.5 -> 0.5, 3 -> (2.7 x 3 - 3.7) / 1.7, 5 stays, -1.5 -> -0.5, 0.8 -> 0 counted.
    EXPECT_FLOAT_EQ(SCADThreshold(1.5f, 1.0f, zeroed), 0.5f);
    EXPECT_NEAR(SCADThreshold(3.0f, 1.0f, zeroed), (2.7 * 3 - 3.7) / 1.7, 1e-6);
    EXPECT_EQ(SCADThreshold(5.0f, 1.0f, zeroed), 5.0f);
    EXPECT_FLOAT_EQ(SCADThreshold(-1.5f, 1.0f, zeroed), -0.5f);
    EXPECT_EQ(SCADThreshold(0.8f, 1.0f, zeroed), 0.0f);
    EXPECT_TRUE(zeroed);
    // Quantile: keep 99 % of 4 takes index 3 (the smallest magnitude); keep 20 % of 1024 index 205.
    EXPECT_EQ(QuantileThreshold({4.0f, -3.0f, 2.0f, -1.0f}, 99.0f), 1.0f);
    std::vector<float> ramp(1024);
    for (int i = 0; i < 1024; ++i) ramp[std::size_t(i)] = float(i);   // descending magnitudes 1023, 1022, ...
    EXPECT_EQ(QuantileThreshold(ramp, 20.0f), 1023.0f - 205.0f);
}

// The picture of one finest-level coefficient (digit 1 at position 53, coefficient 21 of the 32
// finest) is that level's inverse transform of a unit coefficient. PyWavelets 1.1.1:
// Wavelet(name).wavefun(level=1) gives psi at half-sample steps; psi[1:taps+1] / sqrt(2) equals
// rec_hi and pywt.idwt(zeros(32), unit at 21, name, mode='periodization'), which our transform
// places one sample later (our forward transform is pywt.dwt of numpy.roll(x, -1), so the inverse is
// numpy.roll(pywt.idwt(...), 1)): samples 42..45 for 'db2' (Daub-4), 40..47 for 'db4' (Daub-8).
TEST(DWTMassEdit, InversePictureOfAUnitCoefficientIsTheWavelet)
{
    std::string digits(64, '0');
    digits[53] = '1';
    const struct {
        int type, first;
        std::vector<double> psi;
    } cases[] = {
        {0, 42, {-0.12940952, -0.22414387, 0.8365163, -0.48296291}},
        {2, 40, {-0.0105974, -0.03288301, 0.03084138, 0.18703481, -0.02798377, -0.63088077, 0.71484657, -0.23037781}},
    };
    for (const auto& c : cases) {
        std::vector<float> wave;
        float top = 0.0f, bottom = 0.0f;
        ASSERT_TRUE(InverseWaveletPicture(digits, c.type, wave, top, bottom));
        ASSERT_EQ(wave.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            const int k = i - c.first;
            const double expected = k >= 0 && k < int(c.psi.size()) ? c.psi[std::size_t(k)] : 0.0;
            EXPECT_NEAR(wave[std::size_t(i)], expected, 1e-6) << "type " << c.type << " sample " << i;
        }
        EXPECT_NEAR(top, 1.1f * *std::max_element(wave.begin(), wave.end()), 1e-6);
    }
    // All zeros: flat, range -1 .. 1; a blank (not a digit) or a short text is refused.
    std::vector<float> wave;
    float top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE(InverseWaveletPicture(std::string(64, '0'), 0, wave, top, bottom));
    EXPECT_EQ(top, 1.0f);
    EXPECT_EQ(bottom, -1.0f);
    std::string blank(64, '0');
    blank[7] = '_';
    EXPECT_FALSE(InverseWaveletPicture(blank, 0, wave, top, bottom));
    EXPECT_FALSE(InverseWaveletPicture(std::string(63, '0'), 0, wave, top, bottom));
}
