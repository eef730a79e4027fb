// The transform dialogs and the preview on a native file open in a trace view: trace arithmetic's
// OK and test calculator, the timeshift's two edits, the preview's sweeps, layouts and navigation,
// and the equation calculator.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "core/transforms/TransformTestUtil.h"
#include "gui/app/ShellFixture.h"
#include "support/KitTestSupport.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandTable.h"
#include "doc/FloatDoc.h"
#include "graphs/ChartWnd.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "transforms/ArbitraryArith.h"
#include "transforms/EqnTest.h"
#include "transforms/TestCalculator.h"
#include "transforms/TraceTimeshift.h"
#include "transforms/TransformPreview.h"
#include "transforms/TransformTraceWindowDlg.h"
#include "transforms/TransformTraceWindowSettings.h"

namespace {

// Messages are recorded and answered; documents come from the program's own factory.
class CForwardingHost : public CScriptedHost {
public:
    explicit CForwardingHost(IHost& program) : m_Program(program) {}
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Program.FindOpenDocument(path); }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        return m_Program.FindOrCreateDocument(path, opened);
    }
    void CloseTempDocument(CDataDoc* doc) override { m_Program.CloseTempDocument(doc); }

private:
    IHost& m_Program;
};

}  // namespace

class TransformDialogsTest : public ShellTest {
protected:
    TransformDialogsTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Host.reset();
        m_Forward = std::make_unique<CForwardingHost>(*m_Shell.QtHost());
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        // Three traces of 2,000 samples at 0.1 ms: trace t sample i = 100 t + i % 100.
        CMemDoc source(3, 2000, 0.1, [](int t, int i) { return float(100 * t + i % 100); });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(doc, nullptr);
        m_Doc = doc->AsDataDoc();
        QApplication::processEvents();
        m_Forward->messages.clear();
    }
    std::string Messages() const
    {
        std::string all;
        for (const auto& m : m_Forward->messages) all += m.text + " | ";
        return all;
    }
    void TearDown() override
    {
        m_Forward.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CForwardingHost> m_Forward;
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
};

TEST_F(TransformDialogsTest, TraceArithmeticOkRefusesWhatDoesNotEvaluateAndTargetsItsTrace)
{
    CArbitraryArith dlg;
    dlg.SetDoc(m_Doc);
    dlg.m_Settings.SetDoc(m_Doc);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_pExpression->text(), QStringLiteral("0"));
    dlg.m_pExpression->setText(QStringLiteral("x1/x2"));   // NaN at zero: no message, stays open
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    dlg.m_pExpression->setText(QStringLiteral("x1 +"));
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(m_Forward->messages.size(), 1u) << Messages();
    dlg.m_pExpression->setText(QStringLiteral("x1 + x2"));
    dlg.m_pTarget->setText(QStringLiteral("3"));
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Settings.m_TraceList, "3");
    EXPECT_EQ(dlg.m_pTraceList->text(), QStringLiteral("3"));
}

TEST_F(TransformDialogsTest, TestCalculatorEnablesAFieldPerTraceUpToSixteen)
{
    for (int traces : {3, 16, 17}) {
        CTestCalculator calc;
        calc.m_Calc.m_NumVariables = traces;
        calc.m_Calc.m_Expression = "x1 + x3";
        calc.show();
        QApplication::processEvents();
        int enabled = 0;
        for (CEditEnter* e : calc.m_pX) enabled += e->isEnabled() ? 1 : 0;
        EXPECT_EQ(enabled, std::min(traces, 16)) << traces;
        calc.m_pX[0]->setText(QStringLiteral("2"));
        calc.m_pX[2]->setText(QStringLiteral("5"));
        calc.m_pCalc->click();
        EXPECT_EQ(calc.m_pResult->text().toDouble(), 7.0) << traces;
        calc.reject();
    }
}

TEST_F(TransformDialogsTest, TimeshiftEditsFollowEachOtherThroughTheSampleInterval)
{
    CTraceTimeshift dlg;
    dlg.SetDoc(m_Doc);
    dlg.m_Settings.SetDoc(m_Doc);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_pSamples->GetIntValue(), 10);   // 1.0 ms at 0.1 ms
    dlg.m_pSamples->SetIntValue(7, true);
    EXPECT_FLOAT_EQ(dlg.m_pTime->GetFloatValue(), 0.7f);
    EXPECT_EQ(dlg.m_pTime->text(), QStringLiteral("0.700"));
    dlg.m_pTime->SetFloatValue(-0.25f, true);
    EXPECT_EQ(dlg.m_pSamples->GetIntValue(), -3);
    EXPECT_EQ(dlg.m_Settings.GetShiftSamples(), -3);
    dlg.reject();
}

TEST_F(TransformDialogsTest, PreviewShowsRawAndTransformedSweepsAndFollowsTheSettings)
{
    CTraceTimeshift dlg;
    dlg.SetDoc(m_Doc);
    dlg.m_Settings.SetDoc(m_Doc);
    dlg.m_Settings.m_TraceList = "2";
    dlg.show();
    QApplication::processEvents();
    dlg.OnBnClickedPreview();
    CTransformPreview* preview = dlg.GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTrace(), 1);
    CChartWnd* chart = preview->Chart();
    const std::vector<float> raw = chart->GetSweepData(0), trn = chart->GetSweepData(1);
    ASSERT_GT(raw.size(), 20u);
    EXPECT_EQ(raw[0], 100.0f);   // trace 2 from the view's start
    EXPECT_EQ(trn.size(), raw.size());
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(trn[i], 0.0f);
    EXPECT_EQ(trn[10], raw[0]);
    EXPECT_EQ(chart->GetSweepColour(0), 0u);
    EXPECT_EQ(chart->GetSweepColour(1), 255u);
    EXPECT_EQ(chart->GetSweepLabel(1), QStringLiteral("Trnsf"));

    // A new shift recomputes the red sweep.
    dlg.m_pSamples->SetIntValue(-2, true);
    EXPECT_EQ(chart->GetSweepData(1)[0], raw[2]);

    // Superimposed: one axis "Dat+Trn" with both sweeps; separate again, "= Scale" copies the range.
    preview->m_pSuperimpose->click();
    EXPECT_EQ(chart->GetSweepLabel(0), QStringLiteral("Dat+Trn"));
    EXPECT_EQ(chart->GetSweepAxis(1), 0);
    EXPECT_EQ(chart->NumAxes(), 1);
    preview->m_pSuperimpose->click();
    EXPECT_EQ(chart->GetSweepAxis(1), 1);
    chart->SetAxisRange(1, 5.0, -5.0);
    preview->m_pEqualScale->click();
    EXPECT_EQ(chart->GetAxisMax(1), chart->GetAxisMax(0));
    EXPECT_EQ(chart->GetAxisMin(1), chart->GetAxisMin(0));

    // Navigation: page left stays at 0; page right moves by the duration and reloads both sweeps.
    preview->OnCommand(CTransformPreview::ID_PREVIEW_EXPAND);
    preview->OnCommand(CTransformPreview::ID_PREVIEW_EXPAND);
    ASSERT_LT(chart->GetNumPoints() * 2, 2000);
    preview->OnCommand(CTransformPreview::ID_PREVIEW_PAGE_LEFT);
    EXPECT_EQ(chart->GetStartSample(), 0);
    const int points = chart->GetNumPoints();
    preview->OnCommand(CTransformPreview::ID_PREVIEW_PAGE_RIGHT);
    EXPECT_EQ(chart->GetStartSample(), points - 1);
    EXPECT_EQ(chart->GetSweepData(0)[0], float(100 + (points - 1) % 100));
    // Changing the trace list shows the new first trace.
    dlg.m_pTraceList->setText(QStringLiteral("3-5"));
    dlg.m_Settings.m_TraceList = "3";
    preview->SetTrace(2);
    EXPECT_EQ(chart->GetSweepData(0)[0], float(200 + (points - 1) % 100));

    // A host that forbids navigation: the message, nothing moves; the axis buttons still work.
    CMessageCatcher catcher;
    preview->m_NavigationAllowed = 0;
    const int start = chart->GetStartSample();
    preview->OnCommand(CTransformPreview::ID_PREVIEW_PAGE_RIGHT);
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Navigation is not available in this preview."));
    EXPECT_EQ(chart->GetStartSample(), start);
    chart->SelectAxis(0);
    const double span = chart->GetAxisMax(0) - chart->GetAxisMin(0);
    preview->OnCommand(CTransformPreview::ID_PREVIEW_GAIN_UP);
    EXPECT_DOUBLE_EQ(chart->GetAxisMax(0) - chart->GetAxisMin(0), span / 2);

    // Closing the preview clears the host's pointer.
    preview->close();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(dlg.GetPreview(), nullptr);
    dlg.reject();
}

TEST_F(TransformDialogsTest, EquationCalculatorShowsItsResultAndKeepsAGoodEquation)
{
    auto* calc = new CEqnTest;
    QPointer<CEqnTest> guard(calc);
    calc->show();
    QApplication::processEvents();
    EXPECT_EQ(calc->m_pResult->text(), QStringLiteral("4.000"));
    calc->m_pDecimals->SetIntValue(0, true);
    EXPECT_EQ(calc->m_pResult->text(), QStringLiteral("4"));
    calc->m_pEquation->setText(QStringLiteral("(x + 1"));
    calc->OnEquationKillFocus();
    EXPECT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_EQ(calc->m_pEquation->text(), QStringLiteral("x + 3*a"));
    calc->m_pParams[0]->setText(QStringLiteral("2"));
    calc->OnValuesKillFocus();
    EXPECT_EQ(calc->m_pResult->text(), QStringLiteral("7"));
    calc->m_p1s->click();
    EXPECT_EQ(calc->m_pResult->text(), QStringLiteral("4"));
    calc->close();
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(guard.isNull());   // it deletes itself when closed
}

namespace {
// A window transform of no particular kind: only the base's controls.
class CWindowTestDlg : public CTransformTraceWindowDlg {
public:
    CWindowTestDlg() : CTransformTraceWindowDlg(m_Settings)
    {
        auto* layout = new QVBoxLayout(this);
        CreateWindowControls(layout, false);
        CreateTraceControls(layout, true);
        CreateTransformControls(layout, true);
    }
    CTransformTraceWindowSettings m_Settings;
};
}  // namespace

TEST_F(TransformDialogsTest, WindowDialogsKeepTheHalfWindowInTimeAndSamples)
{
    CWindowTestDlg dlg;
    dlg.SetDoc(m_Doc);
    dlg.m_Settings.SetDoc(m_Doc);
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.m_pHalfSamples->GetIntValue(), 10);   // 1.0 ms at 0.1 ms
    dlg.m_pHalfSamples->SetIntValue(4, true);
    EXPECT_FLOAT_EQ(dlg.m_pHalfTime->GetFloatValue(), 0.4f);
    dlg.m_pHalfTime->SetFloatValue(0.25f, true);            // 2.5 samples round away from zero
    EXPECT_EQ(dlg.m_pHalfSamples->GetIntValue(), 3);
    EXPECT_EQ(dlg.GetFullWindowSamples(), 7);
    EXPECT_EQ(dlg.m_pIterations, nullptr);
    dlg.m_pApParam->click();
    EXPECT_EQ(dlg.m_Settings.m_Description, "Half window: samples 3, time 0.250000\r\n");
    dlg.reject();
}

TEST_F(TransformDialogsTest, EachCommandRunsFromItsMenuItem)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();

    // Transform > Trace timeshift: trace 1, 0.2 ms later, in place.
    QAction* shift = commands.Action(ID_TRANSFORM_TIMESHIFT);
    ASSERT_NE(shift, nullptr);
    ASSERT_TRUE(shift->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CTraceTimeshift*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->m_pWriteNewFile->isEnabled());   // the runner allows the choice
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pTime->SetFloatValue(0.2f, true);
        dlg->accept();
    });
    shift->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        EXPECT_EQ(v[0][1], 0.0f);
        EXPECT_EQ(v[0][5], 3.0f);
        EXPECT_EQ(v[1][5], 105.0f);
        EXPECT_EQ(out->GetTraceInfo(0), "L1Trace timeshift; ");
    }
    // The rewritten file is open again in a window.
    CDocument* reopened = m_Shell.DocManager().FindDocumentSameFile(m_Path);
    ASSERT_NE(reopened, nullptr);

    // Transform > Trace arithmetic: trace 3 = x1 + x2, in place.
    commands.UpdateAll();
    QAction* arith = commands.Action(ID_TRANSFORM_TRACE_ARITHMETIC);
    ASSERT_TRUE(arith->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CArbitraryArith*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pWriteNewFile->setChecked(false);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pExpression->setText(QStringLiteral("x1 + x2"));
        dlg->m_pTarget->setText(QStringLiteral("3"));
        dlg->accept();
    });
    arith->trigger();
    QApplication::processEvents();
    {
        auto out = OpenNativeDataFile(m_Path);
        const auto v = ReadAllSamples(*out);
        EXPECT_EQ(v[2][5], 3.0f + 105.0f);
        EXPECT_EQ(out->GetTraceInfo(2), "L3 x1 + x2Trace arithmetic; ");
    }
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();

    // Analyse (external data) > Equation calculator: a modeless window in the frame's slot.
    commands.UpdateAll();
    QAction* calc = commands.Action(ID_EXT_EQUATION_CALCULATOR);
    ASSERT_TRUE(calc->isEnabled());
    calc->trigger();
    QApplication::processEvents();
    auto* window = qobject_cast<CEqnTest*>(commands.Host().OwnedWindow(kEqnTest));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->m_pResult->text(), QStringLiteral("4.000"));
    calc->trigger();   // a second one opens beside it
    QApplication::processEvents();
    EXPECT_NE(commands.Host().OwnedWindow(kEqnTest), window);
    window->close();
    QApplication::processEvents();
}
