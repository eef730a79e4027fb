// The per-trace transform and the block routines of trace arithmetic and timeshift: in memory and
// streamed, at the 5,000,000-sample limit, over gaps and episodes, and the output's labels.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "numerics/EquationParser.h"
#include "numerics/Random.h"
#include "platform/Archive.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/TraceTimeshiftSettings.h"

namespace {

// Builds small recordings in memory, runs timeshift and trace arithmetic over them and compares
// the samples with values worked out by hand. Single blocks go straight to RunTraceFilter, either
// with the samples in an array or written through an archive. Whole documents go through
// TransformTraces into a file that is then reopened. The block helpers share the document's read
// position, which has to be set before each call because the filter moves it. A shift is a time
// divided by an interval held in the settings, so an interval of 1 makes the time a count of
// samples.
CTraceTimeshiftSettings ShiftBy(int samples)
{
    CTraceTimeshiftSettings s;
    s.m_SampleInterval = 1.0f;
    s.m_ShiftTime = float(samples);
    return s;
}

// The target counts traces from 1. An add mode of 0 replaces that trace, while 1 keeps it and
// inserts the result as a new trace. The trace list is set last, once the target is in place.
CArbitraryArithSettings Arith(const std::string& expression, int target, int add)
{
    CArbitraryArithSettings s;
    s.m_Expression = expression;
    s.m_TargetTrace = target;
    s.m_AddMode = add;
    s.SetTraceListToTarget();
    return s;
}

// The block routine streamed: its bytes as floats.
std::vector<float> Streamed(CDataTransform& tr, int trace, int start, int n, CTransformTraceSettings& s)
{
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        tr.SetReadPosition(start);
        // The input array stays empty: on this route the filter fetches its samples from the
        // document, beginning at the read position.
        std::valarray<float> none, out;
        EXPECT_TRUE(tr.RunTraceFilter(&ar, trace, n, s, none, out));
        EXPECT_EQ(tr.GetDoc().GetReadPosition(), start + n);   // exactly the block consumed
        // Closing the archive flushes its buffer, so the bytes must not be looked at before this.
        ar.Close();
    }
    // The length comes from the bytes written, so comparing the vectors also catches a sample too
    // many or too few.
    std::vector<float> v(file.Data().size() / sizeof(float));
    std::memcpy(v.data(), file.Data().data(), v.size() * sizeof(float));
    return v;
}

std::vector<float> InMemory(CDataTransform& tr, int trace, int start, int n, CTransformTraceSettings& s)
{
    std::valarray<float> in;
    tr.SetReadPosition(start);
    tr.ReadTraceSamples(in, trace, n);
    // Sets the position back after the read. Arithmetic takes the other traces and the time from
    // the document, and would otherwise work on samples after the block.
    tr.SetReadPosition(start);
    std::valarray<float> out;
    EXPECT_TRUE(tr.RunTraceFilter(nullptr, trace, n, s, in, out));
    return std::vector<float>(std::begin(out), std::end(out));
}

// Runs TransformTraces on doc into path and opens the result.
std::unique_ptr<CFloatDoc> TransformToFile(CDataDoc& doc, CTransformTraceSettings& s, const std::string& path)
{
    {
        CFile file(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        CDataTransform tr(doc);
        EXPECT_TRUE(tr.TransformTraces(file, s));
        // The file is closed before it is reopened by path, so the checks see what reached the
        // disk.
        file.Close();
    }
    return OpenNativeDataFile(path);
}

}  // namespace

// GoogleTest builds a new fixture for each test, so host.messages starts empty and counts of
// messages hold within one test.
class TransformBlocksTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    TempDir dir;
};

TEST_F(TransformBlocksTest, TimeshiftMovesSamplesAndFillsZerosInMemoryAndStreamedAlike)
{
    CMemDoc doc(1, 3, 1.0, [](int, int i) { return float(i + 1); });   // [1, 2, 3]
    struct Case {
        int shift;
        std::vector<float> out;
    } cases[] = {
        {0, {1, 2, 3}}, {1, {0, 1, 2}}, {-1, {2, 3, 0}}, {2, {0, 0, 1}},
        {3, {0, 0, 0}}, {-3, {0, 0, 0}}, {7, {0, 0, 0}}, {-7, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CTraceTimeshiftSettings s = ShiftBy(c.shift);
        CDataTransform tr(doc);
        EXPECT_EQ(InMemory(tr, 0, 0, 3, s), c.out) << c.shift;
        EXPECT_EQ(Streamed(tr, 0, 0, 3, s), c.out) << c.shift;
    }
    // A time too large for an int shifts everything out.
    CTraceTimeshiftSettings huge = ShiftBy(0);
    // This is 2^31, one more than a 32-bit int can hold. Divided by the interval below it gives
    // about 2.1e13 samples.
    huge.m_ShiftTime = 2147483648.0f;
    huge.m_SampleInterval = 0.0001f;
    CDataTransform tr(doc);
    EXPECT_EQ(InMemory(tr, 0, 0, 3, huge), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Streamed(tr, 0, 0, 3, huge), (std::vector<float>{0, 0, 0}));
}

TEST_F(TransformBlocksTest, TimeshiftSamplesFollowFromTheTimeRoundedAwayFromZero)
{
    struct Case {
        float time, interval;
        // Halves go away from zero: -2.5 gives -3. The quotient of the floats -0.25 and 0.1 is
        // exactly -2.5 only when rounded to float; in double it lies just nearer zero and would
        // round to -2.
        int samples;
    } cases[] = {{1.0f, 0.1f, 10}, {-0.25f, 0.1f, -3}, {2.4f, 1.0f, 2}, {-2.5f, 1.0f, -3}, {0.7f, 0.1f, 7}};
    for (const Case& c : cases) {
        CTraceTimeshiftSettings s;
        s.m_ShiftTime = c.time;
        s.m_SampleInterval = c.interval;
        EXPECT_EQ(s.GetShiftSamples(), c.samples) << c.time;
    }
}

TEST_F(TransformBlocksTest, ArithmeticReadsEveryTraceAndTheAbsoluteTime)
{
    CMemDoc doc(3, 10, 0.5, [](int t, int i) { return float(10 * t + i); });
    CDataTransform tr(doc);
    CArbitraryArithSettings sum = Arith("x1 + x2", 3, 0);
    // Samples 4 to 6 of the first two traces are 4, 5, 6 and 14, 15, 16. The block belongs to the
    // third trace, yet its own samples play no part.
    EXPECT_EQ(InMemory(tr, 2, 4, 3, sum), (std::vector<float>{18, 20, 22}));
    CArbitraryArithSettings time = Arith("xt + 0*x3", 1, 0);
    // Time counts from the start of the recording, not of the block: sample 4 at 0.5 ms is 2.0.
    // The term 0*x3 brings in another trace without changing the result.
    EXPECT_EQ(InMemory(tr, 0, 4, 3, time), (std::vector<float>{2.0f, 2.5f, 3.0f}));
    EXPECT_EQ(Streamed(tr, 0, 8, 2, time), (std::vector<float>{4.0f, 4.5f}));
    // a to h name x1 to x8; past the end of the data every value is NaN.
    CArbitraryArithSettings alias = Arith("b - a", 1, 0);
    EXPECT_EQ(InMemory(tr, 0, 0, 2, alias), (std::vector<float>{10, 10}));
    CDataTransform tr2(doc);
    // Sample 9 is the last one, 9 + 19 = 28, so the second sample of this block lies past the end.
    const std::vector<float> past = Streamed(tr2, 0, 9, 2, sum);
    EXPECT_EQ(past[0], 28.0f);
    EXPECT_TRUE(std::isnan(past[1]));
    EXPECT_TRUE(host.messages.empty());   // not the expression's doing

    // Divisions by zero: written as they come, counted and reported.
    CArbitraryArithSettings divide = Arith("x1 / (x1 - 3)", 2, 0);   // trace 1 holds 0 ... 9
    // Samples 2, 3 and 4 give 2/-1, 3/0 and 4/1, so one of three is not finite. The message names
    // trace 1, the trace passed in, and not the target 2 of the settings.
    const std::vector<float> q = InMemory(tr, 0, 2, 3, divide);
    EXPECT_EQ(q[0], -2.0f);
    EXPECT_TRUE(std::isinf(q[1]));
    EXPECT_EQ(q[2], 4.0f);
    CArbitraryArithSettings zero = Arith("0 * x1 / 0", 2, 0);
    EXPECT_TRUE(std::isnan(Streamed(tr, 0, 0, 4, zero)[3]));
    // One message for each run, however many samples it concerns.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text,
              "The expression x1 / (x1 - 3) gave 1 of 3 samples of trace 1 no finite value (a "
              "division by zero, say: x/0 is infinite, 0/0 is not a number). They are written as "
              "such.");
    EXPECT_NE(host.messages[1].text.find("gave 4 of 4 samples"), std::string::npos);
}

TEST_F(TransformBlocksTest, InMemoryAndStreamedStretchesOnBothSidesOfTheLimitGiveTheSameFile)
{
    const int limit = CDataTransform::kMaxInMemoryBlock;
    auto value = [](int t, int i) { return float((i * 7 + t * 3) % 1000) - 500.0f; };
    // One recording exactly fills the largest in-memory block and the other is a single sample
    // longer, which sends it down the streamed route.
    CMemDoc small(2, limit, 0.05, value), large(2, limit + 1, 0.05, value);
    CArbitraryArithSettings arith = Arith("2*x1 - x2 + t", 2, 0);
    auto a = TransformToFile(small, arith, dir.File("small.skmr-dat"));
    auto b = TransformToFile(large, arith, dir.File("large.skmr-dat"));
    ASSERT_TRUE(a && b);
    const auto va = ReadAllSamples(*a), vb = ReadAllSamples(*b);
    ASSERT_EQ(vb[1].size(), std::size_t(limit) + 1);
    EXPECT_TRUE(std::equal(va[1].begin(), va[1].end(), vb[1].begin()));
    EXPECT_FLOAT_EQ(vb[1][std::size_t(limit)], 2 * value(0, limit) - value(1, limit) + float(limit * 0.05));
    // A trace outside the trace list is copied unchanged.
    EXPECT_EQ(va[0], small.m_Data[0]);

    // The settings keep their interval of 1.0 although the recordings use 0.05, so this moves
    // three samples and the last one holds the value from limit - 3.
    CTraceTimeshiftSettings shift = ShiftBy(3);
    shift.m_TraceList = "1";
    shift.m_AddMode = 0;
    auto c = TransformToFile(small, shift, dir.File("small2.skmr-dat"));
    auto d = TransformToFile(large, shift, dir.File("large2.skmr-dat"));
    const auto vc = ReadAllSamples(*c), vd = ReadAllSamples(*d);
    EXPECT_TRUE(std::equal(vc[0].begin(), vc[0].end(), vd[0].begin()));
    EXPECT_EQ(vd[0][std::size_t(limit)], value(0, limit - 3));
    EXPECT_EQ(vd[0][2], 0.0f);
}

TEST_F(TransformBlocksTest, EachValidSegmentAndEachEpisodeIsShiftedOnItsOwn)
{
    // Runs: 6 valid, 4 gap, 5 valid.
    CMemDoc gapped(1, 15, 1.0, [](int, int i) { return float(i + 1); }, {6, 4, 5});
    CTraceTimeshiftSettings shift = ShiftBy(2);
    shift.m_TraceList = "1";
    shift.m_AddMode = 0;
    auto g = TransformToFile(gapped, shift, dir.File("g.skmr-dat"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetTraceSegments(0), (CSegmentList{6, 4, 5}));
    // The runs 1 to 6 and 11 to 15 each start with two zeros and lose their last two values. The 5
    // and 6 do not spill into the gap, which reads as zeros.
    EXPECT_EQ(ReadAllSamples(*g)[0], (std::vector<float>{0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 11, 12, 13}));

    // Episodes of 1,000 samples: each begins with 100 zeros.
    CMemDoc episodic(1, 3000, 0.1, [](int, int i) { return float(i % 1000 + 1); });
    for (int e = 0; e < 3; ++e) episodic.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(e * 1000, e * 1000, 0.0f, 0, 0));
    episodic.SetEpisodic(1);
    // With the interval still 1.0 this is 100 samples, whatever the recording's own 0.1 ms.
    shift.m_ShiftTime = 100.0f;
    auto ep = TransformToFile(episodic, shift, dir.File("ep.skmr-dat"));
    const auto v = ReadAllSamples(*ep)[0];
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(v[std::size_t(e * 1000 + 99)], 0.0f);
        EXPECT_EQ(v[std::size_t(e * 1000 + 100)], 1.0f);
        // The episode's values 901 to 1000 are dropped and do not run into the next episode.
        EXPECT_EQ(v[std::size_t(e * 1000 + 999)], 900.0f);
    }

    // The first episode starting late: the samples before it are a stretch of their own and kept.
    CMemDoc late(1, 1000, 0.1, [](int, int i) { return float(i + 1); });
    late.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(300, 300, 0.0f, 0, 0));
    late.SetEpisodic(1);
    shift.m_ShiftTime = 1.0f;
    auto l = TransformToFile(late, shift, dir.File("late.skmr-dat"));
    const auto lv = ReadAllSamples(*l)[0];
    ASSERT_EQ(lv.size(), 1000u);
    EXPECT_EQ(lv[0], 0.0f);
    // Samples 0 to 299 held 1 to 300. Shifted by one they end in 299, and the 300 is lost instead
    // of entering the episode at 300.
    EXPECT_EQ(lv[299], 299.0f);
    EXPECT_EQ(lv[300], 0.0f);
    EXPECT_EQ(lv[301], 301.0f);
}

TEST_F(TransformBlocksTest, ArithmeticTimeRunsOnAcrossSegments)
{
    CMemDoc gapped(1, 300, 1.0, [](int, int) { return 0.0f; }, {100, 100, 100});
    CArbitraryArithSettings s = Arith("sin(2*_pi*t/100)", 1, 0);
    auto out = TransformToFile(gapped, s, dir.File("sine.skmr-dat"));
    const auto v = ReadAllSamples(*out)[0];
    // Only indexes in the two valid runs are checked, as 100 to 199 is the gap. Sample 225, for
    // one, gives sin(4.5 pi) = 1.
    for (int i : {0, 25, 99, 200, 225, 250, 299})
        EXPECT_NEAR(v[std::size_t(i)], std::sin(2 * M_PI * i / 100.0), 1e-5) << i;
}

TEST_F(TransformBlocksTest, GaussMarkovNoiseCarriesOnFromBlockToBlock)
{
    CMemDoc gapped(1, 30, 1.0, [](int, int) { return 0.0f; }, {10, 5, 15});
    CArbitraryArithSettings s = Arith("rndo(5)", 1, 0);
    numerics::SeedRandomEngine(1234);
    auto out = TransformToFile(gapped, s, dir.File("ou.skmr-dat"));
    const auto v = ReadAllSamples(*out)[0];
    // One evaluator over the 25 valid samples in order (its trial and parse check take two steps).
    numerics::SeedRandomEngine(1234);
    numerics::EquationParser p(1, 1.0, "rndo(5)");
    (void)p.Evaluate();
    std::vector<float> expected;
    for (int i = 0; i < 25; ++i) expected.push_back(float(p.Evaluate()));
    // Leaves out the five gap samples, 10 to 14. A generator restarted after the gap, or stepped
    // through it, would differ from index 10 on.
    std::vector<float> got(v.begin(), v.begin() + 10);
    got.insert(got.end(), v.begin() + 15, v.end());
    EXPECT_EQ(got, expected);
}

TEST_F(TransformBlocksTest, ArithmeticRecordsTheExpressionInTheLabelsOnce)
{
    CMemDoc doc(3, 20, 1.0, [](int t, int i) { return float(t + i); });
    const std::string first = dir.File("r1.skmr-dat"), second = dir.File("r2.skmr-dat");
    CArbitraryArithSettings replace = Arith("x1 + x2", 3, 0);
    auto r1 = TransformToFile(doc, replace, first);
    EXPECT_EQ(r1->GetTraceInfo(2), "L3 x1 + x2Trace arithmetic; ");
    EXPECT_EQ(ReadAllSamples(*r1)[2][5], 11.0f);
    auto r2 = TransformToFile(*r1, replace, second);
    // The second run finds the expression already in the label and adds only the transform's name
    // again.
    EXPECT_EQ(r2->GetTraceInfo(2), "L3 x1 + x2Trace arithmetic; Trace arithmetic; ");

    CArbitraryArithSettings add = Arith("x1 * 3", 2, 1);
    auto a = TransformToFile(doc, add, dir.File("a.skmr-dat"));
    // The new trace goes in right after its target, at index 2, and the target keeps its label and
    // place.
    ASSERT_EQ(a->GetNumTraces(), 4);
    EXPECT_EQ(a->GetTraceInfo(2), "x1 * 3Trace arithmetic; ");
    EXPECT_EQ(a->GetTraceInfo(1), "L2");
    EXPECT_EQ(ReadAllSamples(*a)[2][4], 12.0f);
    EXPECT_NE(a->GetHistoryText().find("Trace arithmetic transform parameters:\r\nSource file: \r\nExpression: x1 * 3\r\n"
                                       "Target trace: 2\r\nAdd trace mode\r\n\r\n"),
              std::string::npos);
}

TEST_F(TransformBlocksTest, TheOkTestRefusesExpressionsThatDoNotParseOrAreNaNAtZero)
{
    struct Case {
        std::string expression;
        bool ok;
        bool message;
    } cases[] = {
        {"x1 + x2", true, false}, {"x1/x2", false, false}, {"x1 +", false, true},
        {"x4", false, true}, {"sqrt(-1)", false, false}, {"rndp()", true, false},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        CArbitraryArithSettings s = Arith(c.expression, 1, 0);
        EXPECT_EQ(s.CheckExpression(3, 0.1), c.ok) << c.expression;
        EXPECT_EQ(!host.messages.empty(), c.message) << c.expression;
    }
    // A stored expression that does not parse stops the file: the message, no output.
    CMemDoc doc(1, 10, 1.0, [](int, int i) { return float(i); });
    CArbitraryArithSettings bad = Arith("x1 +", 1, 0);
    CMemFile file;
    CDataTransform tr(doc);
    host.messages.clear();
    std::valarray<float> in(10), out;
    // This call skips CheckExpression, so the filter itself has to report the parse error and
    // return false.
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 10, bad, in, out));
    EXPECT_EQ(host.messages.size(), 1u);
}
