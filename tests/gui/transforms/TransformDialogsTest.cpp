// The transform dialogs and the preview on a native file open in a trace view: trace arithmetic's
// OK and test calculator, the timeshift's two edits, the preview's sweeps, layouts and navigation,
// and the equation calculator.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/Annotation.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "graphs/ChartWnd.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "transforms/ArbitraryArith.h"
#include "transforms/ChangeTimebase.h"
#include "transforms/ConcatGaps.h"
#include "transforms/EqnTest.h"
#include "transforms/EventOnlyActive.h"
#include "transforms/FileAppend.h"
#include "transforms/Interpolate.h"
#include "transforms/NewFileUser.h"
#include "transforms/Reduce.h"
#include "transforms/Shorten.h"
#include "transforms/SubtractTrace.h"
#include "transforms/TestCalculator.h"
#include "transforms/TraceAlign.h"
#include "transforms/TraceDelete.h"
#include "transforms/TraceTimeshift.h"
#include "transforms/TransformPreview.h"
#include "transforms/TransformTraceWindowDlg.h"
#include "transforms/TransformTraceWindowSettings.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

#include "support/TransformShellFixture.h"

using TransformDialogsTest = TransformShellTest;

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

// "Test calc" opens the calculator on the dialog's expression; OK brings the tried expression back,
// Cancel leaves the dialog's expression alone.
TEST_F(TransformDialogsTest, TestCalcButtonHandsTheTriedExpressionBackOnlyOnOk)
{
    CNewFileUser dlg;
    dlg.m_Settings.m_Equation = "sin(xt)";
    dlg.show();
    QApplication::processEvents();
    for (bool ok : {false, true}) {
        std::string seen;
        int enabled = -1;
        auto* timer = new QTimer(&dlg);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* calc = qobject_cast<CTestCalculator*>(QApplication::activeModalWidget());
            if (!calc) return;
            timer->stop();
            seen = calc->m_pExpression->text().toStdString();
            enabled = 0;
            for (CEditEnter* e : calc->m_pX) enabled += e->isEnabled() ? 1 : 0;
            calc->m_pExpression->setText(QStringLiteral("2*xt"));
            if (ok)
                calc->accept();
            else
                calc->reject();
        });
        timer->start();
        dlg.m_pTestCalc->click();
        EXPECT_EQ(seen, "sin(xt)") << ok;
        EXPECT_EQ(enabled, 0) << "a new file has no traces to stand for x1..x16";
        EXPECT_EQ(dlg.m_Settings.m_Equation, ok ? "2*xt" : "sin(xt)") << ok;
        EXPECT_EQ(dlg.m_pEquation->text().toStdString(), dlg.m_Settings.m_Equation) << ok;
    }
    dlg.reject();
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
    commands.UpdateAll();
    EXPECT_FALSE(calc->isEnabled());   // greyed while its window is open
    window->close();
    QApplication::processEvents();
    commands.UpdateAll();
    EXPECT_TRUE(calc->isEnabled());
}

// A batch with "Write new file" runs unattended: an output of an earlier run is replaced without a
// question, as the batch notice says.
TEST_F(TransformDialogsTest, BatchReplacesAnExistingNewFileWithoutAsking)
{
    const std::string old = (std::filesystem::path(m_Dir.path().toStdString()) / "rec_tr.skmr-dat").string();
    std::ofstream(old) << "an earlier run";
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* shift = commands.Action(ID_TRANSFORM_TIMESHIFT);
    ASSERT_TRUE(shift && shift->isEnabled());
    m_Forward->fileChoices.push_back({m_Path});   // the files of the batch
    m_Forward->answers.push_back(IDNO);           // a question, if one came, would keep the old file
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CTraceTimeshift*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pBatchCheck->setChecked(true);
        dlg->m_pWriteNewFile->setChecked(true);
        dlg->m_pReplace->setChecked(true);
        dlg->m_pTraceList->setText(QStringLiteral("1"));
        dlg->m_pTime->SetFloatValue(0.2f, true);
        dlg->accept();
    });
    shift->trigger();
    QApplication::processEvents();
    DropViewNotices();
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    auto out = OpenNativeDataFile(old);
    ASSERT_TRUE(out) << "the earlier output was kept";
    EXPECT_EQ(ReadAllSamples(*out)[0][5], 3.0f);
    m_Forward->answers.clear();
}

TEST_F(TransformDialogsTest, RateAndTraceCommandsRunFromTheirMenuItems)
{
    CCommandTable& commands = m_Shell.Commands();
    // Runs the command id with the dialog filled by fill (in place, no new file); the file reread.
    auto run = [&](int id, const std::function<void(QWidget*)>& fill) {
        commands.UpdateAll();
        QAction* action = commands.Action(id);
        EXPECT_NE(action, nullptr);
        EXPECT_TRUE(action && action->isEnabled()) << id;
        if (!action) return std::unique_ptr<CFloatDoc>();
        OnNextModal([fill](QWidget* w) {
            auto* dlg = qobject_cast<CTransformDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->m_pWriteNewFile->setChecked(false);
            fill(w);
            dlg->accept();
        });
        action->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(m_Forward->messages.empty()) << id << ": " << Messages();
        return OpenNativeDataFile(m_Path);
    };

    // Transform > Reduce frequency: by 10, averaging. Trace t sample i = 100 t + i % 100.
    auto out = run(ID_TRANSFORM_REDUCE_FREQUENCY, [](QWidget* w) {
        auto* d = qobject_cast<CReduce*>(w);
        d->m_pFactor->setText(QStringLiteral("10"));
        d->m_pModes[0]->setChecked(true);
    });
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 1.0);
    ASSERT_EQ(out->GetNumSamples(0), 200);
    auto v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[0][3], 34.5f);
    EXPECT_FLOAT_EQ(v[2][12], 200.0f + 24.5f);

    // Transform > Change data timebase: leaving the interval box shows the frequency.
    out = run(ID_TRANSFORM_CHANGE_TIMEBASE, [](QWidget* w) {
        auto* d = qobject_cast<CChangeTimebase*>(w);
        d->m_pInterval->setText(QStringLiteral("0.05"));
        d->OnKillFocusInterval();
        EXPECT_EQ(d->m_pFrequency->text().toDouble(), 20.0);
        d->m_pFrequency->setText(QStringLiteral("4"));
        d->OnKillFocusFrequency();
        EXPECT_EQ(d->m_pInterval->text().toDouble(), 0.25);
    });
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.25);
    EXPECT_EQ(ReadAllSamples(*out), v);

    // Transform > Subtract trace: trace 1 from trace 2.
    out = run(ID_TRANSFORM_SUBTRACT_TRACE, [](QWidget* w) {
        auto* d = qobject_cast<CSubtractTrace*>(w);
        EXPECT_EQ(d->m_pCount->text(), QStringLiteral("3"));
        EXPECT_EQ(d->m_pList->text(), QStringLiteral("1-3"));
        d->m_pList->setText(QStringLiteral("2"));
    });
    ASSERT_TRUE(out);
    v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[1][7], 100.0f);
    EXPECT_FLOAT_EQ(v[2][7], 274.5f);

    // Transform > Delete trace: trace 3 (trace 1, the one the view shows, stays).
    out = run(ID_TRANSFORM_DELETE_TRACE, [](QWidget* w) {
        qobject_cast<CTraceDelete*>(w)->m_pList->setText(QStringLiteral("3"));
    });
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 2);
    v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[1][7], 100.0f);

    // Transform > Increase frequency: linear, by 2.
    out = run(ID_TRANSFORM_INCREASE_FREQUENCY, [](QWidget* w) {
        auto* d = qobject_cast<CInterpolate*>(w);
        d->m_pMultiplier->setText(QStringLiteral("2"));
        d->m_pLinear->setChecked(true);
    });
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.125);
    v = ReadAllSamples(*out);
    ASSERT_EQ(v[0].size(), 400u);
    EXPECT_FLOAT_EQ(v[0][0], 4.5f);
    EXPECT_FLOAT_EQ(v[0][1], 9.5f);   // half way to the next sample, 14.5
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

// Transform > Change data timebase keeps the samples where they are, so a marker or a text
// annotation stays on the sample it marked: its time follows the new interval as the events' do.
TEST_F(TransformDialogsTest, ChangeTimebaseKeepsMarkersAndAnnotationsOnTheirSamples)
{
    CMemDoc marked(1, 2000, 0.1, [](int, int i) { return float(i); });
    marked.AddMarker(new CMarker(50.0, "stim"));   // sample 500
    auto* note = new CAnnotation;
    note->m_Time = 120.0;   // sample 1,200
    note->m_Label = "peak";
    marked.AddTraceAnnotation(0, note);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "marked.skmr-dat").string();
    WriteNativeCopy(marked, path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();

    const auto halveInterval = [](QWidget* w) {
        auto* d = qobject_cast<CChangeTimebase*>(w);
        d->m_pInterval->setText(QStringLiteral("0.05"));
        d->OnKillFocusInterval();
    };
    auto out = Run(ID_TRANSFORM_CHANGE_TIMEBASE, halveInterval, true, path);
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    EXPECT_DOUBLE_EQ(out->GetSampleInterval(), 0.05);
    ASSERT_EQ(out->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(out->GetMarker(0)->m_Time, 25.0);
    EXPECT_EQ(out->GetMarker(0)->m_Label, "stim");
    ASSERT_EQ(out->GetNumTraceAnnotations(0), 1);
    EXPECT_DOUBLE_EQ(out->GetTraceAnnotation(0, 0)->m_Time, 60.0);
}

TEST_F(TransformDialogsTest, ConcatenateAndAppendRunFromTheFileMenu)
{
    // A second file with a gap: 3 traces, 1,000 valid, 500 gap, 500 valid samples.
    CMemDoc gapped(3, 2000, 0.1, [](int t, int i) { return float(1000 * t + i); }, {1000, 500, 500});
    for (int t = 0; t < 3; ++t) gapped.SetTraceFlag(t, 1);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "gapped.skmr-dat").string();
    WriteNativeCopy(gapped, path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    CCommandTable& commands = m_Shell.Commands();

    // File > Concatenate gaps, in place.
    commands.UpdateAll();
    QAction* concat = commands.Action(ID_FILE_CONCAT_GAPS);
    ASSERT_NE(concat, nullptr);
    ASSERT_TRUE(concat->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CConcatGaps*>(w);
        ASSERT_NE(d, nullptr);
        d->m_pWriteNewFile->setChecked(false);
        d->accept();
    });
    concat->trigger();
    QApplication::processEvents();
    auto out = OpenNativeDataFile(path);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumSamples(0), 1500);
    EXPECT_EQ(ReadAllSamples(*out)[1][1000], 2500.0f);
    EXPECT_EQ(out->GetNumEvents(0), 2);

    // File > Append: the first file (same rate and traces) after the joined one, with file starts.
    commands.UpdateAll();
    QAction* append = commands.Action(ID_FILE_APPEND);
    ASSERT_TRUE(append->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CFileAppend*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Append File(s)"));
        ASSERT_EQ(d->m_pAvailable->count(), 1);
        EXPECT_EQ(d->m_pAvailable->item(0)->text(), QStringLiteral("rec.skmr-dat"));
        d->OnSelChangeAvailable(0);
        EXPECT_EQ(d->m_pSelectedText->toPlainText(), QStringLiteral("rec.skmr-dat\n"));
        d->m_pSetMarkers->setChecked(true);
        d->m_pWriteNewFile->setChecked(false);
        static_cast<QDialog*>(d)->accept();   // the dialog's own OK
    });
    append->trigger();
    QApplication::processEvents();
    out = OpenNativeDataFile(path);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumSamples(0), 3500);
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[2][1499], 2000.0f + 1999.0f);
    EXPECT_EQ(v[2][1505], 205.0f);
    ASSERT_EQ(out->GetNumEvents(0), 2);
    EXPECT_EQ(out->GetEventStart(0, 1), 1500);
    EXPECT_EQ(out->GetEventChan(0)->GetName(), "File start times");
    EXPECT_EQ(out->GetNumEvents(1), 2);   // the block starts moved to channel 2
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

TEST_F(TransformDialogsTest, EventDataActiveAndExtractRunFromTheirMenuItems)
{
    CCommandTable& commands = m_Shell.Commands();
    m_Doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(100, 300, 0.0f, 0, 0));

    // Transform > Make data in events active/inactive: only the event's data stay valid in trace 2.
    commands.UpdateAll();
    QAction* active = commands.Action(ID_TRANSFORM_EVENT_DATA_ACTIVE);
    ASSERT_TRUE(active && active->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CEventOnlyActive*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->m_pTraceList->isEnabled());   // "All" is on
        d->m_pAll->setChecked(false);
        EXPECT_TRUE(d->m_pTraceList->isEnabled());
        d->m_pTraceList->setText(QStringLiteral("2"));
        d->m_pWriteNewFile->setChecked(false);
        static_cast<QDialog*>(d)->accept();   // the dialog's own OK
    });
    active->trigger();
    QApplication::processEvents();
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{0, 100, 200, 1700}));
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{2000}));

    // File > Extract sub-file(s): 10 ms from 5 ms, in place.
    commands.UpdateAll();
    QAction* extract = commands.Action(ID_FILE_EXTRACT_SUBFILES);
    ASSERT_TRUE(extract && extract->isEnabled());
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CShorten*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->m_pTiming[3]->isEnabled());   // the file has events
        d->m_pTiming[0]->setChecked(true);
        d->OnTimingChanged(0);
        EXPECT_TRUE(d->m_pStart->isEnabled());
        d->m_pStart->setText(QStringLiteral("5"));
        d->m_pLength->setText(QStringLiteral("10"));
        d->m_pWriteNewFile->setChecked(false);
        static_cast<QDialog*>(d)->accept();   // the dialog's own OK
    });
    extract->trigger();
    QApplication::processEvents();
    out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumSamples(0), 100);
    EXPECT_EQ(ReadAllSamples(*out)[0][0], 50.0f);
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{0, 50, 50}));   // trace 2 valid from 10 ms only
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

TEST_F(TransformDialogsTest, AlignBaselinesRunsFromItsMenuItemOnTheViewsCursors)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* align = commands.Action(ID_TRANSFORM_ALIGN_BASELINES);
    ASSERT_TRUE(align && align->isEnabled());
    // Without a vertical cursor: the command's message and no dialog.
    align->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Messages(), "You need at least 1 vertical datum line to define the voltage on which to align. Aborting. | ");
    m_Forward->messages.clear();

    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    view->AddVertCursorAtTime(2.0);
    view->AddVertCursorAtTime(4.0);
    ASSERT_EQ(view->GetNumVertCursors(), 2);
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CTraceAlign*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_pStartCursor->text(), QStringLiteral("1"));
        EXPECT_EQ(d->m_pEndCursor->text(), QStringLiteral("2"));
        // "Shift scales" disables what only the transform uses; "Shift data" brings it back.
        d->m_pShiftScales->click();
        EXPECT_FALSE(d->m_pEndCursor->isEnabled());
        EXPECT_FALSE(d->m_pDescription->isEnabled());
        d->m_pShiftData->click();
        EXPECT_TRUE(d->m_pEndCursor->isEnabled());
        d->m_pTraceList->setText(QStringLiteral("1-2"));
        d->m_pWriteNewFile->setChecked(false);
        d->accept();
    });
    align->trigger();
    QApplication::processEvents();
    auto out = OpenNativeDataFile(m_Path);
    ASSERT_TRUE(out);
    const auto v = ReadAllSamples(*out);
    EXPECT_FLOAT_EQ(v[1][25], 25.0f);    // trace 2 brought down to trace 1 (means 130 and 30)
    EXPECT_FLOAT_EQ(v[2][25], 225.0f);   // not listed
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
}

// "Shift scales" moves trace 2's axis so that it shows its value at the cursor where trace 1's axis
// shows trace 1's; the axis boxes show the new limits, so that reading them back (as Tab in a box
// does) keeps the shift.
TEST_F(TransformDialogsTest, AlignBaselinesShiftScalesShowsTheNewLimitsInTheAxisBoxes)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* align = commands.Action(ID_TRANSFORM_ALIGN_BASELINES);
    ASSERT_TRUE(align && align->isEnabled());
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    view->AddVertCursorAtTime(2.0);
    CVertAxis* master = view->GetAxis(0);
    CVertAxis* axis = view->GetAxis(1);
    ASSERT_TRUE(master && axis);
    const double span = axis->m_Max - axis->m_Min;
    OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<CTraceAlign*>(w);
        ASSERT_NE(d, nullptr);
        d->m_pShiftScales->click();
        // Each control the method leaves out is greyed with its label.
        for (const QLabel* label : d->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("File comment") || label->text() == QStringLiteral("End cursor ID")) {
                EXPECT_FALSE(label->isEnabled()) << label->text().toStdString();
            }
        }
        EXPECT_FALSE(d->m_pDescription->isEnabled());
        d->m_pTraceList->setText(QStringLiteral("2"));
        d->accept();
    });
    align->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    // Trace 2's value at the cursor sits as high in its axis as trace 1's in its own.
    CDataDoc* doc = view->GetDocument();
    const int p = doc->TimeToSample(2.0);
    const double f = (doc->GetSampleValue(0, p) - master->m_Min) / (master->m_Max - master->m_Min);
    const double min = doc->GetSampleValue(1, p) - f * span;
    EXPECT_NEAR(axis->m_Min, min, 1e-9 * span);
    EXPECT_NEAR(axis->m_Max, min + span, 1e-9 * span);
    // The boxes read back give the same limits.
    ASSERT_TRUE(axis->UpdateData(true));
    EXPECT_NEAR(axis->m_Min, min, 1e-3 * span);
    EXPECT_NEAR(axis->m_Max, min + span, 1e-3 * span);
}
