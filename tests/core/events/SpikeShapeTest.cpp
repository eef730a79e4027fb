// Spike-shape measures on a piecewise-linear spike whose key points can be worked out by hand
// (sample interval 0.1 ms, peak 30 at sample 500): the five-point slopes of its straight pieces are
// their slopes, and the crossings of straight pieces are exact. Derivative stencils on a cubic and
// a line, the Savitzky-Golay derivative against the five-point derivative, extraction failures,
// resampling, averages and the settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <sstream>
#include <fstream>

#include "numerics/FivePointDerivative.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"
#include "sorting/SpikeShape.h"
#include "sorting/SpikeShapeOutput.h"
#include "support/TempDir.h"
#include "EventTestDoc.h"
#include "HandSpike.h"

namespace {

using SShapeSettings = CSpikeShapeAnalSettings;

const auto SpikeAt = HandSpikeAt;   // at 0.1 ms per sample: slopes -5, +100, -50, -10, +5 mV/ms

std::unique_ptr<CArrayDoc> SpikeDoc(std::vector<int> peaks, int length = 1000)
{
    std::vector<float> v(std::size_t(length), -60.0f);
    for (int p : peaks)
        for (int j = -30; j <= 70; ++j) v[std::size_t(p + j)] = SpikeAt(j);
    auto doc = std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{v}, 0.1);
    for (int p : peaks) PutEvents(*doc, 0, {{p - 5, p + 5}});
    return doc;
}

struct SpikeShapeTest : ::testing::Test {
    CScriptedHost host;
    std::unique_ptr<CArrayDoc> doc = SpikeDoc({500});
    CSpikeShapeAnalysis a;
    void SetUp() override { a.SetSource(doc.get(), doc->GetEventChan(0), 0); }
    float At(float index) const { return index - float(a.Centre()); }
};

TEST_F(SpikeShapeTest, KeyPointsAndMeasuresOfAHandWorkedSpike)
{
    ASSERT_TRUE(a.RunAnalysis());
    EXPECT_FLOAT_EQ(a.m_LastPosition, 500.0f);
    ASSERT_EQ(a.GetRoISamples(), 80);   // 8 ms at 0.1 ms
    ASSERT_EQ(a.m_Spike.size(), 161u);
    EXPECT_FLOAT_EQ(a.GetPeakValue(), 30.0f);
    const int P = a.Centre();
    // The slope turns negative just before the corner at j = -10 (its stencil there: -13.75 mV/ms).
    EXPECT_EQ(a.m_RiseStart - P, -10);
    EXPECT_EQ(a.m_Trough - P, 30);
    // The stencil across the peak's corner: (10 - 8 x 20 + 8 x 30 - 25) / 1.2 = 112.5 mV/ms at j = -1;
    // (20 - 8 x 30 + 8 x 20 - 15) / 1.2 = -62.5 mV/ms at j = 1.
    EXPECT_EQ(a.m_MaxRise - P, -1);
    EXPECT_FLOAT_EQ(a.GetMaxRiseRate(), 112.5f);
    EXPECT_EQ(a.m_MaxFall - P, 1);
    EXPECT_FLOAT_EQ(a.m_D1[std::size_t(a.m_MaxFall)], -62.5f);
    EXPECT_NEAR(a.m_D1[std::size_t(P - 5)], 100.0f, 1e-3f);

    // Threshold at -40 mV: crossed at j = -7 on the way up and j = 14 on the way down (2.1 ms).
    a.m_Settings.m_Method = SShapeSettings::kUserVoltage;
    a.m_Settings.m_Measure[SShapeSettings::kThreshold] = true;
    a.MeasureSpike();
    auto r = a.ReadMeasure(SShapeSettings::kThreshold);
    ASSERT_TRUE(r.found);
    EXPECT_FLOAT_EQ(r.level, -40.0f);
    EXPECT_NEAR(At(r.start), -7.0f, 1e-4f);
    EXPECT_NEAR(At(r.end), 14.0f, 1e-4f);
    EXPECT_NEAR(a.SpanToMs(r.end - r.start), 2.1f, 1e-5f);
    EXPECT_EQ(a.ThresholdIndex() - P, -7);
    // Half height (30 - 40) / 2 = -5 mV: from j = -3.5 to j = 7, 1.05 ms wide.
    r = a.ReadMeasure(SShapeSettings::kHalfHeight);
    EXPECT_FLOAT_EQ(r.level, -5.0f);
    EXPECT_NEAR(At(r.start), -3.5f, 1e-4f);
    EXPECT_NEAR(a.SpanToMs(r.end - r.start), 1.05f, 1e-5f);
    // 10 % (-33 mV) to 90 % (23 mV) of 70 mV at 100 mV/ms: 56 mV in 0.56 ms.
    r = a.ReadMeasure(SShapeSettings::kRise1090);
    EXPECT_FLOAT_EQ(r.level, -33.0f);
    EXPECT_NEAR(a.SpanToMs(r.end - r.start), 0.56f, 1e-5f);
    r = a.ReadMeasure(SShapeSettings::kPeakTrough);
    ASSERT_TRUE(r.found);
    EXPECT_FLOAT_EQ(r.level, -80.0f);
    // Max rise: level 20 mV from j = -1 to where the fall recrosses it (j = 2); max fall: level 25
    // from the rise's crossing (j = -0.5) to j = 1.
    r = a.ReadMeasure(SShapeSettings::kMaxRise);
    EXPECT_FLOAT_EQ(r.level, 20.0f);
    EXPECT_NEAR(At(r.end), 2.0f, 1e-4f);
    r = a.ReadMeasure(SShapeSettings::kMaxFall);
    EXPECT_FLOAT_EQ(r.level, 25.0f);
    EXPECT_NEAR(At(r.start), -0.5f, 1e-4f);

    // Slope threshold 10 mV/ms: the slope rises from -13.75 (j = -11) to 47.5 (j = -10), crossing at
    // j = -11 + 23.75 / 61.25; the level there -69.5 - 0.5 x 0.387755.
    a.m_Settings.m_Method = SShapeSettings::kUserSlope;
    r = a.ReadMeasure(SShapeSettings::kThreshold);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(At(r.start), -10.612245f, 1e-4f);
    EXPECT_NEAR(r.level, -69.693878f, 1e-4f);
    EXPECT_NEAR(At(r.end), 19.938776f, 1e-4f);
    EXPECT_EQ(a.ThresholdIndex() - P, -11);

    // A level above the peak gives no threshold, and then no half height either; a level equal to
    // the peak gives the peak's index.
    a.m_Settings.m_Method = SShapeSettings::kUserVoltage;
    a.m_Settings.m_UserVoltage = 31.0f;
    a.MeasureSpike();
    EXPECT_FALSE(a.ReadMeasure(SShapeSettings::kThreshold).found);
    EXPECT_FALSE(a.ReadMeasure(SShapeSettings::kHalfHeight).found);
    a.m_Settings.m_UserVoltage = 30.0f;
    a.MeasureSpike();
    EXPECT_EQ(a.ThresholdIndex(), P);
    // The fall crossing of a level never reached is the spike's length; the rise crossing of a level
    // below every sample before the peak is -1.
    EXPECT_FLOAT_EQ(a.FallCrossing(-100.0f), 161.0f);
    EXPECT_FLOAT_EQ(a.RiseCrossing(-100.0f), -1.0f);
}

TEST_F(SpikeShapeTest, DerivativeStencils)
{
    a.RunAnalysis();   // dt = 0.1 ms
    // A cubic t^3 (t in ms): the fourth-order stencils give 6 t and 6 exactly, the ends copied.
    std::valarray<float> cubic(41), d2, d3;
    for (int i = 0; i < 41; ++i) cubic[std::size_t(i)] = std::pow(float(i - 20) * 0.1f, 3.0f);
    a.DifferenceDerivative(2, cubic, d2);
    a.DifferenceDerivative(3, cubic, d3);
    for (int i = 2; i < 39; ++i) EXPECT_NEAR(d2[std::size_t(i)], 6.0f * float(i - 20) * 0.1f, 2e-3f) << i;
    EXPECT_FLOAT_EQ(d2[0], d2[2]);
    EXPECT_FLOAT_EQ(d2[1], d2[2]);
    EXPECT_FLOAT_EQ(d2[40], d2[38]);
    for (int i = 0; i < 41; ++i) EXPECT_NEAR(d3[std::size_t(i)], 6.0f, 0.05f) << i;
    // A line: the same slope everywhere, the ends included; no curvature.
    std::valarray<float> line(20), d1;
    for (int i = 0; i < 20; ++i) line[std::size_t(i)] = 2.0f + 0.5f * float(i);
    a.DifferenceDerivative(1, line, d1);
    a.DifferenceDerivative(2, line, d2);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(d1[std::size_t(i)], 5.0f, 1e-4f);
        EXPECT_NEAR(d2[std::size_t(i)], 0.0f, 1e-2f);
    }
    // The finite-difference slope is the five-point derivative; the Savitzky-Golay slope of five
    // points and degree 2 is the least-squares line's, (-2, -1, 0, 1, 2) / (10 dt), on the spike.
    std::valarray<float> sg, five;
    a.DifferenceDerivative(1, a.m_Spike, d1);
    numerics::FivePointDerivative(a.m_Spike, five, 0.1f);
    for (std::size_t i = 0; i < d1.size(); ++i) EXPECT_FLOAT_EQ(d1[i], five[i]) << i;
    a.m_Settings.m_DerivHalf = 2;
    a.m_Settings.m_DerivDegree = 2;
    ASSERT_TRUE(a.SavGolDerivative(1, a.m_Spike, sg));
    const std::valarray<float>& V = a.m_Spike;
    for (std::size_t i = 2; i + 2 < sg.size(); ++i)
        EXPECT_NEAR(sg[i], (2.0f * (V[i + 2] - V[i - 2]) + V[i + 1] - V[i - 1]) / 1.0f, 1e-2f) << i;
    // With degree 3 a cubic's derivatives are exact, at the ends too.
    a.m_Settings.m_DerivHalf = 6;
    a.m_Settings.m_DerivDegree = 3;
    ASSERT_TRUE(a.SavGolDerivative(1, cubic, sg));
    for (int i : {0, 5, 20, 40}) EXPECT_NEAR(sg[std::size_t(i)], 3.0f * std::pow(float(i - 20) * 0.1f, 2.0f), 2e-3f);
    ASSERT_TRUE(a.SavGolDerivative(3, cubic, sg));
    EXPECT_NEAR(sg[0], 6.0f, 0.05f);
    // Refusals: order above the degree (zeros left), too few samples for 3 half-windows.
    a.m_Settings.m_DerivDegree = 2;
    EXPECT_FALSE(a.SavGolDerivative(3, cubic, sg));
    EXPECT_EQ(host.LastMessage(), "The requested derivative order cannot be higher than the polynomial degree.");
    EXPECT_FLOAT_EQ(sg[20], 0.0f);
    a.m_Settings.m_DerivHalf = 14;
    EXPECT_FALSE(a.SavGolDerivative(1, cubic, sg));
    EXPECT_EQ(host.LastMessage(), "There are insufficient data to perform the transform with these parameters.");
}

TEST_F(SpikeShapeTest, ExtractionFailuresAreReported)
{
    // The event's largest value on its first sample.
    auto d = SpikeDoc({500});
    d->GetEventChan(0)->DeleteAllEvents();
    PutEvents(*d, 0, {{500, 510}});
    a.SetSource(d.get(), d->GetEventChan(0), 0);
    EXPECT_FALSE(a.RunAnalysis());
    EXPECT_EQ(a.FailureTitle(), "No peak detected within event");
    // RoI + 2 ms reaching before the start of the file.
    auto early = SpikeDoc({90});
    a.SetSource(early.get(), early->GetEventChan(0), 0);
    EXPECT_FALSE(a.RunAnalysis());
    EXPECT_EQ(a.FailureTitle(), "First/last spike peak too close to start/end of file for ROI");
    // At the end: RoI 8 ms + 2 ms = 100 samples after the peak must lie in the 1,000-sample file, so
    // a peak at 900 is refused (its window would end on sample 1,000) and one at 899 gives a spike.
    auto late = SpikeDoc({900});
    a.SetSource(late.get(), late->GetEventChan(0), 0);
    EXPECT_FALSE(a.RunAnalysis());
    EXPECT_EQ(a.FailureTitle(), "First/last spike peak too close to start/end of file for ROI");
    auto lastFit = SpikeDoc({899});
    a.SetSource(lastFit.get(), lastFit->GetEventChan(0), 0);
    a.m_Settings.m_Multiplier = 2;   // the taper of the resampling spreads a NaN over the window
    ASSERT_TRUE(a.RunAnalysis());
    EXPECT_TRUE(std::all_of(std::begin(a.m_Spike), std::end(a.m_Spike), [](float v) { return std::isfinite(v); }));
    EXPECT_NEAR(a.m_Spike[std::size_t(a.Centre())], 30.0f, 0.5f);
    a.m_Settings.m_Multiplier = 1;
    // A second, larger spike inside the RoI but outside the event.
    auto two = SpikeDoc({500});
    two->GetEventChan(0)->DeleteAllEvents();
    PutEvents(*two, 0, {{495, 505}});
    CArrayDoc bigger({[&] {
                         std::vector<float> v(1000, -60.0f);
                         for (int j = -30; j <= 70; ++j) v[std::size_t(500 + j)] = SpikeAt(j);
                         v[560] = 50.0f;
                         return v;
                     }()},
                     0.1);
    PutEvents(bigger, 0, {{495, 505}});
    a.SetSource(&bigger, bigger.GetEventChan(0), 0);
    // The raw window (with the larger value) is handed over before the message comes up.
    float shownMax = 0.0f;
    std::size_t messagesWhenShown = 0;
    a.m_OnRawWindow = [&] { shownMax = a.m_Raw.max(); messagesWhenShown = host.messages.size(); };
    const std::size_t messagesBefore = host.messages.size();
    EXPECT_FALSE(a.RunAnalysis());
    EXPECT_TRUE(a.RawWindowShown());
    EXPECT_EQ(shownMax, 50.0f);
    EXPECT_EQ(messagesWhenShown, messagesBefore);
    EXPECT_EQ(host.messages.size(), messagesBefore + 1);
    EXPECT_EQ(host.LastMessage(),
              "The event must bracket the largest peak within the region of interest. Reduce RoI or edit events.");
}

TEST_F(SpikeShapeTest, ResamplingAndAverages)
{
    // Four times the rate: 8 R + 1 samples with the largest at the centre; the file's samples are
    // kept (sample 490, -70 mV, lies 4 (490 - position) interpolated samples from the centre).
    a.m_Settings.m_Multiplier = 4;
    ASSERT_TRUE(a.RunAnalysis());
    EXPECT_EQ(a.m_Spike.size(), std::size_t(8 * 80 + 1));
    const float pos = a.m_LastPosition;
    EXPECT_NEAR(pos, 500.0f, 0.5f);
    EXPECT_GE(a.GetPeakValue(), 30.0f);
    EXPECT_LT(a.GetPeakValue(), 35.0f);
    const int at490 = a.Centre() + numerics::RoundFloatToInt((490.0f - pos) * 4.0f);
    EXPECT_NEAR(a.m_Spike[std::size_t(at490)], -70.0f, 1e-2f);
    EXPECT_FLOAT_EQ(a.SpanToMs(4.0f), 0.1f);

    // Two identical spikes average to one of them, by peaks and by thresholds.
    auto d = SpikeDoc({300, 700});
    a.SetSource(d.get(), d->GetEventChan(0), 0);
    a.m_Settings.m_Multiplier = 1;
    a.m_Settings.m_Average = true;
    ASSERT_TRUE(a.RunAnalysis());
    EXPECT_FLOAT_EQ(a.GetPeakValue(), 30.0f);
    EXPECT_FLOAT_EQ(a.m_Spike[std::size_t(a.Centre() + 30)], -80.0f);
    a.m_Settings.m_Datum = 1;
    ASSERT_TRUE(a.RunAnalysis());
    ASSERT_EQ(a.m_Spike.size(), 161u);
    EXPECT_FLOAT_EQ(a.m_Spike[std::size_t(a.Centre() - 7)], -40.0f);
    // With no spike reaching the threshold, the threshold-aligned average fails.
    a.m_Settings.m_Method = SShapeSettings::kUserVoltage;
    a.m_Settings.m_UserVoltage = 40.0f;
    EXPECT_FALSE(a.RunAnalysis());
}

// Splits a table row at its tabs.
std::vector<std::string> SpikeCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::stringstream in(row);
    for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
    return cells;
}

TEST_F(SpikeShapeTest, ResultsTableAndGraphDataText)
{
    // Two spikes; the default slope threshold (10 mV/ms) and the trough.
    auto d = SpikeDoc({300, 700});
    a.SetSource(d.get(), d->GetEventChan(0), 0);
    a.m_Settings.m_Measure[SShapeSettings::kPeakTrough] = true;
    ASSERT_TRUE(a.RunAnalysis());
    const std::string table = SpikeShapeResultsTable(a);
    std::vector<std::string> rows;
    std::stringstream in(table);
    for (std::string r; std::getline(in, r, '\n');) rows.push_back(r);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Spike\t\t\t||\tThresh (dV/dt)\t\t\t\t\t\t\t||\tTrough\t\t||\t\r");
    // Spike 2 at 70 ms: threshold -69.69 mV where the slope is 10 mV/ms, 1.06 ms before the peak,
    // 3.06 ms wide ((19.94 + 10.61) x 0.1 ms), 99.69 mV below the peak; trough -80 mV 3 ms after it.
    const std::vector<std::string> c = SpikeCells(rows[3]);
    ASSERT_GE(c.size(), 16u);
    EXPECT_EQ(c[0], "2");
    EXPECT_EQ(c[1], "30.00");
    EXPECT_EQ(c[2], "70.00");
    EXPECT_EQ(c[4], "-69.69");
    EXPECT_EQ(c[5], "10.00");
    EXPECT_EQ(c[8], "-1.06");
    EXPECT_EQ(c[9], "3.06");
    EXPECT_EQ(c[10], "99.69");
    EXPECT_EQ(c[12], "-80.00");
    EXPECT_EQ(c[13], "3.00");
    // Without a threshold: -999 in its seven columns.
    a.m_Settings.m_UserSlope = 500.0f;
    const std::vector<std::string> none = SpikeCells(SpikeShapeResultsTable(a).substr(table.find("\r\n1\t") + 2));
    EXPECT_EQ(none[4], "-999");
    EXPECT_EQ(none[10], "-999");

    // The graph data: one row per sample from -RoI, the shown columns; at four times the rate the
    // rows are a quarter of the sample interval apart.
    a.m_Settings.m_UserSlope = 10.0f;
    ASSERT_TRUE(a.RunAnalysis());
    SSpikeShapeShow show;
    show.d1 = true;
    std::string text = SpikeShapeGraphDataText(a, show);
    EXPECT_EQ(text.substr(0, text.find('\n')), "t (ms)\tspike\tdV/dt\t");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 162);
    EXPECT_EQ(text.substr(text.find('\n') + 1, 31), "-8.000000\t-60.000000\t0.000000\t\n");
    a.m_Settings.m_Multiplier = 4;
    ASSERT_TRUE(a.RunAnalysis());
    text = SpikeShapeGraphDataText(a, {});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8 * 80 + 2);
    const std::size_t second = text.find('\n', text.find('\n') + 1) + 1;
    EXPECT_EQ(text.substr(second, 10), "-7.975000\t");
}

TEST(SpikeShapeSettingsTest, FileRoundTripAndRefusal)
{
    CScriptedHost host;
    TempDir dir;
    const std::string path = dir.File("spike.skmr-cfg");
    CSpikeShapeAnalSettings s;
    s.m_Measure[SShapeSettings::kPeakTrough] = true;
    s.m_OutChan[SShapeSettings::kPeakTrough] = 7;
    s.m_OutChan[SShapeSettings::kMaxFall] = 9;
    s.m_Colour[SShapeSettings::kMaxRise] = 0x123456;
    s.m_Multiplier = 32;
    s.m_RoIms = 3.5f;
    s.m_Method = SShapeSettings::kRiseInflection;
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(f, CArchive::store);
        s.Serialize(ar);
    }
    CSpikeShapeAnalSettings t;
    {
        CFile f(path, CFile::modeRead);
        CArchive ar(f, CArchive::load);
        ASSERT_TRUE(t.Serialize(ar));
    }
    EXPECT_TRUE(t.m_Measure[SShapeSettings::kPeakTrough]);
    EXPECT_EQ(t.m_OutChan[SShapeSettings::kPeakTrough], 7);
    EXPECT_EQ(t.m_OutChan[SShapeSettings::kMaxFall], 9);
    EXPECT_EQ(t.m_Colour[SShapeSettings::kMaxRise], 0x123456u);
    EXPECT_EQ(t.m_Multiplier, 32);
    EXPECT_FLOAT_EQ(t.m_RoIms, 3.5f);
    EXPECT_EQ(t.m_Method, SShapeSettings::kRiseInflection);
    // The file's fields are in their own order: the 22nd field is the peak's channel, the 26th the
    // peak to trough's (the name: a 3-byte wide-text mark, its length and 15 UTF-16 characters, 34
    // bytes; then 4-byte fields).
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + 34 + 4 * (26 - 2), 4);
    EXPECT_EQ(v, 7);

    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(f, CArchive::store);
        ar << std::string("CGenSmooth") << std::int32_t(2);
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(f, CArchive::load);
    EXPECT_FALSE(t.Serialize(ar));
    EXPECT_EQ(host.LastMessage(), "Unrecognized configuration file. Expected CSpikeShapeAnal, but read CGenSmooth.");
}

}  // namespace
