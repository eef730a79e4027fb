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

// scipy.signal.firwin 1.10.1, 21 taps, fs 10 kHz, scale=False: [500, 1500] Hz band pass with
// window 'blackman', and 1000 Hz low pass with ('kaiser', 4.0).
const double kBandPassBlackman[] = {
    -1.08196003e-34, 0.000162569726, 0.000581240908, -0.00230515505, -0.0163904913, -0.0432901445, -0.0624270734,
    -0.0365616712, 0.0490994278, 0.152828473, 0.2, 0.152828473, 0.0490994278, -0.0365616712, -0.0624270734,
    -0.0432901445, -0.0163904913, -0.00230515505, 0.000581240908, 0.000162569726, -1.08196003e-34};
const double kLowPassKaiser4[] = {
    -6.89824589e-19, -0.00352646334, -0.0102095863, -0.0166411962, -0.0158570396, 4.93845184e-18, 0.0351373266,
    0.0861258517, 0.141180209, 0.183887782, 0.2, 0.183887782, 0.141180209, 0.0861258517, 0.0351373266,
    4.93845184e-18, -0.0158570396, -0.0166411962, -0.0102095863, -0.00352646334, -6.89824589e-19};
// numpy.convolve(x, firwin band pass above)[10:50] with the last 10 set to 0.
const std::vector<float> kBandPassOutput = {
    -0.09244854f, 0.09985341f, 0.3256648f, 0.4883405f, 0.545053f, 0.5120363f, 0.4122734f, 0.2446389f, 0.01315877f,
    -0.2362075f, -0.433488f, -0.5384159f, -0.5609315f, -0.5270189f, -0.4432829f, -0.3056063f, -0.1236691f,
    0.08413361f, 0.3141998f, 0.5671547f, 0.8033725f, 0.9331042f, 0.877113f, 0.6432709f, 0.3315154f, 0.05698185f,
    -0.1272544f, -0.2346501f, -0.2866004f, -0.2683051f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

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
    // The band stop is the band pass taken from a unit impulse.
    std::vector<double> stop;
    WindowedSincCoefficients(10000.0, 1500.0f, 500.0f, stop, 20, 1, CDigitalFIRSettings::kBlackman, 0.0f);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(stop[k], (k == 10 ? 0.42 + 0.5 + 0.08 : 0.0) - kBandPassBlackman[k], 1e-9);
    // Edges 0 and fs/2: the centre tap 1, the others 0, for every window.
    for (int window : {0, 1, 2}) {
        WindowedSincCoefficients(1000.0, 500.0f, 0.0f, h, 10, 0, window, 3.0f);
        for (std::size_t k = 0; k < 11; ++k) EXPECT_NEAR(h[k], k == 5 ? 1.0 : 0.0, 1e-12) << window << " " << k;
    }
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
