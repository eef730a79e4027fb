// The recording window on the simulated board the chooser offers, while it records: the main
// toolbar's navigation buttons follow the recording as the Navigation menu does, without a menu
// opened in between; a time per division typed while the display scrolls is kept until the box is
// left, and taken (or refused aloud) then; paused, the time strip under the data area follows the
// growing recording.
#include "SimBoardChooserFixture.h"

#include <QToolBar>

#include "acquisition/AcqPropPageRecGen.h"
#include "commands/CommandIds.h"
#include "kit/DoubleEdit.h"

namespace {

// The command's button on the main toolbar (null when it has none).
QAction* ToolbarButton(CShell& shell, int id)
{
    for (QAction* a : shell.Commands().Actions(id))
        if (qobject_cast<QToolBar*>(a->parent())) return a;
    return nullptr;
}

}   // namespace

// Recorded, stopped, recorded again, paused and resumed: |< is greyed while the live display runs
// and offered in browse mode, each time at once; after Stop it takes the window back to 0.
TEST_F(SimBoardChooserTest, ToolbarNavigationFollowsTheRecordingWithoutAMenuOpened)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CDTGenAcqView* view = OpenBoard(1, 60.0);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    QAction* first = ToolbarButton(m_Shell, ID_NAV_START);
    ASSERT_NE(first, nullptr);
    const auto expect = [&](const char* when, bool enabled) {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        EXPECT_EQ(first->isEnabled(), enabled);
    };

    // Sweeps: the window moves on once the first sweep is full.
    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    expect("recording", false);
    ASSERT_TRUE(PumpFor([view] { return view->GetStartTime() > 0.0; }, 30.0));
    Click(view, CAcqGenDlgBar::IDC_STOP);
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    expect("stopped", true);
    first->trigger();
    EXPECT_EQ(view->GetStartTime(), 0.0);

    m_Shell.Commands().UpdateAll();   // as a menu opened now would
    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    expect("recording again", false);
    ASSERT_TRUE(PumpFor([view] { return view->GetBlocksShown() >= 2; }));
    Click(view, CAcqGenDlgBar::IDC_PAUSE);
    ASSERT_EQ(g_eAcqState, eAcqPaused);
    expect("paused", true);
    Click(view, CAcqGenDlgBar::IDC_PAUSE);
    ASSERT_EQ(g_eAcqState, eAcqRecording);
    expect("resumed", false);
    Click(view, CAcqGenDlgBar::IDC_STOP);
    expect("stopped again", true);
}

// Scrolling, the window's edits follow the recording; a time per division being typed is left as
// typed until the box is left: 1000 is then the live timebase, and "abc" is refused with its message,
// the only one (the start the display shows, before 0 at first, is not the user's to refuse).
TEST_F(SimBoardChooserTest, TimePerDivisionTypedWhileScrollingIsKeptUntilLeft)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CDTGenAcqView* view = OpenBoard(1, 60.0);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    view->GetRecGenPage()->m_pSweep[2]->click();   // Scroll
    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    ASSERT_EQ(view->GetSweepMode(), 2);
    CDoubleEdit* perDiv = view->GetTimePerDivEdit();
    ASSERT_NE(perDiv, nullptr);
    const double livePerDiv = view->GetTimePerDiv();
    ASSERT_NE(livePerDiv, 1000.0);

    // Types text; the display moves the window on at least once before the box is left with Tab.
    const auto typeAndLeave = [&](const QString& text) {
        // The user's next keys come after the program has handled the last box left (the view takes
        // the focus once a live timebase is taken, and the box it took it from reports leaving).
        Pump(50);
        TypeOver(perDiv, text);
        const double start = view->GetStartTime();
        ASSERT_TRUE(PumpFor([&] { return view->GetStartTime() != start; }, 30.0));
        EXPECT_EQ(perDiv->text().toStdString(), text.toStdString());
        QTest::keyClick(perDiv, Qt::Key_Tab);
        Pump(20);
    };
    typeAndLeave(QStringLiteral("1000"));
    ASSERT_TRUE(PumpFor([view] { return view->GetTimePerDiv() == 1000.0; }));
    EXPECT_NEAR(view->GetEndTime() - view->GetStartTime(), 8000.0, 1e-6);
    EXPECT_EQ(g_eAcqState, eAcqRecording);

    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();
    typeAndLeave(QStringLiteral("abc"));
    ASSERT_TRUE(PumpFor([&] { return !m_Host->messages.empty(); }));
    Pump(50);
    ASSERT_EQ(m_Host->messages.size(), 1u) << m_Host->LastMessage();
    EXPECT_EQ(m_Host->LastMessage(), "Couldn't read a number for the View time per division/viewport.");
    EXPECT_EQ(view->GetTimePerDiv(), 1000.0);
    Click(view, CAcqGenDlgBar::IDC_STOP);
}

// Scrolling with a time limit of 20 s, paused once the window has moved: while the recording goes
// on, the time strip is drawn again for the longer recording, so its thumb (the same window) narrows.
TEST_F(SimBoardChooserTest, PausedTimeStripFollowsTheGrowingRecording)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CDTGenAcqView* view = OpenBoard(1, 20.0);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    view->GetRecGenPage()->m_pSweep[2]->click();   // Scroll
    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    QWidget* pause = view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_PAUSE);
    ASSERT_TRUE(PumpFor([pause] { return pause->isEnabled(); }, 30.0));   // the window has moved off 0
    Click(view, CAcqGenDlgBar::IDC_PAUSE);
    ASSERT_EQ(g_eAcqState, eAcqPaused);
    (void)view->grab();
    const CRect atPause = view->GetSliderThumb();
    const CTimeWindow window = view->GetTimeWindow();
    ASSERT_GT(atPause.Width(), 0);

    // Drawn as a paint would draw it now, while the recording goes on paused (the recording's end
    // redraws everything, so it does not count).
    const auto narrowed = [&] {
        if (g_eAcqState != eAcqPaused) return true;
        (void)view->grab();
        return view->GetSliderThumb().Width() < atPause.Width();
    };
    ASSERT_TRUE(PumpFor(narrowed, 30.0));
    ASSERT_EQ(g_eAcqState, eAcqPaused) << "the thumb kept its width " << atPause.Width()
                                       << " until the recording ended";
    const CRect later = view->GetSliderThumb();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), window.start);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), window.end);
    EXPECT_LE(later.left, atPause.left);
    Click(view, CAcqGenDlgBar::IDC_STOP);
}
