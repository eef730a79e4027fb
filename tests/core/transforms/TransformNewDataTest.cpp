// Paste trace, paste sparse trace (run lists, interpolation against scipy and Boost), new trace and
// events into data: the files the runner writes, read back from disk.
#include <cmath>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "doc/EventChan.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "transforms/MakeEventDataSettings.h"
#include "transforms/NewTraceSettings.h"
#include "transforms/PasteSparseTraceSettings.h"
#include "transforms/PasteTraceSettings.h"
#include "transforms/TransformNewData.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

// Checks the transforms that add or replace one trace, both end to end and at the level of the
// sparse-paste helpers. The fixture's tests build a small document in memory, fill a settings
// object and pass both to Run, which gives back the output document or null when the transform
// refuses. The expectations then look at samples, run lists, trace settings and history text. The
// plain tests call the run-list and interpolation code directly, without a document. Settings
// objects are reused between runs within a test, so a later step depends on fields set earlier and
// reordering steps changes what they check.
class TransformNewDataTest : public CTransformFileTest {
protected:
    // Reads the whole document again on each call and returns a copy of one trace; t counts from
    // zero.
    static std::vector<float> Trace(CDataDoc& doc, int t) { return ReadAllSamples(doc)[std::size_t(t)]; }
};

TEST_F(TransformNewDataTest, PasteTraceAddsOrReplacesWithZeroFillOrAGap)
{
    CMemDoc doc(2, 5, 1.0, [](int t, int i) { return float(10 * t + i); });
    doc.SetTraceColour(1, 0x00FF00);
    doc.SetTraceMax(1, 50.0);
    doc.SetTraceMin(1, -50.0);
    CPasteTraceSettings s;
    // Trace indexes in the settings count from zero, while the history text counts from one:
    // target 1 is reported as "trace 2" and the new trace lands at index 2.
    s.m_HighestTrace = 1;
    s.m_TargetTrace = 1;
    s.m_ClipboardText = "12\r\n13\r\n14\r\n";
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 3);
    EXPECT_EQ(Trace(*out, 2), (std::vector<float>{12, 13, 14, 0, 0}));
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{10, 11, 12, 13, 14}));
    EXPECT_DOUBLE_EQ(out->GetTraceMax(2), 14.0);
    // The range covers the filled tail as well as the pasted numbers: the smallest pasted value is
    // 12, but the two filled samples bring the minimum to 0.
    EXPECT_DOUBLE_EQ(out->GetTraceMin(2), 0.0);
    EXPECT_EQ(out->GetTraceColour(2), 0u);
    EXPECT_EQ(out->GetTraceColour(1), 0x00FF00u);
    EXPECT_FALSE(out->IsEpisodic());
    EXPECT_NE(out->GetHistoryText().find("Add after trace 2\r\nUnfilled data: Zero fill\r\n"), std::string::npos);

    // Without zero fill the tail is a gap.
    s.m_ZeroFill = 0;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    // A run list alternates valid and gap lengths, starting with valid, so {3, 2} is three pasted
    // samples followed by a gap of two.
    EXPECT_EQ(out->GetTraceSegments(2), (std::vector<int>{3, 2}));
    EXPECT_EQ(out->GetTraceSegments(1), (std::vector<int>{5}));
    EXPECT_NE(out->GetHistoryText().find("Unfilled data: Mark inactive\r\n"), std::string::npos);

    // Replace keeps the target's range and colour and clears its label; extra numbers are dropped.
    s = CPasteTraceSettings{};
    s.m_HighestTrace = 1;
    s.m_TargetTrace = 1;
    s.m_Mode = 0;
    // Spaces, a tab and a newline all separate values. Seven values meet five samples, so 6 and 7
    // have no place.
    s.m_ClipboardText = "1 2 3\t4\n5 6 7";
    out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 2);
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(out->GetTraceMax(1), 50.0);
    EXPECT_EQ(out->GetTraceColour(1), 0x00FF00u);
    EXPECT_EQ(out->GetTraceInfo(1), "");
    EXPECT_EQ(out->GetTraceInfo(0), "L1");
}

TEST_F(TransformNewDataTest, PasteTraceInsertsBeforeLaterTracesWithTheirSettingsAndTakesTheLabel)
{
    CMemDoc doc(3, 4, 0.5, [](int t, int i) { return float(10 * t + i); });
    doc.SetTraceColour(1, 0x0000FF);
    doc.SetTraceLineWidth(2, 3);
    CPasteTraceSettings s;
    s.m_HighestTrace = 2;
    // Adding after trace 0 gives the new trace index 1 and moves the old traces 1 and 2 to 2 and
    // 3; their colour, line width and label have to move with their samples.
    s.m_TargetTrace = 0;
    s.m_FirstLineIsLabel = 1;
    // The label line is taken off before numbers are read. "+2" is accepted, and "1.2.3" counts as
    // one value, 1.2, with the rest of it dropped, so four values fill the four samples.
    s.m_ClipboardText = "Force (N)\r\n1.5 +2 1.2.3 -4e1";
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 4);
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{1.5f, 2.0f, 1.2f, -40.0f}));
    EXPECT_EQ(out->GetTraceInfo(1), "Force (N)");
    EXPECT_EQ(Trace(*out, 2), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(out->GetTraceInfo(2), "L2");
    EXPECT_EQ(out->GetTraceColour(2), 0x0000FFu);
    // The trace number follows the new position; keeping the old 1 would give two traces the same
    // number.
    EXPECT_EQ(out->GetTraceNumber(2), 2);
    EXPECT_EQ(out->GetTraceInfo(3), "L3");
    EXPECT_EQ(out->GetTraceLineWidth(3), 3);
    EXPECT_EQ(out->GetTraceNumber(3), 3);

    // A decimal comma is not a number: nothing is written.
    s.m_FirstLineIsLabel = 0;
    s.m_ClipboardText = "1,5\n2";
    EXPECT_FALSE(Run(doc, s));
    EXPECT_FALSE(fs::exists(dir.File("in_tr.skmr-dat")));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.LastMessage(), "Encountered non-numeric character in clipboard data. Abandoning paste.");
}

TEST(SparseSegments, RunListsAndCountsOfThePlacedPoints)
{
    // Each expected list adds up to n. Method 0 keeps only the points valid, with neighbours such
    // as 1 and 2 sharing a run; methods 1 and 2 fill from the first point to the last. Points at
    // or past n do not count: {3, 12} with n = 10 fills samples 3 to 9, giving {0, 3, 7}. A
    // leading 0 means the trace starts with a gap.
    struct SCase {
        std::vector<int> positions;
        int n, method;
        std::vector<int> runs;
        // The number of valid samples, which is the sum of the runs at even indexes: {0, 3, 4, 3}
        // gives 0 + 4 = 4.
        int count;
    } cases[] = {
        {{0, 2, 4}, 10, 0, {1, 1, 1, 1, 1, 5}, 3},
        {{0, 2, 4}, 10, 1, {5, 5}, 5},
        {{3, 6}, 10, 1, {0, 3, 4, 3}, 4},
        {{3, 12}, 10, 2, {0, 3, 7}, 7},
        {{1, 2, 12}, 10, 0, {0, 1, 2, 7}, 2},
        {{0, 9}, 10, 0, {1, 8, 1}, 2},
        {{10, 12}, 10, 1, {0, 10}, 0},
    };
    for (const SCase& c : cases) {
        std::vector<int> runs;
        EXPECT_EQ(BuildSparseSegments(runs, c.positions, c.n, c.method), c.count) << c.positions.front();
        EXPECT_EQ(runs, c.runs) << c.positions.front() << " method " << c.method;
    }
}

namespace {

// Returns the samples as they are written, so index 0 is the first sample written, which need not
// be sample 0 of the trace.
std::vector<float> WriteSparse(const std::vector<int>& positions, const std::vector<double>& values, int count,
                               int method, bool extrapolate, float& maximum, float& minimum)
{
    CMemFile file;
    CArchive ar(file, CArchive::store);
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_EQ(WriteSparseSamples(ar, positions, values, count, method, extrapolate, maximum, minimum), count);
    // Closing flushes what the archive still buffers; the file's data may be incomplete before
    // this.
    ar.Close();
    std::vector<float> out(file.Data().size() / sizeof(float));
    std::memcpy(out.data(), file.Data().data(), file.Data().size());
    return out;
}

}  // namespace

TEST(SparseInterpolation, AgreesWithScipyAndBoostAndExtrapolatesWithTheEndSlopes)
{
    // The points are unevenly spaced and span samples 0 to 16, hence the count of 17 below. Each
    // reference table holds y itself at these indexes.
    const std::vector<int> x{0, 3, 5, 9, 12, 16};
    const std::vector<double> y{1.0, 2.5, -1.0, 0.5, 4.0, 3.0};
    // scipy 1.10.1: CubicSpline(x, y, bc_type='natural')(arange(17))
    const std::vector<double> cubic{1, 2.2152078, 2.89400976, 2.5, 0.828282439, -1, -1.82398018, -1.64993317,
                                    -0.775919571, 0.5, 1.8887061, 3.13684397, 4, 4.30072101, 4.12939543, 3.64337215, 3};
    // scipy 1.10.1: PchipInterpolator(x, y)(arange(17)); the end intervals differ, the library
    // taking its own end derivatives (one-sided: 0.5 and -0.25 here), so samples 3 to 12 are compared.
    const std::vector<double> pchip{1, 2.05555556, 2.44444444, 2.5, 0.75, -1, -0.874711412, -0.540897098,
                                    -0.0616342348, 0.5, 1.66598261, 3.22188019, 4, 3.984375, 3.875, 3.578125, 3};
    // boost::math::interpolators::makima (Boost 1.74) at 0..16; end slopes 1.21875 and -0.71875.
    const std::vector<double> makima{1, 2.10916407, 2.73916147, 2.5, 0.64237528, -1, -1.13494718, -0.861619718,
                                     -0.282482394, 0.5, 1.65085244, 3.01281599, 4, 4.31854539, 4.16162368,
                                     3.67389013, 3};
    // Both start beyond any value in the tables, the wrong way round, so that the first sample can
    // replace them. They are not reset between calls, and only the first call's range is checked.
    float mx = -3.4e38f, mn = 3.4e38f;
    // Method 2 is compared with the natural cubic spline, 6 with PCHIP and 4 with makima.
    std::vector<float> v = WriteSparse(x, y, 17, 2, false, mx, mn);
    for (int s = 0; s < 17; ++s) EXPECT_NEAR(v[std::size_t(s)], cubic[std::size_t(s)], 1e-6) << s;
    // The range is that of the curve, not of the points: the spline rises above the highest point,
    // 4, at sample 13 and falls below the lowest, -1, at sample 6.
    EXPECT_NEAR(mx, 4.30072101, 1e-6);
    EXPECT_NEAR(mn, -1.82398018, 1e-6);
    v = WriteSparse(x, y, 17, 6, false, mx, mn);
    // A PCHIP slope at an inner point depends only on the intervals next to it, so other end
    // derivatives change nothing between the second point and the last but one.
    for (int s = 3; s <= 12; ++s) EXPECT_NEAR(v[std::size_t(s)], pchip[std::size_t(s)], 1e-6) << s;
    v = WriteSparse(x, y, 17, 4, false, mx, mn);
    for (int s = 0; s < 17; ++s) EXPECT_NEAR(v[std::size_t(s)], makima[std::size_t(s)], 1e-6) << s;

    // The same points two samples later in a trace of 20, extrapolated: straight lines with the
    // interpolator's end slopes before the first and after the last point.
    std::vector<int> later;
    // Gives 2, 5, 7, 11, 14, 18: samples 0 and 1 lie before the first point and 19 after the last.
    for (int p : x) later.push_back(p + 2);
    v = WriteSparse(later, y, 20, 4, true, mx, mn);
    EXPECT_NEAR(v[0], 1.0 - 2 * 1.21875, 1e-6);
    EXPECT_NEAR(v[1], 1.0 - 1.21875, 1e-6);
    EXPECT_NEAR(v[5], makima[3], 1e-6);
    EXPECT_NEAR(v[19], 3.0 - 0.71875, 1e-6);
    v = WriteSparse(later, y, 20, 6, true, mx, mn);
    // These end slopes are those of the straight lines through the outer pairs of points: (2.5 -
    // 1) / 3 = 0.5 and (3 - 4) / 4 = -0.25.
    EXPECT_NEAR(v[0], 1.0 - 2 * 0.5, 1e-6);
    EXPECT_NEAR(v[19], 3.0 - 0.25, 1e-6);
    EXPECT_NEAR(v[9], pchip[7], 1e-6);
    // Without extrapolation the first sample written is the first point's.
    v = WriteSparse(later, y, 17, 2, false, mx, mn);
    // Index 4 here is sample 6 of the trace, four after the first point at 2.
    EXPECT_NEAR(v[4], cubic[4], 1e-6);

    // Every 4th sample of a linear fill through points 4 samples apart is a point itself.
    const std::vector<int> every4{0, 4, 8, 12};
    const std::vector<double> vals{2.0, -1.0, 7.5, 3.25};
    v = WriteSparse(every4, vals, 13, 1, false, mx, mn);
    for (std::size_t j = 0; j < every4.size(); ++j) EXPECT_FLOAT_EQ(v[std::size_t(every4[j])], float(vals[j]));
    // Halfway between 2 at sample 0 and -1 at sample 4.
    EXPECT_FLOAT_EQ(v[2], 0.5f);

    // Catmull-Rom and the modified Akima need four points.
    EXPECT_THROW(CSparseInterpolator(4, {0, 1, 2}, {0, 1, 0}), std::exception);
    // Method 3 is the Catmull-Rom one. The constructor itself refuses too few points, before any
    // sample is asked for.
    EXPECT_THROW(CSparseInterpolator(3, {0, 1, 2}, {0, 1, 0}), std::exception);
}

TEST_F(TransformNewDataTest, PasteSparseTraceFillsGapsOrInterpolates)
{
    CMemDoc doc(1, 10, 1.0, [](int, int i) { return float(i); });
    CPasteSparseTraceSettings s;
    s.m_HighestTrace = 0;
    s.m_Positions = {0, 2, 4};
    s.m_Values = {1, 3, 5};
    s.m_Label = "Force";
    s.m_UseLabel = 1;
    s.m_Method = 0;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 2);
    EXPECT_EQ(out->GetTraceSegments(1), (std::vector<int>{1, 1, 1, 1, 1, 5}));
    // The trace is read back at full length, with 0 in the gap samples; only the run list tells
    // those from real zeros.
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{1, 0, 3, 0, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(out->GetTraceLineMode(1), 0);   // dots
    EXPECT_EQ(out->GetTraceInfo(1), "Force");
    EXPECT_NE(out->GetHistoryText().find("\tAdd after trace 1\r\nInactive gap\r\n"), std::string::npos);

    s.m_Method = 1;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(1), (std::vector<int>{5, 5}));
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(out->GetTraceLineMode(1), 1);
    s.m_Extrapolate = 1;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(1), (std::vector<int>{10}));
    // The slope of 1 between the points continues from 5 at sample 4 to 10 at sample 9, so the
    // whole trace becomes one valid run.
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_NE(out->GetHistoryText().find("Linear interpolation\r\n\tExtrapolate OoR: yes\r\n"), std::string::npos);

    // A flat trace: 5.5 to 4.5; replace mode takes the label whatever the check box.
    s.m_Values = {5, 5, 5};
    s.m_Mode = 0;
    s.m_UseLabel = 0;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 1);
    EXPECT_EQ(Trace(*out, 0), std::vector<float>(10, 5.0f));
    EXPECT_EQ(out->GetTraceInfo(0), "Force");
    s.m_Mode = 1;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    // A constant trace would have equal limits, so they are moved apart by a tenth of the value: 5
    // + 0.5 and 5 - 0.5.
    EXPECT_FLOAT_EQ(float(out->GetTraceMax(1)), 5.5f);
    EXPECT_FLOAT_EQ(float(out->GetTraceMin(1)), 4.5f);
    // When adding, the check box decides: it is still off, so "Force" is not used.
    EXPECT_EQ(out->GetTraceInfo(1), "");

    // A spline on three points is refused before anything is written.
    s.m_Method = 6;
    EXPECT_FALSE(Run(doc, s));
}

TEST_F(TransformNewDataTest, NewTraceFromAnExpression)
{
    CMemDoc doc(2, 6, 0.5, [](int t, int i) { return float((t + 1) * i); });
    CNewTraceSettings s;
    s.m_Expression = "x1+x2";
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 3);
    // Names in an expression count from one: x1 is trace 0 (i) and x2 is trace 1 (2i), so the sum
    // is 3i.
    EXPECT_EQ(Trace(*out, 2), (std::vector<float>{0, 3, 6, 9, 12, 15}));
    EXPECT_EQ(out->GetTraceInfo(2), "x1+x2");
    EXPECT_DOUBLE_EQ(out->GetTraceMax(2), 15.0);
    EXPECT_NE(out->GetHistoryText().find("Expression: x1+x2\r\n"), std::string::npos);

    s.m_Expression = "t";
    out = Run(doc, s);
    ASSERT_TRUE(out);
    // t is the sample's time, its index times the interval of 0.5, not the index.
    EXPECT_EQ(Trace(*out, 2), (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f}));

    // Constant results widen by a tenth of their magnitude, so -2 gives -1.8 above and -2.2 below.
    // A tenth of 0 would leave no range, so 0 gets a fixed 0.1 either way.
    struct SFlat {
        const char* expression;
        float max, min;
    } flats[] = {{"0", 0.1f, -0.1f}, {"5", 5.5f, 4.5f}, {"-2", -1.8f, -2.2f}};
    for (const SFlat& f : flats) {
        s.m_Expression = f.expression;
        out = Run(doc, s);
        ASSERT_TRUE(out);
        EXPECT_FLOAT_EQ(float(out->GetTraceMax(2)), f.max) << f.expression;
        EXPECT_FLOAT_EQ(float(out->GetTraceMin(2)), f.min) << f.expression;
    }
    // An expression that does not parse writes nothing.
    s.m_Expression = "x1+";
    EXPECT_FALSE(Run(doc, s));
}

TEST_F(TransformNewDataTest, EventsIntoDataAndTheTraceLimit)
{
    CMemDoc doc(1, 35, 1.0, [](int, int i) { return float(i); });
    doc.EventChans().AddEvent(2, std::make_unique<CEventSK>(10, 20, 0.0f, 0, 0));
    doc.EventChans().AddEvent(2, std::make_unique<CEventSK>(20, 30, 0.0f, 0, 0));
    CMakeEventDataSettings s;
    s.m_Channel = 2;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    std::vector<float> expected(35, 0.0f);
    // An event's end sample is not part of it, so sample 30 stays 0. Sample 20, where one event
    // ends and the next starts, is 0 too, which keeps touching events apart in the trace.
    for (int i = 10; i < 30; ++i) expected[std::size_t(i)] = i == 20 ? 0.0f : 1.0f;
    EXPECT_EQ(Trace(*out, 1), expected);
    EXPECT_EQ(out->GetTraceInfo(1), "from ev chan c");
    // The range is fixed at 2 to -2 and does not follow the data, which lies between 0 and 1.
    EXPECT_DOUBLE_EQ(out->GetTraceMax(1), 2.0);
    EXPECT_DOUBLE_EQ(out->GetTraceMin(1), -2.0);
    EXPECT_NE(out->GetHistoryText().find("Source event channel: c (3)\r\n"), std::string::npos);

    // A channel without events still gives a trace, all zeros. Its label uses the number counted
    // from one, 31, where channel 2 has the letter c.
    s.m_Channel = 30;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(Trace(*out, 1), std::vector<float>(35, 0.0f));
    EXPECT_EQ(out->GetTraceInfo(1), "from ev chan 31");

    // The same settings have just succeeded on a one-trace document, so the refusal comes from the
    // 128 traces already there.
    CMemDoc full(128, 3, 1.0, [](int, int i) { return float(i); });
    EXPECT_FALSE(Run(full, s));
    EXPECT_EQ(host.LastMessage(), "You have run out of available data traces (max 128).");
}
