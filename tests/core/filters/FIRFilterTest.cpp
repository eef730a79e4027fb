// The FIR filter: taps against scipy.signal.firwin, a block against numpy's convolution, the documented
// edge cases, the listings and the settings file.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/DigitalFIRSettings.h"
#include "filters/FIRFilter.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

namespace {

// scipy.signal.firwin 1.10.1, 21 taps, fs 10 kHz, scale=True (unit gain at the centre of the pass
// band, or at 0 Hz for a low pass and a band stop): [500, 1500] Hz band pass with window 'blackman',
// 1000 Hz low pass with ('kaiser', 4.0), and the [500, 1500] Hz band stop (pass_zero=True, 'blackman').
const double kBandPassBlackman[] = {
    -1.5103161e-34, 0.000226932296, 0.000811358531, -0.00321778317, -0.0228796094,  -0.0604290365,  -0.0871424186,
    -0.0510367103,  0.0685382585,   0.213334409,    0.279181496,    0.213334409,    0.0685382585,   -0.0510367103,
    -0.0871424186,  -0.0604290365,  -0.0228796094,  -0.00321778317, 0.000811358531, 0.000226932296, -1.5103161e-34};
const double kLowPassKaiser4[] = {
    -6.89690949e-19, -0.00352578016, -0.0102076084, -0.0166379723, -0.0158539677, 4.93749511e-18, 0.0351305194,
    0.0861091665,    0.141152858,    0.183852157,   0.199961254,   0.183852157,   0.141152858,    0.0861091665,
    0.0351305194,    4.93749511e-18, -0.0158539677, -0.0166379723, -0.0102076084, -0.00352578016, -6.89690949e-19};
const double kBandStopBlackman[] = {
    9.05904134e-34, -0.000226860793, -0.000811102885, 0.0032167693, 0.0228724004,    0.0604099963,    0.0871149615,
    0.0510206295,   -0.0685166632,   -0.213267191,    1.11637412,   -0.213267191,    -0.0685166632,   0.0510206295,
    0.0871149615,   0.0604099963,    0.0228724004,    0.0032167693, -0.000811102885, -0.000226860793, 9.05904134e-34};
// numpy.convolve(x, firwin band pass above)[10:50] with the last 10 set to 0.
const std::vector<float> kBandPassOutput = {-0.129049606f,
                                            0.139386158f,
                                            0.45459805f,
                                            0.681678253f,
                                            0.760843583f,
                                            0.714755371f,
                                            0.575495521f,
                                            0.341493297f,
                                            0.0183683884f,
                                            -0.329723886f,
                                            -0.605109176f,
                                            -0.751578844f,
                                            -0.783008444f,
                                            -0.735669447f,
                                            -0.618781805f,
                                            -0.426598065f,
                                            -0.172630589f,
                                            0.117442611f,
                                            0.4385937f,
                                            0.791695442f,
                                            1.12143377f,
                                            1.30252719f,
                                            1.22436874f,
                                            0.897946622f,
                                            0.462764705f,
                                            0.0795413141f,
                                            -0.177635446f,
                                            -0.327549854f,
                                            -0.400067631f,
                                            -0.37452908f,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0};

CDigitalFIRSettings Fir(float lower, float upper, int order, int window, float alpha = 0.0f, int bandStop = 0)
{
    CDigitalFIRSettings s;
    s.m_LowerCutOff = lower;
    s.m_UpperCutOff = upper;
    s.m_Order = order;
    s.m_Window = window;
    s.m_Alpha = alpha;
    s.m_BandStop = bandStop;
    return s;
}

std::vector<float> RunFir(CDataDoc& doc, int n, CDigitalFIRSettings& s, bool streamed)
{
    CDataTransform tr(doc);
    tr.SetReadPosition(0);
    std::valarray<float> in, out;
    if (!streamed) {
        tr.ReadTraceSamples(in, 0, n);
        EXPECT_TRUE(tr.RunTraceFilter(nullptr, 0, n, s, in, out));
        return std::vector<float>(std::begin(out), std::end(out));
    }
    CMemFile file;
    CArchive ar(file, CArchive::store);
    EXPECT_TRUE(tr.RunTraceFilter(&ar, 0, n, s, in, out));
    ar.Close();
    return FloatsOf(file);
}

}  // namespace

class FIRFilterTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(FIRFilterTest, TapsMatchFirwin)
{
    std::vector<double> h;
    WindowedSincCoefficients(10000.0, 1500.0f, 500.0f, h, 20, 0, CDigitalFIRSettings::kBlackman, 0.0f);
    ASSERT_EQ(h.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(h[k], kBandPassBlackman[k], 1e-9) << k;
    WindowedSincCoefficients(10000.0, 1000.0f, 0.0f, h, 20, 0, CDigitalFIRSettings::kKaiser, 4.0f);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(h[k], kLowPassKaiser4[k], 1e-6) << k;   // float argument
    std::vector<double> stop;
    WindowedSincCoefficients(10000.0, 1500.0f, 500.0f, stop, 20, 1, CDigitalFIRSettings::kBlackman, 0.0f);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(stop[k], kBandStopBlackman[k], 5e-9) << k;   // 9 digits pasted
    // Edges 0 and fs/2: the centre tap 1, the others 0, for every window.
    for (int window : {0, 1, 2}) {
        WindowedSincCoefficients(1000.0, 500.0f, 0.0f, h, 10, 0, window, 3.0f);
        for (std::size_t k = 0; k < 11; ++k) EXPECT_NEAR(h[k], k == 5 ? 1.0 : 0.0, 1e-12) << window << " " << k;
    }
}

// The order resolves the cut-offs when the transition it allows (fs / order) is no wider than the band,
// nor than twice an edge's distance from 0 Hz or the Nyquist frequency.
TEST_F(FIRFilterTest, WarnsWhenTheOrderCannotReachTheCutOffsAndProposesOne)
{
    struct Case {
        double fs;
        float lower, upper;
        int order;
        const char* proposed;   // null: no warning
    } cases[] = {
        {48000.0, 0.0f, 100.0f, 200, "An order of about 480 would reach them (this filter allows at most 200"},
        {48000.0, 10.0f, 3000.0f, 200, "An order of about 2400 would reach them (this filter allows at most 200"},
        {10000.0, 0.0f, 100.0f, 100, nullptr},   // a transition of 100 Hz for a band of 100 Hz
        {10000.0, 0.0f, 100.0f, 80, "An order of about 100 would reach them."},
        {10000.0, 500.0f, 1500.0f, 20, nullptr},
        {10000.0, 4900.0f, 5000.0f, 200, nullptr},   // a high pass up to the Nyquist frequency
        {10000.0, 0.0f, 100.0f, 0, nullptr},         // order 0 copies
    };
    for (const Case& c : cases) {
        const std::string text = FirTransitionWarning(c.fs, c.lower, c.upper, c.order);
        if (!c.proposed) {
            EXPECT_EQ(text, "") << c.lower << " " << c.upper << " " << c.order;
            continue;
        }
        EXPECT_NE(text.find(c.proposed), std::string::npos) << text;
    }
    EXPECT_EQ(FirTransitionWarning(48000.0, 0.0f, 100.0f, 200),
              "At this sample rate (48000 Hz) an order of 200 gives a transition about 240 Hz wide, wider than the "
              "100 Hz the cut-offs ask for: the filter will not reach its cut-offs.\nAn order of about 480 would reach "
              "them (this filter allows at most 200: reduce the sample rate first, or use a recursive filter).\nClick "
              "OK to filter anyway, Cancel to change the design.");
}

TEST_F(FIRFilterTest, BlockRemovesTheDelayAndKeepsTheLength)
{
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CDigitalFIRSettings s = Fir(500.0f, 1500.0f, 20, CDigitalFIRSettings::kBlackman);
    for (bool streamed : {false, true}) {
        const std::vector<float> y = RunFir(doc, 40, s, streamed);
        ASSERT_EQ(y.size(), 40u);
        for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], kBandPassOutput[i], 2e-6f) << streamed << " at " << i;
    }
    // Order 0 copies; a run no longer than half the order becomes zeros.
    CDigitalFIRSettings copy = Fir(500.0f, 1500.0f, 0, 0);
    EXPECT_EQ(RunFir(doc, 40, copy, true), kFilterSignal);
    CMemDoc ten(1, 10, 0.1, [](int, int i) { return float(i + 1); });
    EXPECT_EQ(RunFir(ten, 10, s, false), std::vector<float>(10, 0.0f));
    EXPECT_EQ(RunFir(ten, 10, s, true), std::vector<float>(10, 0.0f));
}

TEST_F(FIRFilterTest, ListingsAndSettingsFile)
{
    CDigitalFIRSettings s = Fir(0.0f, 100.0f, 20, CDigitalFIRSettings::kHann);
    const std::string gain = s.GainListing(1000.0);
    EXPECT_EQ(gain.rfind("freq\tgain\tphase\r\n", 0), 0u);
    EXPECT_NE(gain.find("\r\n510\t"), std::string::npos);   // 0, 15, .. 510
    EXPECT_EQ(gain.find("\r\n525\t"), std::string::npos);
    EXPECT_NE(gain.find("\r\n0\t"), std::string::npos);
    const std::string taps = s.CoefficientListing(1000.0);
    EXPECT_EQ(taps.rfind("Coefficients\r\n  0\t", 0), 0u);
    EXPECT_NE(taps.find("\r\n 20\t"), std::string::npos);

    TempDir dir;
    CDigitalFIRSettings t = Fir(10.0f, 300.0f, 40, CDigitalFIRSettings::kKaiser, 5.44f, 1);
    t.m_ListIncrement = 7;
    StoreSettingsFile(t, dir.File("fir.skmr-cfg"));
    CDigitalFIRSettings u;
    ASSERT_TRUE(LoadSettingsFile(u, dir.File("fir.skmr-cfg")));
    EXPECT_EQ(u.m_LowerCutOff, 10.0f);
    EXPECT_EQ(u.m_UpperCutOff, 300.0f);
    EXPECT_EQ(u.m_Order, 40);
    EXPECT_EQ(u.m_Window, 2);
    EXPECT_EQ(u.m_Alpha, 5.44f);
    EXPECT_EQ(u.m_BandStop, 1);
    EXPECT_EQ(u.m_ListIncrement, 7);
    EXPECT_NE(u.GetLogHeader().find("Band stop: lower cut 10.000000, upper cut 300.000000, order 40\r\nWindow: Kaiser, alpha = 5.440000\r\n"),
              std::string::npos);
    // An order the taps cannot hold is refused.
    t.m_Order = 400;
    StoreSettingsFile(t, dir.File("big.skmr-cfg"));
    CDigitalFIRSettings v;
    ASSERT_TRUE(LoadSettingsFile(v, dir.File("big.skmr-cfg")));
    EXPECT_EQ(v.m_Order, 200);
    EXPECT_EQ(host.LastMessage(), "Please enter an integer between 0 and 200.");
}
