// The scope view's averages, text copy, "Save avg", "Save Hi-Def" and colour layers through the
// menu on the motor-unit recording (its three 25 kHz traces, 25 sweeps of 12 ms around the first
// unit's spikes), and View > Cycle trace view on an eight-trace recording.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <memory>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/PaintArea.h"
#include "kit/EditEnter.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/SpinButton.h"
#include "scopes/CycleView.h"
#include "scopes/DrawStack.h"
#include "scopes/ScopeGeometry.h"
#include "scopes/ScopeViewColourLayers.h"
#include "scopes/TraceViewSuper.h"
#include "support/ExternalTools.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "view/Skelmora.h"
#include "view/export/GraphicsFileFormat.h"

namespace {

class ScopeViewOutputTest : public ShellTest {
protected:
    ScopeViewOutputTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_pQuestions = std::make_unique<CScriptedReaderQuestions>();
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    // The motor-unit recording with only its 25 kHz traces (DIA SMU, MU2, MU1).
    CDataDoc* OpenMotorUnits()
    {
        CSONTraceTBInconsistencySettings keepFast;
        keepFast.m_NumTraces = 6;
        keepFast.m_Keep = {1, 1, 0, 0, 0, 1};
        m_pQuestions->rateAnswers.push_back(keepFast);
        CDocument* d = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/smr/motor_units.smr");
        QApplication::processEvents();
        return d ? d->AsDataDoc() : nullptr;
    }
    CSkelmora* ViewOf(CDataDoc* doc)
    {
        return CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(doc).front()->GetView());
    }
    QWidget* Launch(const char* item, EOwnedWnd slot)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("View"), QString::fromLatin1(item)});
        if (!a || !a->isEnabled()) return nullptr;
        a->trigger();
        QApplication::processEvents();
        return m_Shell.Commands().Host().OwnedWindow(slot);
    }
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
};

TEST_F(ScopeViewOutputTest, AveragesTextSaveAvgAndHiDefOfMotorUnitSweeps)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetNumTraces(), 3);
    ASSERT_EQ(doc->GetNumEvents(0), 50);
    doc->GetEventChan(0)->SetParentTrace(0);
    auto* scope = qobject_cast<CDrawStack*>(Launch("Event-triggered scope view", kDrawStack));
    ASSERT_NE(scope, nullptr);
    auto* dur = scope->findChild<CEditEnter*>(QStringLiteral("sweepDur"));
    dur->setText(QStringLiteral("12"));
    emit dur->KillFocus(0);
    ASSERT_EQ(scope->NumSweeps(), 25);
    ASSERT_EQ(scope->SamplesPerSweep(), 301);
    QTest::mouseClick(scope->findChild<QCheckBox*>(QStringLiteral("average")), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(scope->findChild<QCheckBox*>(QStringLiteral("showSD")), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(scope->m_bAverage && scope->m_bShowSD);
    scope->PlotArea()->grab();   // a paint with the averages

    // Mean and s.d. (n - 1) of the 25 sweeps against numpy 1.26 (mean, std(ddof=1)) on the same
    // samples of trace 0 (DIA SMU, uV) at samples 0, 150 and 300, and the means of traces 1 and 2 at 150.
    const CDrawStack::SScopeAverages& a = scope->Averages(false);
    ASSERT_EQ(a.groups.size(), 1u);
    ASSERT_EQ(a.counts[0], 25);
    const struct {
        int t, j;
        double mean, sd;
    } refs[] = {{0, 0, -41.210938, 130.527985},
                {0, 150, -384.133911, 85.270871},
                {0, 300, -44.543457, 210.553193},
                {1, 150, -0.632068, -1.0},
                {2, 150, -0.154742, -1.0}};
    for (const auto& r : refs) {
        EXPECT_NEAR(a.mean[std::size_t(r.t)][std::size_t(r.j)], r.mean, 1e-4 * (1.0 + std::fabs(r.mean)))
            << r.t << " " << r.j;
        if (r.sd > 0) {
            EXPECT_NEAR(a.sd[std::size_t(r.t)][std::size_t(r.j)], r.sd, 1e-4 * r.sd) << r.j;
        }
    }
    // Drawn again without a new gathering, the same averages are used (not worked out anew).
    const float* kept = a.mean[0].data();
    scope->PlotArea()->grab();
    EXPECT_EQ(scope->Averages(false).mean[0].data(), kept);

    // Copy text: the parent trace's average and s.d., "%f" each.
    auto* copy = scope->findChild<CGraphCopyButton*>(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    copy->Action(ID_GRAPH_COPY_TEXT)->trigger();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("average\ts.d.\n-41.210938\t130.527985\n-40.945435\t134.634705\n")))
        << text.left(80).toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 302);

    // Save Hi-Def as SVG: a file that rsvg-convert renders.
    const std::string svgPath = m_Dir.filePath(QStringLiteral("scope.svg")).toStdString();
    WhenShown<CGraphicsFileFormat>([](CGraphicsFileFormat* dlg) {
        dlg->FormatButton(1)->click();
        dlg->accept();
    });
    m_Host->fileChoices.push_back({svgPath});
    QTest::mouseClick(scope->SaveHiDefButton(), Qt::LeftButton);
    QFile svg(QString::fromStdString(svgPath));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray body = svg.readAll();
    EXPECT_TRUE(body.contains("<svg"));
    // The average and its two s.d. lines of each of the three traces.
    EXPECT_EQ(body.count("<polyline"), 9);
    if (skmtest::HaveTool("rsvg-convert")) {
        const std::string png = m_Dir.filePath(QStringLiteral("scope.png")).toStdString();
        const skmtest::ToolResult r =
            skmtest::RunTool("rsvg-convert -o " + skmtest::Quote(png) + " " + skmtest::Quote(svgPath));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
    }

    // Colour layers: the first 25 events alternately red (A) and blue (B), sweeps coloured from
    // the events. A chosen in the first and third lists and B in the second puts B on top; A in
    // the first and B in the second puts A on top. The top colour covers more of the plot.
    QTest::mouseClick(scope->findChild<QCheckBox*>(QStringLiteral("average")), Qt::LeftButton, {}, QPoint(5, 5));
    constexpr COLORREF kA = 0x0000FF, kB = 0xFF0000;
    for (int i = 0; i < 25; ++i) doc->GetEventChan(0)->SetEventColour(i, i % 2 ? kB : kA);
    QTest::mouseClick(scope->findChild<QRadioButton*>(QStringLiteral("colour2")), Qt::LeftButton, {}, QPoint(5, 5));
    scope->RetrieveData();
    ASSERT_EQ(scope->Sweeps().EventColours(), (std::vector<COLORREF>{kA, kB}));
    ASSERT_TRUE(scope->LayeringButton()->isEnabled());
    const auto choose = [&](std::vector<int> lists) {
        WhenShown<CScopeViewColourLayers>([lists](CScopeViewColourLayers* dlg) {
            dlg->LayeringRadio(2)->click();
            for (std::size_t i = 0; i < lists.size(); ++i) dlg->List(int(i))->setCurrentIndex(lists[i]);
            dlg->accept();
        });
        QTest::mouseClick(scope->LayeringButton(), Qt::LeftButton);
        const QImage img = scope->PlotArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int countA = 0, countB = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                countA += img.pixel(x, y) == qRgb(255, 0, 0);
                countB += img.pixel(x, y) == qRgb(0, 0, 255);
            }
        return std::make_pair(countA, countB);
    };
    const auto bOnTop = choose({0, 1, 0});
    EXPECT_EQ(scope->m_Layering, 2);
    EXPECT_EQ(scope->m_LayerColours, (std::vector<COLORREF>{kA, kB}));
    const auto aOnTop = choose({0, 1, -1});
    EXPECT_EQ(scope->m_LayerColours, (std::vector<COLORREF>{kB, kA}));
    EXPECT_GT(bOnTop.second, aOnTop.second);
    EXPECT_GT(aOnTop.first, bOnTop.first);
    // Save avg (colours from the trace, averaging): 25 x 3 x 301 written trace after trace as a new
    // file, displayed from 0 to 12 ms.
    QTest::mouseClick(scope->findChild<QRadioButton*>(QStringLiteral("colour0")), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(scope->findChild<QCheckBox*>(QStringLiteral("average")), Qt::LeftButton, {}, QPoint(5, 5));
    const std::string avgPath = m_Dir.filePath(QStringLiteral("avg.skmr-dat")).toStdString();
    m_Host->fileChoices.push_back({avgPath});
    ASSERT_TRUE(scope->SaveAvgButton()->isEnabled());
    QTest::mouseClick(scope->SaveAvgButton(), Qt::LeftButton);
    QApplication::processEvents();
    {
        std::unique_ptr<CFloatDoc> avg = OpenNativeDataFile(avgPath);
        ASSERT_NE(avg, nullptr);
        ASSERT_EQ(avg->GetNumTraces(), 3);
        ASSERT_EQ(avg->GetNumSamples(0), 301);
        EXPECT_DOUBLE_EQ(avg->GetSampleInterval(), 0.04);
        EXPECT_DOUBLE_EQ(avg->GetDisplayStartTime(), 0.0);
        EXPECT_DOUBLE_EQ(avg->GetDisplayEndTime(), 12.0);
        EXPECT_EQ(avg->GetNumEvents(0), 0);
        // numpy float32: the running single-precision sum over the sweeps divided by 25.
        float v[301];
        ReadPaddedSweep(*avg, 0, 0, 301, v);
        EXPECT_FLOAT_EQ(v[0], -41.210938f);
        EXPECT_FLOAT_EQ(v[150], -384.1339f);
        EXPECT_FLOAT_EQ(v[300], -44.543457f);
        ReadPaddedSweep(*avg, 2, 0, 301, v);
        EXPECT_NEAR(v[150], -0.15474243f, 1e-6);
    }

    scope->close();
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// View > Cycle trace view on eight sine traces: the list narrowed to 2-4 and 7, the selected trace
// kept or reset, the spin stepping within the list, the limit cursors, and "Synch" putting the
// listed traces on the main view's first axis.
TEST_F(ScopeViewOutputTest, CycleViewListsStepsLimitsAndSynchs)
{
    CDocument* d = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 8, "eight"));
    QApplication::processEvents();
    ASSERT_NE(d, nullptr);
    CDataDoc* doc = d->AsDataDoc();
    CSkelmora* view = ViewOf(doc);
    auto* cycle = qobject_cast<CCycleView*>(Launch("Cycle trace view", kCycleView));
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->windowTitle(), QStringLiteral("Cycle Trace View"));
    EXPECT_EQ(cycle->View(), view);
    EXPECT_EQ(cycle->CountEdit()->text(), QStringLiteral("8"));
    EXPECT_EQ(cycle->ListEdit()->text(), QStringLiteral("1-8"));
    EXPECT_EQ(cycle->Plot()->GetTraces().size(), 8u);
    EXPECT_EQ(Launch("Cycle trace view", kCycleView), cycle);   // the same window comes forward

    // Selected trace 3 (one-based), then the list "2-4 7": it stays selected at position 1.
    cycle->SelectedEdit()->setText(QStringLiteral("3"));
    emit cycle->SelectedEdit()->KillFocus(0);
    EXPECT_EQ(cycle->SelectedTrace(), 2);
    EXPECT_EQ(cycle->Plot()->GetHighlight(), 2);
    cycle->ListEdit()->setText(QStringLiteral("2-4 7"));
    emit cycle->ListEdit()->KillFocus(0);
    EXPECT_EQ(cycle->Traces(), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(cycle->ListEdit()->text(), QStringLiteral("2-4 7"));
    EXPECT_EQ(cycle->HighlightPosition(), 1);
    EXPECT_EQ(cycle->Plot()->GetTraces(), cycle->Traces());
    // A selected trace not in the list is refused and the old one comes back.
    CMessageCatcher messages;
    const QString notInList = QStringLiteral("The selected trace is not in the range of traces displayed. Resetting.");
    cycle->SelectedEdit()->setText(QStringLiteral("5"));
    emit cycle->SelectedEdit()->KillFocus(0);
    ASSERT_EQ(messages.texts, QStringList{notInList});
    EXPECT_EQ(cycle->SelectedEdit()->text(), QStringLiteral("3"));
    // The spin: up to the previous trace, and no further than the first.
    auto* spin = cycle->findChild<CSpinButton*>(QStringLiteral("selectedSpin"));
    emit spin->DeltaPos(1);
    EXPECT_EQ(cycle->SelectedTrace(), 1);
    emit spin->DeltaPos(1);
    EXPECT_EQ(cycle->SelectedTrace(), 1);
    emit spin->DeltaPos(-1);
    emit spin->DeltaPos(-1);
    EXPECT_EQ(cycle->SelectedTrace(), 3);
    EXPECT_EQ(cycle->SelectedEdit()->text(), QStringLiteral("4"));
    // A list without the selected trace resets it to the list's first.
    cycle->ListEdit()->setText(QStringLiteral("1-3"));
    emit cycle->ListEdit()->KillFocus(0);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.Last(), notInList);
    EXPECT_EQ(cycle->SelectedTrace(), 0);
    EXPECT_EQ(cycle->HighlightPosition(), 0);

    // The limit cursors: "Limit" only while they show; cursors beyond every value refuse.
    EXPECT_FALSE(cycle->LimitButton()->isEnabled());
    QTest::mouseClick(cycle->CursorsCheck(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(cycle->Plot()->CursorsShown());
    ASSERT_TRUE(cycle->LimitButton()->isEnabled());
    cycle->Plot()->SetCursorLevel(0, 1.9f);
    cycle->Plot()->SetCursorLevel(1, -1.9f);
    QTest::mouseClick(cycle->LimitButton(), Qt::LeftButton);
    EXPECT_EQ(messages.Last(), QStringLiteral("No traces passed the limits in the Cycle Trace View. Resetting."));
    EXPECT_EQ(cycle->Traces(), (std::vector<int>{0, 1, 2}));
    // Cursors the traces cross: the list is rebuilt from them and the plot is drawn again.
    cycle->SelectedEdit()->setText(QStringLiteral("2"));
    emit cycle->SelectedEdit()->KillFocus(0);
    cycle->Plot()->SetCursorLevel(0, 0.9f);
    cycle->Plot()->SetCursorLevel(1, -0.9f);
    QApplication::processEvents();
    CPaintCounter paints;
    cycle->Plot()->installEventFilter(&paints);
    QTest::mouseClick(cycle->LimitButton(), Qt::LeftButton);
    QApplication::processEvents();
    cycle->Plot()->removeEventFilter(&paints);
    EXPECT_EQ(cycle->Traces(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cycle->SelectedTrace(), 0);
    EXPECT_GE(paints.count, 1);

    // "Synch": the listed traces on the first axis, the only one shown.
    QTest::mouseClick(cycle->SynchButton(), Qt::LeftButton);
    EXPECT_EQ(view->GetNumVisibleAxes(), 1);
    EXPECT_TRUE(view->IsAxisVisible(0));
    for (int t = 0; t < 8; ++t) EXPECT_EQ(view->GetTraceAxis(t), t < 3 ? 0 : 1) << t;
    cycle->close();
}

}   // namespace
