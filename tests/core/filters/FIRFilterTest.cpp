// The FIR filter: taps against numpy from the design's formula, a block against numpy's convolution, the documented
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

// The windowed ideal response with no normalisation, 21 taps, fs 10 kHz, computed in numpy 1.24.2 from
// the design's formula (and equal, to 1e-8, to scipy.signal.firwin 1.10.1 with scale=False): the
// [500, 1500] Hz band pass with the Blackman window, the 1000 Hz low pass with Kaiser alpha 4 (the
// 25-term I0 series, its argument in single precision) and the [500, 1500] Hz band stop (Blackman).
const double kBandPassBlackman[] = {
    -1.081960031e-34, 0.0001625697256, 0.0005812409083, -0.002305155048, -0.0163904913, -0.04329014452,
    -0.06242707338,   -0.03656167124,  0.04909942782,   0.1528284733,    0.2,           0.1528284733,
    0.04909942782,    -0.03656167124,  -0.06242707338,  -0.04329014452,  -0.0163904913, -0.002305155048,
    0.0005812409083,  0.0001625697256, -1.081960031e-34};
// A low pass has the centre tap 2 fc / fs = 2 x 1000 / 10000 = 0.2, and the taps are symmetric
// about index 10. Those 5 and 10 samples from the centre fall on zeros of the sinc, so they hold
// only rounding residue (about 1e-18).
const double kLowPassKaiser4[] = {-6.89824589e-19,
                                  -0.00352646339,
                                  -0.01020958699,
                                  -0.01664119702,
                                  -0.01585704027,
                                  4.938451586e-18,
                                  0.03513732335,
                                  0.08612585109,
                                  0.1411801976,
                                  0.1838877762,
                                  0.2,
                                  0.1838877762,
                                  0.1411801976,
                                  0.08612585109,
                                  0.03513732335,
                                  4.938451586e-18,
                                  -0.01585704027,
                                  -0.01664119702,
                                  -0.01020958699,
                                  -0.00352646339,
                                  -6.89824589e-19};
// The band pass with every sign turned and the centre tap 1 - 0.2 = 0.8: added tap by tap, the two
// sets give a single 1 at index 10, which is the undelayed signal.
const double kBandStopBlackman[] = {
    1.081960031e-34,  -0.0001625697256, -0.0005812409083, 0.002305155048, 0.0163904913, 0.04329014452,
    0.06242707338,    0.03656167124,    -0.04909942782,   -0.1528284733,  0.8,          -0.1528284733,
    -0.04909942782,   0.03656167124,    0.06242707338,    0.04329014452,  0.0163904913, 0.002305155048,
    -0.0005812409083, -0.0001625697256, 1.081960031e-34};
// numpy.convolve(x, band pass above)[10:50] with the last 10 set to 0.
const std::vector<float> kBandPassOutput = {-0.09244854f,
                                            0.0998534113f,
                                            0.325664848f,
                                            0.488340527f,
                                            0.545053005f,
                                            0.512036324f,
                                            0.412273377f,
                                            0.24463892f,
                                            0.013158774f,
                                            -0.236207485f,
                                            -0.433487952f,
                                            -0.538415909f,
                                            -0.560931563f,
                                            -0.527018905f,
                                            -0.443282932f,
                                            -0.305606306f,
                                            -0.123669058f,
                                            0.0841336027f,
                                            0.314199805f,
                                            0.567154706f,
                                            0.803372562f,
                                            0.933104157f,
                                            0.877113044f,
                                            0.64327085f,
                                            0.331515372f,
                                            0.0569818467f,
                                            -0.127254441f,
                                            -0.23465015f,
                                            -0.286600441f,
                                            -0.268305123f,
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

// The lower edge comes first here, while WindowedSincCoefficients takes the upper edge first.
// Fields not named here, such as m_ListIncrement, keep what the constructor gave them.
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

// Filters n samples from position 0 by one of the two routes and returns them as floats, so that a
// test can hold both against the same numbers. The checks inside are EXPECT, since a fatal ASSERT
// cannot be used in a function that returns a value.
std::vector<float> RunFir(CDataDoc& doc, int n, CDigitalFIRSettings& s, bool streamed)
{
    CDataTransform tr(doc);
    tr.SetReadPosition(0);
    std::valarray<float> in, out;
    if (!streamed) {
        // In memory the caller reads the input itself; with an archive, in and out are passed
        // empty and the result is taken from the file.
        tr.ReadTraceSamples(in, 0, n);
        EXPECT_TRUE(tr.RunTraceFilter(nullptr, 0, n, s, in, out));
        return std::vector<float>(std::begin(out), std::end(out));
    }
    CMemFile file;
    CArchive ar(file, CArchive::store);
    EXPECT_TRUE(tr.RunTraceFilter(&ar, 0, n, s, in, out));
    // Closed before the file is read, so that nothing is still waiting in the archive's buffer.
    ar.Close();
    return FloatsOf(file);
}

}  // namespace

// A new fixture is built for each test, so the messages recorded by the host start empty every
// time. Members are destroyed in reverse order: the host goes before the globals.
class FIRFilterTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(FIRFilterTest, TapsMatchFirwin)
{
    std::vector<double> h;
    // Order 20 means 21 taps. The arguments after the output are the order, the band stop flag,
    // the window and its alpha, which is 0 here for the Blackman window.
    WindowedSincCoefficients(10000.0, 1500.0f, 500.0f, h, 20, 0, CDigitalFIRSettings::kBlackman, 0.0f);
    ASSERT_EQ(h.size(), 21u);
    // The references are written to about ten digits, so 1e-9 leaves room for their rounding and
    // little else.
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(h[k], kBandPassBlackman[k], 1e-9) << k;
    // A lower edge of 0 makes this a low pass. h still holds the band pass taps, so the loop below
    // passes only if the call replaces them instead of appending.
    WindowedSincCoefficients(10000.0, 1000.0f, 0.0f, h, 20, 0, CDigitalFIRSettings::kKaiser, 4.0f);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(h[k], kLowPassKaiser4[k], 1e-9) << k;
    std::vector<double> stop;
    WindowedSincCoefficients(10000.0, 1500.0f, 500.0f, stop, 20, 1, CDigitalFIRSettings::kBlackman, 0.0f);
    for (std::size_t k = 0; k < 21; ++k) EXPECT_NEAR(stop[k], kBandStopBlackman[k], 1e-9) << k;
    // Edges 0 and fs/2: the centre tap 1, the others 0, for every window.
    for (int window : {0, 1, 2}) {
        // With the whole band passed, the tap n samples from the centre is sin(pi n) / (pi n),
        // which is 0 except at n = 0. A window can only scale those zeros, and it is 1 at the
        // centre. Order 10 puts the centre at index 5.
        WindowedSincCoefficients(1000.0, 500.0f, 0.0f, h, 10, 0, window, 3.0f);
        for (std::size_t k = 0; k < 11; ++k) EXPECT_NEAR(h[k], k == 5 ? 1.0 : 0.0, 1e-12) << window << " " << k;
    }
}

// The order resolves the cut-offs when the transition it allows (fs / order) is no wider than the band,
// nor than twice an edge's distance from 0 Hz or the Nyquist frequency.
TEST_F(FIRFilterTest, WarnsWhenTheOrderCannotReachTheCutOffsAndProposesOne)
{
    // Worked rows: 48000 / 200 = 240 Hz is wider than the band of 100 Hz, which needs 48000 / 100
    // = 480. For 10 to 3000 Hz the lower edge decides: twice its distance from 0 is 20 Hz, so
    // 48000 / 20 = 2400. An edge lying exactly on 0 Hz or the Nyquist frequency sets no limit, as
    // its distance of 0 could never be met.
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
        // An empty text means that the design is accepted. Order 0 must give it too, without a
        // transition being worked out, because fs / order would divide by zero.
        const std::string text = FirTransitionWarning(c.fs, c.lower, c.upper, c.order);
        if (!c.proposed) {
            EXPECT_EQ(text, "") << c.lower << " " << c.upper << " " << c.order;
            // The search below must not be reached with a null pointer.
            continue;
        }
        // Only part of the text is compared. The proposal of 100 ends in a full stop because it is
        // within the limit of 200; 480 and 2400 are above it and bring the added remark in
        // brackets.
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
    // An interval of 0.1 ms is the 10 kHz for which the reference taps were computed.
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CDigitalFIRSettings s = Fir(500.0f, 1500.0f, 20, CDigitalFIRSettings::kBlackman);
    for (bool streamed : {false, true}) {
        const std::vector<float> y = RunFir(doc, 40, s, streamed);
        ASSERT_EQ(y.size(), 40u);
        // Output i is centred on input i, so it needs the input up to i + 10, half the order. From
        // i = 30 on that passes the end of the 40 samples, and those ten outputs are 0; at the
        // start the absent earlier samples count as 0 instead.
        for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], kBandPassOutput[i], 2e-6f) << streamed << " at " << i;
    }
    // Order 0 copies; a run no longer than half the order becomes zeros.
    CDigitalFIRSettings copy = Fir(500.0f, 1500.0f, 0, 0);
    // The comparison is exact: order 0 must pass the samples through unchanged, whatever cut-offs
    // are set.
    EXPECT_EQ(RunFir(doc, 40, copy, true), kFilterSignal);
    CMemDoc ten(1, 10, 0.1, [](int, int i) { return float(i + 1); });
    // With ten samples and half an order of 10, even output 0 would need input 10, which does not
    // exist, so the zeroed tail covers the whole run.
    EXPECT_EQ(RunFir(ten, 10, s, false), std::vector<float>(10, 0.0f));
    EXPECT_EQ(RunFir(ten, 10, s, true), std::vector<float>(10, 0.0f));
}

TEST_F(FIRFilterTest, ListingsAndSettingsFile)
{
    CDigitalFIRSettings s = Fir(0.0f, 100.0f, 20, CDigitalFIRSettings::kHann);
    const std::string gain = s.GainListing(1000.0);
    // rfind with position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(gain.rfind("freq\tgain\tphase\r\n", 0), 0u);
    // At 1000 Hz the Nyquist frequency is 500 Hz, and the listing runs on to the first step at or
    // past it. The line break before the number and the tab after it keep a longer number from
    // matching.
    EXPECT_NE(gain.find("\r\n510\t"), std::string::npos);   // 0, 15, .. 510
    EXPECT_EQ(gain.find("\r\n525\t"), std::string::npos);
    EXPECT_NE(gain.find("\r\n0\t"), std::string::npos);
    const std::string taps = s.CoefficientListing(1000.0);
    EXPECT_EQ(taps.rfind("Coefficients\r\n  0\t", 0), 0u);
    // Indices are padded to three characters, and the last of the 21 taps has index 20, equal to
    // the order.
    EXPECT_NE(taps.find("\r\n 20\t"), std::string::npos);

    TempDir dir;
    CDigitalFIRSettings t = Fir(10.0f, 300.0f, 40, CDigitalFIRSettings::kKaiser, 5.44f, 1);
    t.m_ListIncrement = 7;
    StoreSettingsFile(t, dir.File("fir.skmr-cfg"));
    CDigitalFIRSettings u;
    ASSERT_TRUE(LoadSettingsFile(u, dir.File("fir.skmr-cfg")));
    // The floats are compared exactly, so the file has to keep them bit for bit, 5.44f included.
    EXPECT_EQ(u.m_LowerCutOff, 10.0f);
    EXPECT_EQ(u.m_UpperCutOff, 300.0f);
    EXPECT_EQ(u.m_Order, 40);
    // The plain number fixes the value stored for kKaiser: renumbering the windows would change
    // the meaning of saved settings.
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
    // Loading still returns true for the order of 400. The settings come back with 200, the top of
    // the allowed range, and the host has received the message about the range.
    ASSERT_TRUE(LoadSettingsFile(v, dir.File("big.skmr-cfg")));
    EXPECT_EQ(v.m_Order, 200);
    EXPECT_EQ(host.LastMessage(), "Please enter an integer between 0 and 200.");
}
