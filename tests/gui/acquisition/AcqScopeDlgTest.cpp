// The recording scope dialog and its scope window: start and duration in whole samples, the
// pre-trigger and duration buttons, the level edit and the draggable level line, and triggered
// sweeps drawn from the blocks the view hands on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <cstring>
#include <numbers>

#include "acquisition/AcqScopeDlg.h"
#include "acquisition/AcqView.h"
#include "core/acquisition/AcqTestUtil.h"
#include "kit/DoubleEdit.h"
#include "scopes/AcqScope.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"
#include "view/TimeWindow.h"
#include "view/VertAxis.h"

// Blocks of f32 values, one channel.
class CFloatAcqView : public CAcqView {
public:
    using CAcqView::CAcqView;
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override
    {
        float v = 0.0f;
        std::memcpy(&v, block + (std::size_t(frame) + std::size_t(ch)) * 4, 4);
        return v;
    }
};

class AcqScopeDlgTest : public ::testing::Test {
protected:
    AcqScopeDlgTest()
    {
        g_eAcqState = eAcqIdle;
        SetUpBoard(m_Doc, 1, 0.1, 10.0, -10.0, 16, 0);
        m_View = std::make_unique<CFloatAcqView>(m_Doc);
        m_View->resize(800, 400);
        m_View->OnInitialUpdate();
        m_View->show();
        m_View->ShowScopeDlg(true);
        m_Dlg = m_View->GetScopeDlg();
        QApplication::processEvents();
    }
    ~AcqScopeDlgTest() override { m_View->ShowScopeDlg(false); }

    CScriptedHost m_Host;
    TempDir m_Dir;
    CTmpDirScope m_Tmp{m_Dir};
    CAcqDoc m_Doc;
    std::unique_ptr<CFloatAcqView> m_View;
    CAcqScopeDlg* m_Dlg = nullptr;
};

// At 0.1 ms a sample: 4 ms from -2 ms are 41 samples with 20 before the trigger. "<" gives -1.6 ms,
// ">" -2.0 again; "><" 8 ms from -4 ms; "<" is refused once a step would reach the trigger, ">" once
// the whole sweep would lie before it. A start typed as -2.04 ms snaps to -2.0 ms.
TEST_F(AcqScopeDlgTest, StartAndDurationMoveInWholeSamples)
{
    ASSERT_NE(m_Dlg, nullptr);
    CAcqScope* scope = m_Dlg->GetScope();
    EXPECT_EQ(m_Dlg->windowTitle(), QStringLiteral("Scope (Real-Time)"));
    EXPECT_EQ(scope->GetPreTrigger(), 20);
    EXPECT_EQ(scope->GetSweepLength(), 41);
    QPushButton* less = m_Dlg->Button(CAcqScopeDlg::IDC_LESS_PRE);
    QPushButton* more = m_Dlg->Button(CAcqScopeDlg::IDC_MORE_PRE);
    less->click();
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -1.6f);
    more->click();
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -2.0f);
    for (int i = 0; i < 5 && less->isEnabled(); ++i) less->click();
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -0.4f);
    EXPECT_FALSE(less->isEnabled());
    for (int i = 0; i < 20 && more->isEnabled(); ++i) more->click();
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -3.6f);
    EXPECT_FALSE(more->isEnabled());
    for (int i = 0; i < 4; ++i) less->click();
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -2.0f);
    m_Dlg->Button(CAcqScopeDlg::IDC_LONGER)->click();
    EXPECT_FLOAT_EQ(scope->GetSweepDuration(), 8.0f);
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -4.0f);
    m_Dlg->Button(CAcqScopeDlg::IDC_SHORTER)->click();
    EXPECT_FLOAT_EQ(scope->GetSweepDuration(), 4.0f);
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -2.0f);

    scope->SetEditsReadOnly(false);
    scope->GetStartEdit()->setText(QStringLiteral("-2.04"));
    emit scope->GetStartEdit()->EditLostFocus(CScopeBase::IDC_START);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(scope->GetSweepStart(), -2.0f);
}

// The level edit moves line 0; a drop of the dragged line writes its level into the edit.
TEST_F(AcqScopeDlgTest, LevelEditAndLevelLineFollowEachOther)
{
    CAcqScope* scope = m_Dlg->GetScope();
    CVertAxis* axis = m_View->GetAxis(m_View->GetTraceAxis(0));
    EXPECT_FLOAT_EQ(m_Dlg->m_fThreshold, float(0.1 * axis->m_Max));
    m_Dlg->LevelEdit()->setText(QStringLiteral("250"));
    emit m_Dlg->LevelEdit()->editingFinished();
    EXPECT_FLOAT_EQ(scope->GetHorzLinePos(0), 250.0f);

    const int row = scope->GetHorzLineRow(0);
    const int x = (scope->GetDrawArea().left + scope->GetDrawArea().right) / 2;
    const int target = (scope->GetDrawArea().top + scope->GetDrawArea().bottom) / 2;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, row), scope->mapToGlobal(QPointF(x, row)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scope, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, target), scope->mapToGlobal(QPointF(x, target)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(scope, &release);
    const float level = scope->YToValue(target, 0);
    EXPECT_FLOAT_EQ(scope->GetHorzLinePos(0), level);
    EXPECT_FLOAT_EQ(m_Dlg->m_fThreshold, level);
    EXPECT_NEAR(m_Dlg->LevelEdit()->text().toFloat(), level, 1e-5 * std::fabs(level));   // 6 digits shown
}

// Blocks handed on with the threshold trigger at level 0: a sine crossing upwards every 50 frames
// gives a sweep drawn across the scope; auto gives two sweeps of a 100-frame block.
TEST_F(AcqScopeDlgTest, BlocksBecomeSweeps)
{
    CAcqScope* scope = m_Dlg->GetScope();
    std::vector<float> block(100);
    for (int i = 0; i < 100; ++i)
        block[std::size_t(i)] = float(500.0 * std::sin(2.0 * std::numbers::pi * (i + 0.3) / 50.0));
    const auto value = [&](int, int i) { return block[std::size_t(i)]; };
    EXPECT_EQ(scope->ProcessBuf(100, value, false), 2);
    EXPECT_EQ(scope->ProcessBuf(100, value, 0, 0.0f, 0, false), 1);   // frames 29..69 (49|50 at 20|21)

    m_Dlg->SourceRadio(1)->setChecked(true);
    m_Dlg->LevelEdit()->setText(QStringLiteral("0"));
    m_Dlg->Button(CAcqScopeDlg::IDC_CLEAR)->click();
    m_Dlg->AddBlock(reinterpret_cast<const std::uint8_t*>(block.data()), 100);
    m_Dlg->AddBlock(reinterpret_cast<const std::uint8_t*>(block.data()), 100);
    const QImage& sweeps = scope->GetSweepImage();
    int black = 0;
    for (int y = 0; y < sweeps.height(); ++y) black += sweeps.pixel(sweeps.width() / 2, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 0);   // a sweep crosses the middle of the draw area
}

// Tab inside the scope window of the dialog goes start -> duration -> the axis's maximum -> its
// minimum -> start, and Shift+Tab the other way round; it never leaves the scope window.
TEST_F(AcqScopeDlgTest, TabCyclesThroughTheScopeEditsAndAxes)
{
    CAcqScope* scope = m_Dlg->GetScope();
    ASSERT_EQ(scope->GetAxisCount(), 1);
    ASSERT_TRUE(ShowActive(m_Dlg));
    CVertAxis* axis = scope->GetAxis(0);
    QWidget* start = scope->GetStartEdit();
    QWidget* duration = scope->GetDurationEdit();
    struct Case {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    };
    const Case cases[] = {
        {start, Qt::Key_Tab, duration},
        {duration, Qt::Key_Tab, axis->MaxEdit()},
        {axis->MaxEdit(), Qt::Key_Tab, axis->MinEdit()},
        {axis->MinEdit(), Qt::Key_Tab, start},
        {start, Qt::Key_Backtab, axis->MinEdit()},
        {axis->MinEdit(), Qt::Key_Backtab, axis->MaxEdit()},
        {axis->MaxEdit(), Qt::Key_Backtab, duration},
        {duration, Qt::Key_Backtab, start},
    };
    for (const Case& c : cases) {
        c.from->setFocus();
        QApplication::processEvents();
        QTest::keyClick(c.from, c.key);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
}

// A range typed into the scope's axis goes to the view's axis, and the scope keeps it when the
// view's change comes back; a change in the view reaches the scope's axis.
TEST_F(AcqScopeDlgTest, AxisRangesFollowEachOtherBothWays)
{
    CAcqScope* scope = m_Dlg->GetScope();
    CVertAxis* mine = scope->GetAxis(0);
    CVertAxis* theirs = m_View->GetAxis(m_View->GetTraceAxis(0));
    ASSERT_TRUE(mine && theirs);
    mine->m_Max = 500.0;
    mine->m_Min = -250.0;
    emit mine->VertAxisScaled(mine, nullptr);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_DOUBLE_EQ(theirs->m_Max, 500.0);
    EXPECT_DOUBLE_EQ(theirs->m_Min, -250.0);
    EXPECT_DOUBLE_EQ(mine->m_Max, 500.0);
    EXPECT_DOUBLE_EQ(mine->m_Min, -250.0);
    // 750 units over the axis's rows less the two 10-pixel margins.
    const int rows = mine->geometry().height() - 20;
    EXPECT_EQ(scope->ValueToY(500.0f, 0), mine->geometry().top() + 10);
    EXPECT_EQ(scope->ValueToY(-250.0f, 0), mine->geometry().top() + 10 + rows);

    theirs->m_Max = 2000.0;
    theirs->m_Min = -2000.0;
    m_View->ChangedVertDisp();
    EXPECT_DOUBLE_EQ(mine->m_Max, 2000.0);
    EXPECT_DOUBLE_EQ(mine->m_Min, -2000.0);
}

// The label under the plot's left end is whole: it starts inside the scope, its text fits the
// rectangle it is drawn in, and the start edit does not cover it.
TEST_F(AcqScopeDlgTest, StartLabelShowsWhole)
{
    CAcqScope* scope = m_Dlg->GetScope();
    const QRect label = scope->StartLabelRect();
    EXPECT_GE(label.left(), 0) << "the label starts " << -label.left() << " px left of the scope";
    EXPECT_LE(label.right(), scope->width());
    EXPECT_GE(label.width(), QFontMetrics(scope->LabelFont()).horizontalAdvance(QStringLiteral("Start (re trig)")));
    // It ends left of the start edit beside it, which would otherwise hide its last letters.
    EXPECT_LT(label.right(), scope->GetStartEdit()->geometry().left());
}

// "><" doubles the duration only while the sweep still fits the recording it shows (the screen in
// single-sweep mode, else the time limit): at 0.1 ms with 60 s it stops at 32,768 ms (327,681
// samples, start -16,384 ms), disabled; before, it went on doubling until the sample count wrapped
// to a negative duration. "<>" brings it back down and enables it again.
TEST_F(AcqScopeDlgTest, LongerStopsAtTheRecordingsLength)
{
    CAcqScope* scope = m_Dlg->GetScope();
    QPushButton* longer = m_Dlg->Button(CAcqScopeDlg::IDC_LONGER);
    QPushButton* shorter = m_Dlg->Button(CAcqScopeDlg::IDC_SHORTER);
    struct Case {
        int sweepMode;
        double recordSecs;
        double screenMs;
        int presses;
        float duration;
    };
    const Case cases[] = {
        {2, 60.0, 100.0, 13, 32768.0f},   // scroll: the time limit
        {1, 0.05, 100.0, 3, 32.0f},       // refresh: the time limit
        {0, 60.0, 100.0, 4, 64.0f},       // single sweep: the 100 ms on the screen
    };
    for (const Case& c : cases) {
        m_Doc.m_nSweepMode = c.sweepMode;
        m_Doc.m_dRecordSecs = c.recordSecs;
        ASSERT_TRUE(m_View->SetTimeWindow(CTimeWindow{0.0, c.screenMs}));
        while (scope->GetSweepDuration() > 4.0f) shorter->click();
        ASSERT_FLOAT_EQ(scope->GetSweepDuration(), 4.0f);
        int presses = 0;
        for (; presses < 16 && longer->isEnabled(); ++presses) longer->click();
        EXPECT_EQ(presses, c.presses) << c.sweepMode;
        EXPECT_FLOAT_EQ(scope->GetSweepDuration(), c.duration) << c.sweepMode;
        EXPECT_FLOAT_EQ(scope->GetSweepStart(), -c.duration / 2.0f) << c.sweepMode;
        EXPECT_EQ(scope->GetSweepLength(), int(std::lround(c.duration * 10.0f)) + 1) << c.sweepMode;
        EXPECT_FALSE(longer->isEnabled()) << c.sweepMode;
        shorter->click();
        EXPECT_TRUE(longer->isEnabled()) << c.sweepMode;
    }
}

// "<>" down to one sample interval and "><" back keep the trigger inside the sweep, so that the
// threshold trigger still fires: the start never reaches -duration (before, a start of -0.1 ms at
// 0.1 ms stayed at -duration on every doubling, the trigger never fired and "<" could not move it).
TEST_F(AcqScopeDlgTest, DurationButtonsKeepTheTriggerInsideTheSweep)
{
    CAcqScope* scope = m_Dlg->GetScope();
    std::vector<float> block(100);
    for (int i = 0; i < 100; ++i)
        block[std::size_t(i)] = float(500.0 * std::sin(2.0 * std::numbers::pi * (i + 0.3) / 50.0));
    const auto value = [&](int, int i) { return block[std::size_t(i)]; };
    for (int i = 0; i < 6; ++i) m_Dlg->Button(CAcqScopeDlg::IDC_SHORTER)->click();
    ASSERT_EQ(scope->GetSweepLength(), 2);
    for (int presses = 0; presses < 3; ++presses) {
        EXPECT_GT(scope->GetSweepStart(), -scope->GetSweepDuration()) << scope->GetSweepDuration();
        EXPECT_LE(scope->GetPreTrigger(), scope->GetSweepLength() - 2);
        EXPECT_EQ(scope->ProcessBuf(100, value, 0, 0.0f, 0, false), 1) << scope->GetSweepDuration();
        m_Dlg->Button(CAcqScopeDlg::IDC_LONGER)->click();
    }
}
