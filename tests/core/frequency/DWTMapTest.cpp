// The time-by-level map of a discrete wavelet transform: coefficients per level against PyWavelets,
// the levels a time window gives, row labels, scales, the texts and the 3-D columns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "doc/FloatDoc.h"
#include "platform/File.h"
#include "frequency/DWTMap.h"
#include "frequency/WaveletTransform.h"

namespace {
// sin(0.3 i) + 0.5 from sample 20 on, 32 samples.
std::vector<float> DwtMapSignal()
{
    std::vector<float> x(32);
    for (int i = 0; i < 32; ++i) x[std::size_t(i)] = float(std::sin(0.3 * i) + (i >= 20 ? 0.5 : 0.0));
    return x;
}
} // namespace

// PyWavelets 1.1.1, wavelet 'db3', pywt.dwt(mode='periodization') level by level down to 2 smooth
// coefficients, each level's input rotated left by one sample (numpy.roll(a, -1), the program's
// window starts one sample later), concatenated as [cA2, cD2, cD4, cD8, cD16].
TEST(DWTMapTest, LevelsHoldPyWaveletsCoefficients)
{
    const double ref[32] = {3.755578483,  -0.592304034, 2.908868293,  0.871538377,  -0.563133895, 0.291847219,
                            0.789266647,  0.372759345,  0.164539565,  -0.109964203, -0.144255837, -0.253061149,
                            0.246046534,  0.057142123,  0.068541235,  0.1091632,    0.044430233,  0.005172087,
                            -0.003485523, -0.01092554,  -0.014548951, -0.013089995, -0.007058327, 0.001439018,
                            -0.156901604, 0.021304601,  -0.00371809,  0.008803295,  0.00063629,   -0.007752989,
                            0.094907963,  0.085204252};
    std::vector<float> c = DwtMapSignal();
    CWaveletTransform w;
    w.Set(1);   // "Daub - 6", the 6-tap set of PyWavelets' db3
    w.Transform(c.data(), 32, 1);
    const int L = 5;
    // Level 1: 16 finest details from index 16; level 4: 2 details at 2..3; level 5 (residual) at 0..1.
    const struct {
        int level, start, count;
    } levels[] = {{1, 16, 16}, {2, 8, 8}, {3, 4, 4}, {4, 2, 2}, {5, 0, 2}};
    for (const auto& l : levels) {
        const SDwtLevel r = DwtLevelRange(L, l.level);
        EXPECT_EQ(r.start, l.start) << l.level;
        EXPECT_EQ(r.count, l.count) << l.level;
        for (int k = 0; k < r.count; ++k) EXPECT_NEAR(c[std::size_t(r.start + k)], ref[r.start + k], 2e-6) << l.level << "," << k;
    }
    EXPECT_EQ(DwtLevelRange(L, 0).count, 0);
    EXPECT_EQ(DwtLevelRange(L, 6).count, 0);
}

TEST(DWTMapTest, LevelsFromATimeWindow)
{
    // Samples in the window: (end - start) / interval truncated, plus 1.
    const struct {
        double start, end;
        int L;
    } cases[] = {
        {0.0, 999.0, 9},     // 1,000 samples: 512 analysed
        {0.0, 1023.0, 10},   // exactly 1,024
        {1023.0, 0.0, 0},    // a window ending before its start has no samples (the dialog orders cursors)
        {5.0, 5.0, 0},       // one sample (the dialog takes 2 levels at least)
        {0.0, 1.0, 1},       // two samples
        {0.0, 14.0, 3},      // 3.5 x 4 intervals: 15 samples, 8 analysed
        {0.0, 28.0, 4},      // 3.5 x 8 intervals: 29 samples, 16 analysed
    };
    for (const auto& c : cases) EXPECT_EQ(DwtLevelsFromWindow(c.start, c.end, 1.0), c.L) << c.start << ".." << c.end;
    EXPECT_EQ(DwtLevelsFromWindow(100.0, 103.2, 0.1), 5);   // 33 samples at 0.1 ms
    EXPECT_EQ(DwtLevelsFromWindow(100.0, 100.7, 0.1), 3);   // 8 samples, though 0.7 / 0.1 < 7 in binary
}

TEST(DWTMapTest, RowAndCoefficientLabels)
{
    EXPECT_EQ(DwtRowLabel(1, 10, 20000.0), "d1: 5000 - 10000");
    EXPECT_EQ(DwtRowLabel(9, 10, 20000.0), "d9: 20 - 39");
    EXPECT_EQ(DwtRowLabel(10, 10, 20000.0), "r10: 0 - 20");
    EXPECT_EQ(DwtRowLabel(1, 10, 10.0), "d1: 2.5 - 5.0");
    EXPECT_EQ(DwtRowLabel(4, 4, 12.0), "r4: 0 - 0.75");
    EXPECT_EQ(DwtRowLabel(3, 4, 12.0), "d3: 0.8 - 1.5");   // one decimal: the band's top is 1.5
    EXPECT_EQ(DwtCoeffLabel(1, 5, 0), "d1,0");
    EXPECT_EQ(DwtCoeffLabel(5, 5, 1), "r5,1");
}

TEST(DWTMapTest, AutoscaledRanges)
{
    SDwtColourRange r;
    const float mixed[4] = {-3.0f, 1.0f, 2.0f, 0.5f};
    DwtAutoscaleColour(mixed, 4, r);
    EXPECT_FLOAT_EQ(r.powerTop, 9.0f);
    EXPECT_FLOAT_EQ(r.powerBottom, 0.0f);
    EXPECT_FLOAT_EQ(r.coeffTop, 2.0f);
    EXPECT_FLOAT_EQ(r.coeffBottom, -3.0f);
    const float equal[4] = {2.0f, 2.0f, 2.0f, 2.0f};
    DwtAutoscaleColour(equal, 4, r);
    EXPECT_FLOAT_EQ(r.coeffBottom, 2.0f);
    EXPECT_FLOAT_EQ(r.coeffTop, 3.0f);
    const float zeros[4] = {};
    DwtAutoscaleColour(zeros, 4, r);
    EXPECT_FLOAT_EQ(r.powerBottom, 0.0f);
    EXPECT_FLOAT_EQ(r.powerTop, 1.0f);

    float top = 0, bottom = 0;
    const float ramp[4] = {0.0f, 15.0f, 5.0f, 10.0f};
    DwtAutoscaleGraph(ramp, 4, top, bottom);
    EXPECT_FLOAT_EQ(top, 16.0f);
    EXPECT_FLOAT_EQ(bottom, -1.0f);
    DwtAutoscaleGraph(equal, 4, top, bottom);
    EXPECT_FLOAT_EQ(top, 3.0f);
    EXPECT_FLOAT_EQ(bottom, 1.0f);
}

TEST(DWTMapTest, Texts)
{
    // 4 samples at 0.5 ms from 10 ms: L = 2, level 1 holds coefficients 2 and 3, the residual 0 and 1.
    const float c[4] = {1.0f, -2.0f, 0.5f, -0.25f};
    EXPECT_EQ(DwtSignalText(c, 4, 10.0, 0.5),
              "sample\ttime\tvalue\r\n1\t10.50\t1.000000\r\n2\t11.00\t-2.000000\r\n3\t11.50\t0.500000\r\n"
              "4\t12.00\t-0.250000\r\n");
    // fs 2,000 Hz: level 1 covers 500 - 1000 Hz; the residual 0 - 500.
    EXPECT_EQ(DwtLevelText(c, 2, 1, false, 2000.0, 10.0, 2.0),
              "d1: frequency range 500 - 1000 Hz\r\nstart time\tend time\tcoefficient\r\n"
              "10.00\t11.00\t0.500000\r\n11.00\t12.00\t-0.250000\r\n");
    EXPECT_EQ(DwtMapText(c, 2, true, 2000.0, 10.0, 2.0),
              "d1: frequency range 500 - 1000 Hz\r\nstart time\tend time\tpower\r\n"
              "10.00\t11.00\t0.250000\r\n11.00\t12.00\t0.062500\r\n"
              "r2: frequency range 0 - 500\r\nstart time\tend time\tpower\r\n"
              "10.00\t11.00\t1.000000\r\n11.00\t12.00\t4.000000\r\n");
    EXPECT_EQ(DwtLevelText(c, 2, 1, false, 6.0, 0.0, 2.0).substr(0, 34), "d1: frequency range 1.5 - 3.0 Hz\r\n");
}

TEST(DWTMapTest, ColumnsOfTheThreeDGraph)
{
    // L = 3, N = 8: level 1 (4 columns) and level 2 (2 columns) in their bands, the residual's two
    // halves in the last band; heights are the values or their squares.
    const float c[8] = {1, 2, 3, 4, 5, 6, 7, -8};
    const std::vector<C3DColumnRec> coeff = DwtColumnRecords(c, 3, false);
    ASSERT_EQ(coeff.size(), 8u);
    EXPECT_FLOAT_EQ(coeff[0].backZ, -0.5f);
    EXPECT_FLOAT_EQ(coeff[0].frontZ, 1.0f / 3.0f - 0.5f);
    EXPECT_FLOAT_EQ(coeff[0].leftX, -0.5f);
    EXPECT_FLOAT_EQ(coeff[0].rightX, -0.25f);
    EXPECT_FLOAT_EQ(coeff[0].value, 5.0f);
    EXPECT_FLOAT_EQ(coeff[3].value, -8.0f);
    EXPECT_FLOAT_EQ(coeff[4].backZ, 1.0f / 3.0f - 0.5f);
    EXPECT_FLOAT_EQ(coeff[4].rightX, 0.0f);
    EXPECT_FLOAT_EQ(coeff[4].value, 3.0f);
    EXPECT_FLOAT_EQ(coeff[6].backZ, 0.5f - 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(coeff[6].frontZ, 0.5f);
    EXPECT_FLOAT_EQ(coeff[7].leftX, 0.0f);
    EXPECT_FLOAT_EQ(coeff[7].value, 2.0f);
    EXPECT_FLOAT_EQ(DwtColumnRecords(c, 3, true)[3].value, 64.0f);
}

// The rebuilt signal saved as a native file and opened again.
TEST(DWTMapTest, SignalFileReadsBack)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("dwt-signal-" + std::to_string(::getpid()) + ".skmr-dat")).string();
    const float signal[8] = {0.5f, -1.25f, 2.0f, 3.5f, -4.0f, 0.0f, 7.25f, 1.0f};
    {
        CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        WriteDwtSignalFile(file, signal, 8, 0.05, 6.0, -6.0, "Daub - 6", "rat 3");
        file.Close();
    }
    CFloatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetNumTraces(), 1);
    EXPECT_EQ(doc.GetNumSamples(0), 8);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 0.05);
    EXPECT_EQ(doc.GetFileComment(), "Modified with DWT Daub - 6: rat 3");
    EXPECT_DOUBLE_EQ(doc.GetTraceMax(0), 6.0);
    EXPECT_EQ(doc.GetTraceInfo(0), "Daub - 6");
    float back[8] = {};
    doc.ReadSamples(0, 0, 8, back);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(back[i], signal[i]) << i;
    std::filesystem::remove(path);
}
