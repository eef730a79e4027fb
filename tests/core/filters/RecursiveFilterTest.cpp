// The RC-type and narrow-band filters: against scipy.signal.lfilter on the sine with a step, the
// expected start-up values, zero phase, the notch's zero at its centre, the Nyquist refusal, streamed
// and in-memory files alike, and the settings files.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/FilterRCSettings.h"
#include "filters/NarrowBandSettings.h"
#include "filters/RecursiveFilter.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

namespace {

// scipy.signal.lfilter 1.10.1, alpha = exp(-0.1 / 0.5): low-pass b = [1 - alpha], a = [1, -alpha].
const std::vector<float> kLowPass = {
    -0.05438078f, 0.02484552f, 0.2028993f, 0.3064004f, 0.4593191f, 0.4891488f, 0.5286579f, 0.556578f, 0.4284971f,
    0.3086454f, 0.07014002f, -0.1100452f, -0.2169858f, -0.3723143f, -0.4058115f, -0.4559999f, -0.3733411f,
    -0.1819163f, -0.04795417f, 0.1553998f, 0.4353883f, 0.705206f, 0.9412006f, 0.9940374f, 1.022309f, 0.8945153f,
    0.7854597f, 0.7112591f, 0.5551393f, 0.4954983f, 0.4043915f, 0.4429882f, 0.5983381f, 0.7133254f, 0.9206578f,
    1.04813f, 1.220675f, 1.402525f, 1.430546f, 1.44906f};
// High-pass b = [(1 + alpha) / 2, -(1 + alpha) / 2], a = [1, -alpha].
const std::vector<float> kHighPass = {
    -0.2728096f, 0.3974511f, 0.8932344f, 0.5192297f, 0.7671402f, 0.1496456f, 0.1982034f, 0.1400655f, -0.6425376f,
    -0.6012547f, -1.1965f, -0.9039269f, -0.5364845f, -0.7792294f, -0.1680439f, -0.2517777f, 0.4146705f, 0.9603121f,
    0.672042f, 1.020157f, 1.404606f, 1.353582f, 1.183904f, 0.2650644f, 0.1418269f, -0.6410954f, -0.5470942f,
    -0.3722389f, -0.7831992f, -0.2991983f, -0.4570517f, 0.1936267f, 0.7793368f, 0.5768517f, 1.040115f, 0.6394855f,
    0.8655974f, 0.9122795f, 0.1405712f, 0.09288029f};
// The low-pass forward, then lfilter over the reversed output, reversed back (zero initial state).
const std::vector<float> kBidirectional = {
    0.1900584f, 0.2441779f, 0.2927387f, 0.3126294f, 0.3140085f, 0.2818364f, 0.2359368f, 0.1711276f, 0.08578779f,
    0.009911f, -0.05622963f, -0.08420822f, -0.07848785f, -0.04782401f, 0.02401903f, 0.1191847f, 0.2465321f,
    0.3837738f, 0.5090191f, 0.6323346f, 0.7379292f, 0.8049126f, 0.826988f, 0.801701f, 0.7591171f, 0.7008458f,
    0.6579669f, 0.6297396f, 0.611691f, 0.6242117f, 0.6527092f, 0.7076874f, 0.7662925f, 0.8034781f, 0.8234381f,
    0.8019134f, 0.7474004f, 0.642616f, 0.4743701f, 0.2626701f};

// The time constant goes through its setter, while the flags are plain fields. It is in ms like
// the sample interval, so tau = 0.5 at 0.1 ms gives alpha = exp(-0.2), about 0.819, the value
// behind the reference arrays.
CFilterRCSettings Rc(float tau, int lowPass, int bidirectional)
{
    CFilterRCSettings s;
    s.SetTimeConstant(tau);
    s.m_LowPass = lowPass;
    s.m_Bidirectional = bidirectional;
    s.m_TraceList = "1";
    s.m_AddMode = 0;
    return s;
}

// The caller supplies the transform, so one object can serve several runs; each run therefore
// rewinds to sample 0 first. Nothing is asserted here: a caller that expects a refusal passes ok,
// the others notice a failure through the returned samples.
std::vector<float> RunBlock(CDataTransform& tr, int n, CTransformTraceSettings& s, bool streamed, bool* ok = nullptr)
{
    tr.SetReadPosition(0);
    std::valarray<float> in, out;
    if (!streamed) {
        tr.ReadTraceSamples(in, 0, n);
        tr.SetReadPosition(0);
        const bool done = tr.RunTraceFilter(nullptr, 0, n, s, in, out);
        if (ok) *ok = done;
        return std::vector<float>(std::begin(out), std::end(out));
    }
    CMemFile file;
    CArchive ar(file, CArchive::store);
    const bool done = tr.RunTraceFilter(&ar, 0, n, s, in, out);
    if (ok) *ok = done;
    // Closing writes out what the archive still buffers; read earlier, the file could lack the
    // last samples.
    ar.Close();
    return FloatsOf(file);
}

}  // namespace

class RecursiveFilterTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    TempDir dir;
    CMemDoc doc{1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; }};
};

TEST_F(RecursiveFilterTest, RcFilterMatchesLfilterInMemoryAndStreamed)
{
    struct Case {
        int lowPass, bidirectional;
        const std::vector<float>* expected;
    } cases[] = {{1, 0, &kLowPass}, {0, 0, &kHighPass}, {1, 1, &kBidirectional}};
    for (const Case& c : cases) {
        // The first sample is -0.3, which can be traced by hand: low-pass 0.1813 x -0.3 = -0.0544,
        // high-pass 0.9094 x -0.3 = -0.2728. The backward pass begins at the other end, from the
        // last low-pass value: 0.1813 x 1.44906 = 0.2627.
        CFilterRCSettings s = Rc(0.5f, c.lowPass, c.bidirectional);
        for (bool streamed : {false, true}) {
            CDataTransform tr(doc);
            const std::vector<float> y = RunBlock(tr, 40, s, streamed);
            ASSERT_EQ(y.size(), 40u);
            for (std::size_t i = 0; i < 40; ++i)
                EXPECT_NEAR(y[i], (*c.expected)[i], 2e-6f) << c.lowPass << c.bidirectional << streamed << " at " << i;
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RecursiveFilterTest, RcStartUpZeroPhaseAndLimits)
{
    CMemDoc flat(1, 200, 0.1, [](int, int) { return 2.0f; });
    CDataTransform tr(flat);
    // The sample interval of 0.1 ms over the 1 ms time constant gives alpha of about 0.905. The
    // 200 samples span 20 time constants, so the start-up has died away by the last one.
    const float alpha = float(std::exp(-0.1 / 1.0));
    CFilterRCSettings low = Rc(1.0f, 1, 0), high = Rc(1.0f, 0, 0), both = Rc(1.0f, 1, 1);
    const auto l = RunBlock(tr, 200, low, false), h = RunBlock(tr, 200, high, false), b = RunBlock(tr, 200, both, false);
    // The filter starts from a zero state, not from the first sample: a constant 2 begins at 0.095
    // x 2 = 0.19 and climbs. The high-pass begins at 0.952 x 2 = 1.90 and decays.
    EXPECT_NEAR(l[0], (1 - alpha) * 2.0f, 1e-6f);
    EXPECT_NEAR(l[199], 2.0f, 1e-4f);
    EXPECT_NEAR(h[0], (1 + alpha) / 2 * 2.0f, 1e-6f);
    EXPECT_NEAR(h[199], 0.0f, 1e-4f);
    EXPECT_LT(b[0], 1.5f);   // both ends show the start-up rise, the end fully
    // The backward pass also starts from zero, at the last sample, so it scales the settled 2 down
    // to about 0.19. In the middle, 10 time constants from either end, both transients are gone.
    EXPECT_NEAR(b[199], (1 - alpha) * l[199], 1e-5f);
    EXPECT_NEAR(b[100], 2.0f, 1e-3f);

    // An impulse filtered both ways is symmetric about it.
    CMemDoc impulse(1, 101, 0.1, [](int, int i) { return i == 50 ? 1.0f : 0.0f; });
    CDataTransform ti(impulse);
    CFilterRCSettings zero = Rc(0.3f, 1, 1);
    const auto z = RunBlock(ti, 101, zero, true);
    // A forward pass alone would leave zeros before sample 50 and a tail after it. Equal values on
    // both sides show that the backward pass cancels the delay.
    for (int k = 1; k <= 20; ++k) EXPECT_NEAR(z[std::size_t(50 - k)], z[std::size_t(50 + k)], 1e-7f) << k;

    // Cut-off at half the sample rate passes; above it is refused.
    CFilterRCSettings nyquist = Rc(1.0f, 0, 0);
    // The field is written directly, so the time constant stays at 1 ms and only the cut-off meets
    // the limit. At 0.1 ms the sample rate is 10 kHz, half of it 5000 Hz.
    nyquist.m_CutOff = 5000.0f;
    bool ok = false;
    RunBlock(tr, 200, nyquist, false, &ok);
    EXPECT_TRUE(ok);
    nyquist.m_CutOff = 5000.5f;
    RunBlock(tr, 200, nyquist, true, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(host.LastMessage(), "Centre frequency must be less than half sample frequency (Nyquist)");
}

TEST_F(RecursiveFilterTest, NotchRemovesItsCentreAndPassesTheRest)
{
    // At 10 kHz, R = 0.9991: |H| at the centre is 2e-13 (scipy.signal.freqz), 0.9999 at 400 Hz.
    std::vector<double> b, a;
    // The centre is given as a fraction of the sample rate: 500 Hz / 10 kHz = 0.05.
    NarrowBandCoefficients(0.05f, 0.0003f, b, a, true);
    // The feedback coefficients are added in the recursion, so the squared radius appears with a
    // minus sign, opposite to the a array of lfilter.
    EXPECT_NEAR(a[2], -0.9991 * 0.9991, 1e-6);
    // Band type 1 is the notch and 0 the band pass, so the gains swap roles: at 500 Hz the first
    // gives 0 and the second 1.
    struct Case {
        double frequency;
        int bandType;
        double gain, tolerance;
    } cases[] = {{500, 1, 0.0, 2e-3}, {400, 1, 0.9999, 2e-3}, {500, 0, 1.0, 2e-3}, {400, 0, 0.0128, 2e-3}};
    for (const Case& c : cases) {
        CMemDoc sine(1, 40000, 0.1, [&](int, int i) { return float(std::sin(2 * M_PI * c.frequency * i * 1e-4)); });
        CNarrowBandSettings s;
        s.m_CentreFrequency = 500.0f;
        s.m_BandType = c.bandType;
        CDataTransform tr(sine);
        const auto y = RunBlock(tr, 40000, s, false);
        float peak = 0.0f;
        // The transient shrinks by 0.9991 per sample, a time constant of about 1100 samples, so
        // 30000 samples leave nothing measurable. At 400 Hz a period is 25 samples; with the
        // magnitudes of both half-waves the nearest sample lies within 3.6 degrees of a crest,
        // where the sine is at least 0.998, inside the tolerance of 2e-3.
        for (std::size_t i = 30000; i < 40000; ++i) peak = std::max(peak, std::fabs(y[i]));   // after the start-up
        EXPECT_NEAR(peak, c.gain, c.tolerance) << c.frequency << " " << c.bandType;
    }
}

TEST_F(RecursiveFilterTest, SettingsFilesAndTexts)
{
    CFilterRCSettings s = Rc(1.0f, 1, 1);
    // Replaces the 1 ms passed to Rc: a cut-off of 100 Hz means 1000 / (2 pi x 100) = 1.59 ms, the
    // factor 1000 turning seconds into ms.
    s.SetCutOff(100.0f);
    const std::string path = dir.File("rc.skmr-cfg");
    StoreSettingsFile(s, path);
    CFilterRCSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, path));
    EXPECT_FLOAT_EQ(t.m_TimeConstant, 1000.0f / (2.0f * float(M_PI) * 100.0f));
    // Both fields describe one quantity, so after loading they must still agree through
    // Reciprocal.
    EXPECT_FLOAT_EQ(t.m_CutOff, CFilterRCSettings::Reciprocal(t.m_TimeConstant));
    EXPECT_EQ(t.m_LowPass, 1);
    EXPECT_EQ(t.m_Bidirectional, 1);
    // The search text stops before the cut-off value, so its printed digits are left open.
    EXPECT_NE(t.GetLogHeader().find("Low-pass: time constant = 1.591549, cutoff = "), std::string::npos);
    EXPECT_NE(t.GetLogHeader().find("Bidirectional\r\n"), std::string::npos);

    CNarrowBandSettings n;
    n.m_CentreFrequency = 60.0f;
    n.m_BandType = 0;
    StoreSettingsFile(n, dir.File("nb.skmr-cfg"));
    CNarrowBandSettings m;
    ASSERT_TRUE(LoadSettingsFile(m, dir.File("nb.skmr-cfg")));
    EXPECT_EQ(m.m_CentreFrequency, 60.0f);
    EXPECT_EQ(m.m_BandType, 0);
    // Band type 0 must come back as the band pass in the text as well, taken from the loaded
    // object.
    EXPECT_NE(m.GetLogHeader().find("Band pass: centre frequency 60.000000\r\n"), std::string::npos);
}
