// Transform settings: settings files level by level, refusal of another class's file, parameter
// texts, the window settings' sample counts, the dispatch tables and the two calculators.
#include <cmath>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "core/doc/DocTestUtil.h"
#include "app/SettingsRegistry.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/EquationCalculator.h"
#include "transforms/TestCalculation.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformDispatch.h"
#include "transforms/TransformTraceWindowSettings.h"

// The globals member is declared first, so it registers the core classes and clears the quiet
// flags before the host and the folder exist, and it puts the old values back after both are gone.
class TransformSettingsTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    TempDir dir;
};

TEST_F(TransformSettingsTest, SettingsFilesRestoreEveryLevelAndRefuseAnotherClass)
{
    CArbitraryArithSettings a;
    a.m_Batch = 1;
    a.m_Description = "desc";
    a.m_WriteNewFile = 0;
    a.m_TraceList = "2-4";
    a.m_AddMode = 0;
    a.m_Expression = "x1*2";
    a.m_TargetTrace = 7;
    const std::string path = dir.File("a.skmr-cfg");
    // The batch flag and trace list stored here differ from those a fresh settings object shows
    // further down (0 and "1"), so a level skipped on loading would be noticed.
    StoreSettingsFile(a, path);
    // Created by class name, as a batch list does.
    auto loaded = CSettingsRegistry::Instance().CreateFromFile(path);
    // The registry returns a base pointer, so the cast shows that the class name in the file chose
    // the type. It gives null both for a failed load and for a wrong class.
    auto* b = dynamic_cast<CArbitraryArithSettings*>(loaded.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_Batch, 1);
    EXPECT_EQ(b->m_Description, "desc");
    EXPECT_EQ(b->m_WriteNewFile, 0);
    EXPECT_EQ(b->m_TraceList, "2-4");
    EXPECT_EQ(b->m_AddMode, 0);
    EXPECT_EQ(b->m_Expression, "x1*2");
    EXPECT_EQ(b->m_TargetTrace, 7);

    CTraceTimeshiftSettings t;
    t.m_ShiftTime = -2.5f;
    t.m_TraceList = "3";
    const std::string tpath = dir.File("t.skmr-cfg");
    StoreSettingsFile(t, tpath);
    CTraceTimeshiftSettings u;
    ASSERT_TRUE(LoadSettingsFile(u, tpath));
    EXPECT_EQ(u.m_ShiftTime, -2.5f);
    EXPECT_EQ(u.m_TraceList, "3");

    // Another class's file: refused naming both, nothing changed.
    CTraceTimeshiftSettings v;
    // The load returns true even for a refused file, so the return value alone does not tell a
    // refusal. The message and the untouched fields do.
    ASSERT_TRUE(LoadSettingsFile(v, path));
    EXPECT_EQ(host.LastMessage(), "Unrecognized configuration file format. Expected CTraceTimeshift but read CArbitraryArith.");
    // These are the constructor's values. The file holds batch 1 and list "2-4", so a refusal that
    // came only after some levels were read would show here.
    EXPECT_EQ(v.m_ShiftTime, 1.0f);
    EXPECT_EQ(v.m_TraceList, "1");
    EXPECT_EQ(v.m_Batch, 0);
}

TEST_F(TransformSettingsTest, LevelVersionsAreNeverCompared)
{
    // CTraceTimeshift with every level's version 7.
    CBytes bytes;
    // The layout is the class name, then the levels from base to derived, each with its own
    // version in front of its fields. Each level starts reading where the one before stopped, so a
    // field added or moved in one level shifts everything after it.
    bytes.str("CTraceTimeshift").i32(7).i32(1);       // head: version, batch
    bytes.i32(7).str("d").i32(1);                      // transform: description, write new file
    bytes.i32(7).str("5").i32(0);                      // trace: list, replace
    bytes.i32(7).f32(3.5f);                            // timeshift: time
    const std::string path = dir.File("v7.skmr-cfg");
    {
        // The inner block destroys the file object before the settings are loaded from the same
        // path.
        CFile f(path, CFile::modeReadWrite | CFile::modeCreate | CFile::typeBinary);
        f.Write(bytes.b.data(), bytes.b.size());
    }
    CTraceTimeshiftSettings s;
    ASSERT_TRUE(LoadSettingsFile(s, path));
    EXPECT_EQ(s.m_Batch, 1);
    EXPECT_EQ(s.m_TraceList, "5");
    EXPECT_EQ(s.m_AddMode, 0);
    EXPECT_EQ(s.m_ShiftTime, 3.5f);
}

TEST_F(TransformSettingsTest, ParameterTexts)
{
    CMemDoc doc(2, 10, 0.1, [](int, int) { return 0.0f; });
    doc.SetDataFilePath("/d/x.abf");
    CArbitraryArithSettings a;
    a.m_Expression = "x1+x2";
    a.m_TargetTrace = 2;
    a.m_AddMode = 0;
    a.SetDoc(&doc);
    const std::string head = a.GetLogHeader();
    EXPECT_EQ(head.substr(0, 7), "START\r\n");
    // The search starts at the line break before the title, so whatever stands between START and
    // the title is left open.
    EXPECT_NE(head.find("\r\nTrace arithmetic\r\nTrace arithmetic transform parameters:\r\nSource file: /d/x.abf\r\n"
                        "Expression: x1+x2\r\nTarget trace: 2\r\nReplace trace mode\r\n\r\n"),
              std::string::npos);
    a.m_WriteNewFile = 0;   // no source line when the output replaces the input
    EXPECT_EQ(a.GetLogHeader().find("Source file"), std::string::npos);
    a.AppendParamText();
    EXPECT_EQ(a.m_Description.substr(0, 42), "\r\nTrace arithmetic transform parameters:\r\n");
    // The description ends after the target trace and a blank line; the mode line of the log
    // header is not part of it. The 38 characters are 19 for the expression line, 17 for the
    // target line and 2 for the blank one.
    EXPECT_EQ(a.m_Description.substr(a.m_Description.size() - 38), "Expression: x1+x2\r\nTarget trace: 2\r\n\r\n");

    CTraceTimeshiftSettings t;
    // No document is attached, so the interval is set by hand: 0.5 / 0.1 gives the 5 samples in
    // the text.
    t.m_SampleInterval = 0.1f;
    t.m_ShiftTime = 0.5f;
    t.m_WriteNewFile = 0;
    EXPECT_NE(t.GetLogHeader().find("Trace timeshift transform parameters:\r\nShift: time 0.500000, samples 5\r\n"
                                    "Trace list: 1\r\nAdd trace mode\r\n"),
              std::string::npos);
}

TEST_F(TransformSettingsTest, WindowSamplesFollowTheTime)
{
    CTransformTraceWindowSettings w;
    EXPECT_EQ(w.GetBatchName(), "base, not for use");
    CMemDoc ms(1, 10, 1.0, [](int, int) { return 0.0f; });
    w.SetDoc(&ms);
    w.m_HalfWindowTime = 2.5f;   // rounds away from zero
    // 2.5 at an interval of 1.0 is 2.5 samples, rounded to 3. The full window is both halves and
    // the centre sample: 2 * 3 + 1 = 7.
    EXPECT_EQ(w.GetHalfWindowSamples(), 3);
    EXPECT_EQ(w.GetFullWindowSamples(), 7);
    EXPECT_EQ(CTransformTraceWindowSettings::HalfWindowSamples(0.4f, 0.1f), 4);
    w.m_HasIterations = false;
    w.AppendParamText();
    EXPECT_EQ(w.m_Description, "Half window: samples 3, time 2.500000\r\n");
    // Kinship is asked by class name and climbs through the base levels, so a settings object also
    // answers to its bases' names but not to a sibling's.
    EXPECT_TRUE(w.IsKindOf("CTransformTraceDlg"));
    EXPECT_TRUE(w.IsKindOf("CTransformDlg"));
    EXPECT_FALSE(w.IsKindOf("CArbitraryArith"));
}

namespace {
// A filter dialog of a class no row names.
class CUnknownFilterSettings : public CTransformTraceSettings {
public:
    std::string GetRuntimeClassName() const override { return "CTeagerEnergyOperator"; }
};
// Unlike the class above, this one gets the "not available yet" message, which quotes the batch
// name set in the constructor.
class CLaterFilterSettings : public CTransformTraceSettings {
public:
    CLaterFilterSettings() { m_BatchName = "Spike CoB"; }
    std::string GetRuntimeClassName() const override { return "CSpikeCoBDlg"; }
    bool IsKindOf(std::string_view c) const override { return c == "CSpikeCoBDlg" || CTransformTraceSettings::IsKindOf(c); }
};
}  // namespace

TEST_F(TransformSettingsTest, DispatchTablesHoldEveryRowAndSayPlainlyWhatIsNotThere)
{
    const CTransformDispatch& d = CTransformDispatch::Instance();
    // Row counts and positions are pinned, so adding or moving a row means changing these numbers
    // too.
    ASSERT_EQ(d.FileRows().size(), 21u);
    EXPECT_EQ(d.FileRows()[0].dialogClass, "CTransformTraceDlg");
    EXPECT_EQ(d.FileRows()[10].routineName, "NewTrace");   // CMakeEventData shares the new-trace routine
    EXPECT_EQ(d.FileRows()[18].dialogClass, "CSubtractTrace");
    ASSERT_EQ(d.BlockRows().size(), 18u);
    EXPECT_EQ(d.BlockRows()[8].dialogClass, "CTraceTimeshift");
    EXPECT_EQ(d.BlockRows()[14].dialogClass, "CArbitraryArith");
    EXPECT_TRUE(d.BlockRows()[8].routine && d.BlockRows()[14].routine);

    CArbitraryArithSettings arith;
    // Arithmetic reaches the general trace row of the file table through its base class, but has a
    // row of its own in the block table.
    EXPECT_EQ(d.FindFileRow(arith), &d.FileRows()[0]);
    EXPECT_EQ(d.FindBlockRow(arith), &d.BlockRows()[14]);

    CMemDoc doc(1, 10, 1.0, [](int, int i) { return float(i); });
    CDataTransform tr(doc);
    std::valarray<float> in(10), out;
    CUnknownFilterSettings unknown;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 10, unknown, in, out));
    EXPECT_EQ(host.LastMessage(), "Unrecognized transform command: contact author.");
    EXPECT_TRUE(tr.RunTraceFilter(nullptr, 0, 0, unknown, in, out));   // an empty block is done at once
    CLaterFilterSettings later;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 10, later, in, out));
    EXPECT_EQ(host.LastMessage(), "\"Spike CoB\" is not available yet.");
    // Setting a routine for a class without a row throws; it does not add a row.
    EXPECT_THROW(CTransformDispatch::Instance().SetBlockRoutine("CNoSuchDlg", {}), std::logic_error);
}

TEST_F(TransformSettingsTest, TestCalculatorUsesOnlyTheFieldsItHas)
{
    CTestCalculation c;
    c.m_Expression = "x1 + 2*x3 - xt + b";
    c.m_NumVariables = 3;
    c.m_X = {1, 2, 3};
    c.m_Xt = 0.5;
    EXPECT_EQ(c.GetNumFields(), 3);
    EXPECT_DOUBLE_EQ(c.Calculate(), 1 + 6 - 0.5 + 2);

    // 16 traces: all 16 fields; x16 is known.
    c.m_NumVariables = 16;
    // Field names count from 1 and the array from 0, so x16 is element 15.
    c.m_X[15] = 40;
    c.m_Expression = "x16 + x1";
    EXPECT_DOUBLE_EQ(c.Calculate(), 41.0);
    EXPECT_TRUE(host.messages.empty());
    // 17 traces: still 16 fields, and x17 has none: the parser names it.
    c.m_NumVariables = 17;
    EXPECT_EQ(c.GetNumFields(), 16);
    EXPECT_DOUBLE_EQ(c.Calculate(), 41.0);
    c.m_Expression = "x17 + 1";
    // A failed expression yields NaN and one message, so callers must test with isnan because NaN
    // equals nothing.
    EXPECT_TRUE(std::isnan(c.Calculate()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.LastMessage().find("x17"), std::string::npos);
}

TEST_F(TransformSettingsTest, EquationCalculatorValues)
{
    CEquationCalculator calc;
    EXPECT_EQ(calc.GetEquation(), "x + 3*a");
    ASSERT_TRUE(calc.Evaluate());
    EXPECT_EQ(calc.FormatResult(3), "4.000");
    EXPECT_EQ(calc.FormatResult(0), "4");
    // Results beyond 17 whole digits show their shortest decimal, not a double's binary expansion.
    const struct {
        double x;
        int decimals;
        const char* shown;
    } large[] = {{12345678901234567.0 - 3, 2, "12345678901234568.00"},   // 17 whole digits: fixed
                 {1e17, 2, "1e+17"},
                 {1e23, 3, "1e+23"},
                 {-1e308, 0, "-1e+308"},
                 {1e308, 14, "1e+308"}};
    // Each x passes through x + 3*a with a = 1. In the first row doubles lie 2 apart: the x given
    // becomes 12345678901234564, and adding 3 rounds to the 12345678901234568 shown.
    for (const auto& l : large) {
        calc.SetX(l.x);
        calc.SetParam(0, 1);
        ASSERT_TRUE(calc.Evaluate());
        EXPECT_EQ(calc.FormatResult(l.decimals), l.shown) << l.x;
    }
    // The loop above leaves x at 1e308, which would swamp the cases below.
    calc.SetX(1);
    struct Case {
        std::string equation;
        double value;
    } cases[] = {
        {"x*b - c/d + e^2", 1.0 * 2 - 3.0 / 4 + 25},   // a..h = 1..8 below, x = 1
        {"fmod(h, 3) + floor(-1.5) + ceil(1.2) + trunc(-2.7)", 2 - 2 + 2 - 2},
        {"cbrt(27) + gamma(5) + erf(0)", 3 + 24 + 0},
        {"sin(_pi/2) + sqrt(g*2)", 1 + 3.7416573867739413},
    };
    // The letters are parameters here, so e is 5 and e^2 is 25, not a power of Euler's number.
    for (int i = 0; i < 8; ++i) calc.SetParam(i, i + 1);
    for (const Case& c : cases) {
        ASSERT_TRUE(calc.SetEquation(c.equation)) << c.equation;
        // SetEquation has already evaluated the new equation, so the result is read without
        // calling Evaluate.
        EXPECT_NEAR(calc.GetResult(), c.value, 1e-12) << c.equation;
    }
    // An unbalanced bracket: the parser's message, the previous equation back.
    EXPECT_FALSE(calc.SetEquation("(x + 1"));
    EXPECT_FALSE(host.messages.empty());
    EXPECT_EQ(calc.GetEquation(), cases[3].equation);
    // Evaluating again shows that the restored equation still runs, not just that its text came
    // back.
    ASSERT_TRUE(calc.Evaluate());
    EXPECT_NEAR(calc.GetResult(), cases[3].value, 1e-12);
    // "1s", and noise sources draw anew at every evaluation.
    calc.SetAllToOne();
    ASSERT_TRUE(calc.SetEquation("rndu() + rndn()"));
    const double first = calc.GetResult();
    ASSERT_TRUE(calc.Evaluate());
    EXPECT_NE(calc.GetResult(), first);
    ASSERT_TRUE(calc.SetEquation("x + 3*a"));
    // With x and a both 1 after SetAllToOne, 1 + 3 * 1 gives 4.
    EXPECT_EQ(calc.GetResult(), 4.0);
}
