// The trace view's event edits and analysis-window launches through their menu items, on a WAV
// recording opened by the shell offscreen: Insert from cursors (its refusal and its event), Insert
// from mouse with a letter and a click, Delete all, and the single-instance rule of a launched window.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "events/analysis/EventIntervalPredictor.h"
#include "events/edit/EventChanProps.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/TestWav.h"
#include "view/AddInDialogs.h"
#include "view/AnalyseClick.h"
#include "view/AnalysisLaunch.h"
#include "view/DatumLines.h"
#include "view/EventFromCursors.h"
#include "view/EventFromMouse.h"
#include "view/MeasureFromFile.h"
#include "view/MeasureTrVertCur.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/TraceInfo.h"

namespace {

// Each test starts with a freshly opened WAV recording and works the program as a user would. Menu
// paths are looked up and triggered, and clicks and keys go to the trace view. Results are read
// back from the document, its history text, the status pane or the launched window. A modal dialog
// runs inside the triggering call, so its answer has to be queued before the menu item is
// triggered.
class ViewEditMenuTest : public ShellTest {
protected:
    // Cleared in the constructor because gtest builds the fixture before it calls SetUp, so
    // ShellTest::SetUp already finds it null.
    ViewEditMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        // The base goes first, since the shell's main frame is used straight after it.
        ShellTest::SetUp();
        // Both flags have to be set before the recording is opened below.
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.wav").string();
        WriteTestWav(path, 20000);
        CDocument* d = m_Shell.OpenDocumentFile(path);
        // Lets pending events run, so the new document's frame and view have settled before they
        // are looked up.
        QApplication::processEvents();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
        // therefore uses neither doc nor view.
        ASSERT_NE(d, nullptr);
        doc = d->AsDataDoc();
        ASSERT_NE(doc, nullptr);
        // The recording has just been opened, so the first of its child frames holds the view the
        // tests work on.
        view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(doc).front()->GetView());
        ASSERT_NE(view, nullptr);
        // Whatever opening wrote is dropped, so a later HistoryHas match can only come from the
        // test's own actions.
        doc->SetHistoryText("");
    }
    void TearDown() override
    {
        // Documents are closed while the shell is still up, before the base takes its part down.
        // After this line doc and view must not be used.
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    // True means the item was found, enabled and triggered, not that its command achieved
    // anything: a command that refuses with a message still gives true. False covers both a
    // missing and a disabled item, so a misspelt path would satisfy an EXPECT_FALSE.
    bool Menu(const QString& path)
    {
        // Enabled states are refreshed first, because cursors, events or factories may have been
        // changed directly since the last update.
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path.split(QLatin1Char('/')));
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    // An item whose name holds "/" (the path given as its parts).
    bool MenuItem(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path);
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    // The point is in the view's own coordinates, as QTest expects, at mid-height of the draw
    // area. It holds whole pixels, so the time read back from it can differ a little from the one
    // given.
    QPoint DataPoint(double time) const
    {
        return QPoint(view->TimeToX(time), (view->GetDrawArea().top + view->GetDrawArea().bottom) / 2);
    }
    // A plain substring search. Passing the closing \r\n as well proves that nothing follows the
    // expected text on its line.
    bool HistoryHas(const std::string& line) const { return doc->GetHistoryText().find(line) != std::string::npos; }

    // Both pointers are borrowed from the shell. They are set in SetUp and stay valid until the
    // documents are closed.
    CDataDoc* doc = nullptr;
    CSkelmora* view = nullptr;
};

TEST_F(ViewEditMenuTest, InsertFromCursorsRefusesAnEmptySpanAndInsertsWholeSamples)
{
    // Needs two vertical cursors.
    EXPECT_FALSE(Menu(QStringLiteral("Event edit/Insert/From cursors/Insert")));
    // The position is in pixels, not milliseconds. Two lines at 300 give the same time twice.
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    // Both cursors at one place: no sample between them.
    CModalSequence accept({[](QWidget* w) {
        auto* d = qobject_cast<CEventFromCursors*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        // Channels count from 0 here: 2 is the channel that the history and the menu call c (3).
        d->ChanBox()->setValue(2);
        d->DefaultCheck()->setChecked(true);
        d->accept();
    }});
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Insert/From cursors/Insert")));
    EXPECT_TRUE(accept.Done());
    EXPECT_EQ(m_Host->LastMessage(), "You did not include any sample points between the cursors. Ignoring.");
    EXPECT_EQ(doc->GetNumEvents(2), 0);
    // "Use as default" set: the next insertion asks nothing.
    view->GetDatumLines().DeleteAll(view->GetDatumHost());
    // The only queued answer was spent above, so none is left for a dialog here.
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 420);
    // The times are read back from the cursors, because a pixel position seldom falls on a round
    // time.
    const double t0 = view->GetVertCursorTime(0), t1 = view->GetVertCursorTime(1);
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Insert/From cursors/Insert")));
    ASSERT_EQ(doc->GetNumEvents(2), 1);
    // The start is the first whole sample at or after the cursor, with 0.1 ms per sample. Cursors
    // at 30.03 and 42.07 ms would give 301 and 421, which covers samples 301 to 420 as the end is
    // exclusive. Equal times give equal ends, hence the empty span refused above.
    EXPECT_EQ(doc->GetEventStart(2, 0), int(std::ceil(t0 / 0.1)));
    EXPECT_EQ(doc->GetEventEnd(2, 0), int(std::ceil(t1 / 0.1)));
    // The history keeps the cursors' unrounded times, not those of the samples the event was
    // fitted to.
    EXPECT_TRUE(HistoryHas(StrFormat("Insert event into channel c (3) from cursors: on time = %lf, off time = %lf\r\n", t0, t1)));
    // Delete > One channel (menu select) > c empties it.
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Delete/One channel (menu select)/c")));
    EXPECT_EQ(doc->GetNumEvents(2), 0);
    EXPECT_TRUE(HistoryHas("Delete event channel: c (3)\r\n"));
    // With the channel emptied, its entry can no longer be chosen.
    EXPECT_FALSE(Menu(QStringLiteral("Event edit/Delete/One channel (menu select)/c")));
}

TEST_F(ViewEditMenuTest, InsertFromMouseTakesALetterThenClicks)
{
    CModalSequence answer({[](QWidget* w) {
        auto* d = qobject_cast<CEventFromMouse*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        // A fixed width lets one click make a whole event. The 1.0 ms set here becomes the 10
        // samples checked below.
        d->FixedRadio()->setChecked(true);
        d->WidthBox()->setValue(1.0);
        d->accept();
    }});
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Insert/From mouse")));
    EXPECT_TRUE(answer.Done());
    // The mode reads 5 while events are being inserted and returns to 0 when Escape ends it.
    EXPECT_EQ(view->GetMouseMode(), 5);
    EXPECT_FALSE(Menu(QStringLiteral("Event edit/Insert/From mouse")));   // not while inserting
    EXPECT_EQ(m_Shell.MainFrame()->StatusPane(2)->text(), QStringLiteral("event: a (1)"));
    // The letter picks the channel for the clicks that follow: D is index 3, shown as d (4).
    QTest::keyClick(view, Qt::Key_D);
    EXPECT_EQ(m_Shell.MainFrame()->StatusPane(2)->text(), QStringLiteral("event: d (4)"));
    // The pane shows the widest channel label whole.
    {
        QLabel* pane = m_Shell.MainFrame()->StatusPane(2);
        EXPECT_LE(pane->fontMetrics().horizontalAdvance(QStringLiteral("event: w (23)")), pane->contentsRect().width());
    }
    // QRect wants a left, top, width and height, so the view's own rectangle is converted in order
    // to use center().
    const QRect area(view->GetDrawArea().left, view->GetDrawArea().top, view->GetDrawArea().Width(),
                     view->GetDrawArea().Height());
    QTest::mouseClick(view, Qt::LeftButton, {}, area.center());
    // The second click lies 100 pixels further right, at a later time, and has to add an event of
    // its own.
    QTest::mouseClick(view, Qt::LeftButton, {}, area.center() + QPoint(100, 0));
    ASSERT_EQ(doc->GetNumEvents(3), 2);
    EXPECT_EQ(doc->GetEventEnd(3, 0) - doc->GetEventStart(3, 0), 10);   // 1 ms of 0.1 ms samples
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->GetMouseMode(), 0);
    EXPECT_EQ(m_Shell.MainFrame()->StatusPane(2)->text(), QString());

    // Delete > All asks first.
    m_Host->answers.push_back(IDYES);
    // The IDYES was queued beforehand because the question is put while the command is still
    // running.
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Delete/All")));
    EXPECT_EQ(m_Host->LastMessage(), "Are you sure you want to delete all event channels?");
    EXPECT_FALSE(doc->HasEvents());
    EXPECT_TRUE(HistoryHas("Delete all events in all channels\r\n"));
}

TEST_F(ViewEditMenuTest, ALaunchedWindowExistsOnceAndIsRaisedOrRestored)
{
    // Disabled while no window of the kind is in the program (the scope view's own maker taken out).
    SetAnalysisWindowFactory(kDrawStack, {});
    EXPECT_FALSE(Menu(QStringLiteral("View/Event-triggered scope view")));
    int made = 0;
    CSkelmora* launchedFrom = nullptr;
    // The maker counts its calls and notes the view it was given. It refers to local variables, so
    // it is replaced by an empty one before the test ends.
    SetAnalysisWindowFactory(kDrawStack, [&made, &launchedFrom](CSkelmora& v) -> QWidget* {
        ++made;
        launchedFrom = &v;
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("Event-Triggered Scope View"));
        return w;
    });
    ASSERT_TRUE(Menu(QStringLiteral("View/Event-triggered scope view")));
    // A launched window is found again through its owner under the kind's identifier, which is
    // what lets a second launch discover it.
    QWidget* w = m_Shell.Commands().Host().OwnedWindow(kDrawStack);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(launchedFrom, view);
    // Minimised on purpose: the second launch has to restore this very window, so made stays at 1
    // and the pointer stays the same.
    w->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(Menu(QStringLiteral("View/Event-triggered scope view")));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kDrawStack), w);
    // With the window gone and the maker then emptied, the item has to be disabled again, as at
    // the start.
    delete w;
    SetAnalysisWindowFactory(kDrawStack, {});
    EXPECT_FALSE(Menu(QStringLiteral("View/Event-triggered scope view")));

    // The interval predictor wants two cursors before its dialog.
    int runs = 0;
    // The runner stands in for the dialog and only counts, so runs shows whether the command got
    // past its check on the cursors.
    SetAnalysisDialogRunner(ID_LAUNCH_INTERVAL_PREDICTOR, [&runs](CSkelmora&) { ++runs; });
    // Starts and ends are sample numbers: 100 to 110 is 10.0 to 11.0 ms in channel a.
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(100, 110, 0.0f, 0, 0));
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    // With a single cursor the item is enabled and can be triggered, but the command stops at its
    // message and runs stays 0.
    ASSERT_TRUE(Menu(QStringLiteral("Event analyse/Interval predictor")));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(m_Host->LastMessage(), "Bracket the events from which the prediction will be made with 2 vertical cursors.");
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 400);
    ASSERT_TRUE(Menu(QStringLiteral("Event analyse/Interval predictor")));
    EXPECT_EQ(runs, 1);
    // The runner refers to the local runs, so it is taken out before that variable goes.
    SetAnalysisDialogRunner(ID_LAUNCH_INTERVAL_PREDICTOR, {});
}

TEST_F(ViewEditMenuTest, MeasureWindowOpensOnceAndIntegrateChoosesTheIntegral)
{
    ASSERT_TRUE(MenuItem({QStringLiteral("Cursors"), QStringLiteral("Measure re cursors/times")}));
    // The cast gives null both when no window is registered and when it is of another class, so
    // the next check covers both.
    auto* measure = qobject_cast<CMeasureFromFile*>(m_Shell.Commands().Host().OwnedWindow(kMeasureFromFile));
    ASSERT_NE(measure, nullptr);
    measure->MeasureButton()->click();
    EXPECT_EQ(measure->LogText(), QStringLiteral("rec\r\nThere are no vertical cursors\r\n"));
    // Two cursors, 2 ms apart: the difference measure.
    view->AddVertCursorAtTime(2.0);
    view->AddVertCursorAtTime(4.0);
    // click() is used rather than setChecked() so that the button's clicked signal is sent as for
    // a user's press.
    measure->WhatGroup()->button(SMeasureSettings::kDiffs)->click();
    measure->MeasureButton()->click();
    const QString log = measure->LogText();
    // The log grows with each measurement: the earlier lines stay and the name rec is not
    // repeated. The refused attempt used up no number, so this is Seq ID 1 and the integral below
    // is 2.
    EXPECT_TRUE(log.startsWith(QStringLiteral("rec\r\nThere are no vertical cursors\r\n"
                                              "Seq ID\t1\ttrace ID\t1\ttime diff (msec, Hz)\t")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\tval/msec\r\n"))) << log.toStdString();
    EXPECT_FALSE(measure->BaselineCursorEdit()->isEnabled());
    // Analyse > Integrate: the same window, now on the integral with its baseline controls.
    ASSERT_TRUE(Menu(QStringLiteral("Analyse/Integrate")));
    // The same pointer shows that Integrate switched the open window over instead of making a
    // second one.
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kMeasureFromFile), measure);
    EXPECT_EQ(measure->WhatGroup()->checkedId(), SMeasureSettings::kIntegral);
    EXPECT_TRUE(measure->BaselineCursorEdit()->isEnabled());
    EXPECT_FALSE(measure->OneRowBox()->isEnabled());
    // Typed baseline 0 over the typed times 2 ms to 4 ms: samples 20 to 39 of the sawtooth.
    measure->BaselineGroup()->button(1)->click();
    measure->UsingGroup()->button(SMeasureSettings::kUseTimes)->click();
    measure->TimeAEdit()->setValue(2.0);
    measure->TimeBEdit()->setValue(4.0);
    measure->MeasureButton()->click();
    double sum = 0.0;
    // 2 ms / 0.1 ms = 20 and 4 ms / 0.1 ms = 40 with the end left out, so 20 samples are summed.
    // Multiplying by the 0.1 ms interval gives val.msec.
    for (int i = 20; i < 40; ++i) sum += doc->GetSampleValue(0, i);
    EXPECT_TRUE(measure->LogText().endsWith(
        QString::fromStdString(StrFormat("Seq ID\t2\ttrace ID\t1\tintegral over (ms)\t2.00\t%.4lf\tval.msec\r\n", sum * 0.1))))
        << measure->LogText().toStdString();
    measure->close();
    // Lets the closing finish before the owner is asked again; measure must not be used from here
    // on.
    QApplication::processEvents();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kMeasureFromFile), nullptr);
}

// The measure chosen in Event Channel Properties is written under each event of the channel, read
// on its parent trace: the maximum and the root mean square of the sawtooth's samples inside it.
TEST_F(ViewEditMenuTest, EventTextsShowTheTraceMeasureChosenForTheChannel)
{
    // The two events differ in length, 10 and 30 samples, so an RMS divided by the wrong count
    // would show.
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(50, 60, 0.0f, 0, 0));
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(120, 150, 0.0f, 0, 0));
    for (const char* name : {"Maximum", "RMS"}) {
        ASSERT_TRUE(Menu(QStringLiteral("Event edit/Event channel properties")));
        // The window is looked up afresh on each pass, as the OK at the end of the previous pass
        // has dealt with the earlier one.
        auto* props = qobject_cast<CEventChanProps*>(m_Shell.Commands().Host().OwnedWindow(kEventChanProps));
        ASSERT_NE(props, nullptr);
        props->SetChan(0);
        props->m_pParentEdit->SetTrace(0, true, false);
        props->m_pMeasure->SelectParamByName(QString::fromLatin1(name));
        // QComboBox sends activated only for a user's choice, not for a selection made in code, so
        // the signal is emitted by hand.
        emit props->m_pMeasure->activated(props->m_pMeasure->currentIndex());
        props->m_pOkButton->click();
        QApplication::processEvents();
        ASSERT_EQ(doc->GetEventChanParentTrace(0), 0);
        for (int i = 0; i < 2; ++i) {
            const int start = doc->GetEventStart(0, i), end = doc->GetEventEnd(0, i);
            // The start value lies below any sample, so the first sample read replaces it.
            double max = -1e300, squares = 0.0;
            // The end sample is not part of the event: 50 to 60 reads samples 50 to 59, and the
            // RMS divides by 10.
            for (int s = start; s < end; ++s) {
                const double v = doc->GetSampleValue(0, s);
                max = std::max(max, v);
                squares += v * v;
            }
            const double expect = std::string(name) == "Maximum" ? max : std::sqrt(squares / (end - start));
            // The value is narrowed to float before printing, so that it rounds at the third
            // decimal as a single-precision result does.
            EXPECT_EQ(view->GetEventLabelText(0, i), StrFormat("%.3f", double(float(expect))))
                << name << " event " << i;
        }
    }
}

TEST_F(ViewEditMenuTest, MeasureGivesTheMarkersTimesAndTheTimesOfTheExtremesItReads)
{
    // Cursors at pixels: their times fall between the samples (0.1 ms apart).
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), view->TimeToX(3.03));
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), view->TimeToX(25.07));
    // TimeToX rounds to pixels, so the real cursor times are read back rather than taken as 3.03
    // and 25.07.
    const double a = view->GetVertCursorTime(0), b = view->GetVertCursorTime(1), dt = doc->GetSampleInterval();
    const int first = doc->TimeToSample(a);
    // Makes sure the cursor really lies off the sample grid by more than the log's four decimals
    // can hide. Otherwise the cursor's time and the sample's time could not be told apart.
    ASSERT_GT(std::fabs(a - first * dt), 1e-4) << a;
    // The sawtooth's extremes over the samples read: the first sample reaching each one.
    const int n = int(std::trunc((b - a) / dt));
    int maxAt = first, minAt = first;
    // Both ends are included, so n + 1 samples are read. Markers 22.04 ms apart give n = 220 and
    // 221 samples, just as 1 ms gives 11 below.
    for (int i = first + 1; i <= first + n; ++i) {
        // The strict comparison keeps the first of several equal samples, which matters because a
        // sawtooth repeats its peaks.
        if (doc->GetSampleValue(0, i) > doc->GetSampleValue(0, maxAt)) maxAt = i;
        if (doc->GetSampleValue(0, i) < doc->GetSampleValue(0, minAt)) minAt = i;
    }
    // If an extreme sat on the first sample, its time could be mistaken for the marker's, so the
    // data must place both later.
    ASSERT_NE(maxAt, first);
    ASSERT_NE(minAt, first);

    ASSERT_TRUE(MenuItem({QStringLiteral("Cursors"), QStringLiteral("Measure re cursors/times")}));
    auto* measure = qobject_cast<CMeasureFromFile*>(m_Shell.Commands().Host().OwnedWindow(kMeasureFromFile));
    ASSERT_NE(measure, nullptr);
    measure->WhatGroup()->button(SMeasureSettings::kMaxMin)->click();
    measure->MeasureButton()->click();
    // The times expected are those of the samples holding the extremes, index times interval, not
    // the cursors' times.
    EXPECT_TRUE(measure->LogText().endsWith(QString::fromStdString(
        StrFormat("1\t1\t%.4lf\t%.4lf\t%.4lf\t%.4lf\r\n", maxAt * dt, double(doc->GetSampleValue(0, maxAt)), minAt * dt,
                  double(doc->GetSampleValue(0, minAt))))))
        << measure->LogText().toStdString();

    // The values at the cursors: each nearest sample's value with the cursor's own time.
    measure->WhatGroup()->button(SMeasureSettings::kValues)->click();
    measure->MeasureButton()->click();
    const int last = doc->TimeToSample(b);
    EXPECT_TRUE(measure->LogText().endsWith(QString::fromStdString(
        StrFormat("2\t1\t  1\t%.4lf\t%.4lf\r\n2\t2\t  1\t%.4lf\t%.4lf\r\n", double(doc->GetSampleValue(0, first)), a,
                  double(doc->GetSampleValue(0, last)), b))))
        << measure->LogText().toStdString();
    // Averaged over 1 ms (11 samples) after each cursor: the mid-time is the cursor's time plus half
    // of the 11 samples.
    measure->AvgTimeEdit()->setValue(1.0);
    // Called by hand after a value is set from code, so the window's controls match it before
    // Measure is pressed.
    measure->EnableControls();
    measure->MeasureButton()->click();
    // Dropping empty parts removes the piece after the last \r\n. The last entry is then the
    // second marker's row and the one before it the first's.
    QStringList lines = measure->LogText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QString::fromStdString(StrFormat("\t11\t%.4lf", a + 11 * dt / 2))))
        << lines[lines.size() - 2].toStdString();
    // Typed times between samples, 2.33 and 4.42 ms: mid-times 2.33 + 0.55 and 4.42 + 0.55.
    measure->UsingGroup()->button(SMeasureSettings::kUseTimes)->click();
    measure->TimeAEdit()->setValue(2.33);
    measure->TimeBEdit()->setValue(4.42);
    measure->MeasureButton()->click();
    lines = measure->LogText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    // 11 samples of 0.1 ms last 1.1 ms; half of that is 0.55, and 2.33 + 0.55 = 2.88.
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral("\t11\t2.8800")))
        << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("\t11\t4.9700"))) << lines.back().toStdString();
    // Without averaging the time column gives the typed times themselves.
    measure->AvgTimeEdit()->setValue(0.0);
    measure->EnableControls();
    measure->MeasureButton()->click();
    lines = measure->LogText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(QStringLiteral("\t2.3300"))) << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("\t4.4200"))) << lines.back().toStdString();
    measure->close();
}

TEST_F(ViewEditMenuTest, CursorsAddedByClicksAllPlaceTheirLabelsAlikeWithinTheDataArea)
{
    ASSERT_TRUE(Menu(QStringLiteral("Cursors/MultiAdd vert")));
    for (double t : {20.0, 45.0, 70.0}) {
        QTest::mouseClick(view, Qt::LeftButton, {}, DataPoint(t));
        QApplication::processEvents();
    }
    // The IDs are switched on after the cursors exist and while adding is still active, so the
    // labels of cursors already placed must follow too.
    ASSERT_TRUE(Menu(QStringLiteral("Cursors/Numeric display .../IDs")));
    QTest::keyClick(view, Qt::Key_Escape);   // ends the adding
    QApplication::processEvents();
    // A reference, not a copy, so the later checks see the labels as each repaint leaves them.
    const CDatumLines& lines = view->GetDatumLines();
    ASSERT_EQ(lines.GetNumVertLines(), 3);
    ASSERT_TRUE(lines.m_ShowIDs);
    view->grab();   // a paint places the labels
    const int top = view->GetDrawArea().top;
    for (int i = 0; i < 3; ++i) {
        // "V:n" at the data area's top, the time 18 pixels below it, for every cursor.
        EXPECT_EQ(lines.GetVertLabels(i).m_Rects[0].top, top) << i;
        EXPECT_EQ(lines.GetVertLabels(i).m_Rects[1].top, top + 18) << i;
    }
    // A label dragged down goes back with Reset label positions.
    const CRect label = lines.GetVertLabels(0).m_Rects[0];
    const QPoint from((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    // Press, move and release are sent separately, because a plain click would not move the label.
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(0, 80));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 80));
    view->grab();
    // The label moves by exactly the drag, 80 pixels. This has to hold first, or the reset below
    // would prove nothing.
    ASSERT_EQ(lines.GetVertLabels(0).m_Rects[0].top, top + 80);
    ASSERT_TRUE(Menu(QStringLiteral("Cursors/Numeric display .../Reset label positions")));
    view->grab();
    EXPECT_EQ(lines.GetVertLabels(0).m_Rects[0].top, top);
    EXPECT_EQ(lines.GetVertLabels(0).m_Rects[1].top, top + 18);
}

TEST_F(ViewEditMenuTest, ClickAndListListsEachPressInsteadOfActing)
{
    ASSERT_TRUE(Menu(QStringLiteral("Analyse/Measure Data/Click-and-list")));
    CAnalyseClick* list = CAnalyseClick::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kAnalyseClick), list);
    const QString header = QString::fromStdString(doc->GetPathName()) + QStringLiteral("\r\nTime\tTrace 1\t\t\r\n\tval\ts.d.\r\n");
    EXPECT_EQ(list->LogText(), header);
    // A press in the data area lists the clicked sample (mean of itself, s.d. 0) and pans nothing.
    const double start = view->GetStartTime();
    const QPoint p = DataPoint(view->GetStartTime() + 12.0);
    // The sample is worked out from the clicked pixel's own time, since rounding to pixels may
    // shift it from the 12 ms asked for.
    const int sample = doc->TimeToSample(view->XToTime(p.x()));
    QTest::mouseClick(view, Qt::LeftButton, {}, p);
    EXPECT_EQ(list->LogText(), header + QString::fromStdString(StrFormat("%.3lf\t%f\t%f\t\r\n", doc->SampleToTime(sample),
                                                                         double(doc->GetSampleValue(0, sample)), 0.0)));
    // An ordinary press might scroll the view; while the list is open the start time has to stay
    // put.
    EXPECT_EQ(view->GetStartTime(), start);
    // Near the start with 5 samples either side: the notice, then the average from sample 0.
    list->SetHalfWidth(5);
    CModalSequence notice({[](QWidget* w) {
        auto* n = qobject_cast<CNotifyNoShowAgain*>(w);
        ASSERT_NE(n, nullptr) << w->windowTitle().toStdString();
        // accept() is called through QDialog, where it is public; being virtual, it still reaches
        // the dialog's own version.
        static_cast<QDialog*>(n)->accept();
    }});
    QTest::mouseClick(view, Qt::LeftButton, {}, DataPoint(0.0));
    EXPECT_TRUE(notice.Done());
    // The averaged window of 5 samples either side cannot start before sample 0, so it covers
    // samples 0 to 10. Its middle is sample 5, listed as 0.500 ms.
    EXPECT_TRUE(list->LogText().contains(QStringLiteral("\r\n0.500\t")))
        << list->LogText().toStdString();
    list->close();
    QApplication::processEvents();
    EXPECT_EQ(CAnalyseClick::Instance(), nullptr);
}

TEST_F(ViewEditMenuTest, TraceInformationOfARecordingIsReadOnly)
{
    doc->SetTraceText(0, "left channel of the stimulus");
    bool shown = false;
    OnNextModal([&shown](QWidget* w) {
        auto* d = qobject_cast<CTraceInfo*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        shown = true;
        EXPECT_EQ(d->TextEdit()->toPlainText(), QStringLiteral("left channel of the stimulus"));
        EXPECT_TRUE(d->TextEdit()->isReadOnly());
        EXPECT_FALSE(d->ApplyButton()->isEnabled());
        // Read-only stops typing but not setPlainText, so the box now differs from the document
        // and OK has a change it must not store.
        d->TextEdit()->setPlainText(QStringLiteral("changed"));
        static_cast<QDialog*>(d)->accept();   // OK: Apply is refused for a recording
    });
    ASSERT_TRUE(Menu(QStringLiteral("Traces/Information")));
    // The checks inside the handler count only if it ran, which this flag proves.
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->GetTraceText(0), "left channel of the stimulus");
}

// Add ins > Font: the chosen font and colour go to every scale bar of the document (the scope view's
// too) and to the bars made afterwards; Cancel changes nothing.
TEST_F(ViewEditMenuTest, ScaleBarFontGoesToEveryBarAndToNewOnes)
{
    // Being static, the flag can be used by the chooser without a capture, and the test can switch
    // it from Cancel to OK between the two runs.
    static bool s_Accept = false;
    SetMarkFontChooser([](QWidget*, LOGFONTW& font, COLORREF& colour) {
        if (!s_Accept) return false;
        font.SetFaceName("Courier New");
        font.lfHeight = -20;
        colour = RGB(200, 10, 30);
        return true;
    });
    // Taken before any choice, so it serves both as the bars' starting font and as the value
    // expected after Cancel.
    const LOGFONTW before = m_Shell.MainFrame()->m_ScaleBarFont;
    doc->SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 100.0f, 0.5f, 0.5f, 1, before, 0));
    doc->AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 2.0f, 0, 0.1f, 0.2f, 1, before, 0, "mV"));
    // The closing true puts the bar in the scope view's separate list, read back below with the
    // same flag.
    doc->AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 5.0f, 0, 0.3f, 0.2f, 1, before, 0, "mV"), true);
    // Adding bars may itself mark the document, so the flag is cleared to let the later checks
    // reflect the Font command alone.
    doc->SetModifiedFlag(false);

    ASSERT_TRUE(Menu(QStringLiteral("Add ins/Font")));
    EXPECT_EQ(doc->GetVertScaleBar(0)->m_Font.FaceName(), before.FaceName()) << "Cancel";
    EXPECT_FALSE(doc->IsModified());

    s_Accept = true;
    ASSERT_TRUE(Menu(QStringLiteral("Add ins/Font")));
    SetMarkFontChooser(nullptr);
    const COLORREF red = RGB(200, 10, 30);
    for (const auto* bar : {doc->GetVertScaleBar(0), doc->GetVertScaleBar(0, true)}) {
        EXPECT_EQ(bar->m_Font.FaceName(), "Courier New");
        EXPECT_EQ(bar->m_Font.lfHeight, -20);
        EXPECT_EQ(bar->m_Colour, red);
    }
    EXPECT_EQ(doc->GetHorzScaleBar()->m_Font.FaceName(), "Courier New");
    EXPECT_EQ(doc->GetHorzScaleBar()->m_Colour, red);
    EXPECT_TRUE(doc->IsModified());
    // The main frame holds the font and colour that bars made later take up, so it has to change
    // along with the existing bars.
    EXPECT_EQ(m_Shell.MainFrame()->m_ScaleBarFont.FaceName(), "Courier New");
    EXPECT_EQ(m_Shell.MainFrame()->m_ScaleBarFontColour, red);
}

TEST_F(ViewEditMenuTest, IntervalPredictorWritesTheTrainAndItsTable)
{
    // Four events 100 samples apart give on-times of 10, 20, 30 and 40 ms.
    for (const int s : {100, 200, 300, 400})
        doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(s, s + 10, 0.0f, 0, 0));
    // The window is widened first so that both cursors, at 5 and 45 ms, lie inside the part shown
    // and bracket all four events.
    view->SetTimeWindow({0.0, 100.0});
    view->AddVertCursorAtTime(5.0);    // about sample 50
    view->AddVertCursorAtTime(45.0);   // about sample 450
    QString table;
    OnNextModal([&table](QWidget* w) {
        auto* d = qobject_cast<CEventIntervalPredictor*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        EXPECT_EQ(d->DestEdit()->GetChan(), 1);   // the first free channel
        d->OnBnClickedPredict();
        // The text is copied out while the dialog is still open, as the test needs it after the
        // dialog has closed.
        table = d->ResultText();
        d->accept();
    });
    ASSERT_TRUE(Menu(QStringLiteral("Event analyse/Interval predictor")));
    // The first four predicted events repeat the source's on-times and four more carry the
    // 100-sample interval on: 500, 600, 700 and 800. The last has index 7.
    ASSERT_EQ(doc->GetNumEvents(1), 8);
    EXPECT_EQ(doc->GetEventStart(1, 7), 800);
    EXPECT_EQ(table, QStringLiteral("source event\t\tpredicted event\r\nID\ton-time\t\tID\ton-time\r\n"
                                    "1\t10.00\t\t1\t10.00\r\n2\t20.00\t\t2\t20.00\r\n3\t30.00\t\t3\t30.00\r\n"
                                    "4\t40.00\t\t4\t40.00\r\n\t\t\t5\t50.00\r\n\t\t\t6\t60.00\r\n"
                                    "\t\t\t7\t70.00\r\n\t\t\t8\t80.00\r\n"));
    EXPECT_TRUE(HistoryHas("Predict event intervals: source channel = a (1), destination channel = b (2)\r\n" +
                           StrFormat("Prediction start time = %lf, end time = %lf\r\n", view->GetVertCursorTime(0),
                                     view->GetVertCursorTime(1))));
}

TEST_F(ViewEditMenuTest, MeasureAllCursorsShowsEveryShownTraceAtEachCursor)
{
    view->AddVertCursorAtTime(2.0);
    // The sample comes from the cursor's actual time, not from the 2.0 asked for, since placing it
    // may shift it slightly.
    const int sample = doc->TimeToSample(view->GetVertCursorTime(0));
    QString text;
    OnNextModal([&text](QWidget* w) {
        auto* d = qobject_cast<CMeasureTrVertCur*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        text = d->Text();
        d->reject();
    });
    ASSERT_TRUE(Menu(QStringLiteral("Cursors/Measure visible traces all cursors")));
    // The time row shows the time of the sample read, its index times 0.1 ms, rather than the
    // cursor's own time.
    EXPECT_EQ(text, QString::fromStdString(StrFormat("\tV:1\r\nTime (ms)\t%.2lf\r\nTr 1: %s\t%f\r\n", sample * 0.1,
                                                     doc->GetTraceInfo(0).c_str(),
                                                     double(doc->GetSampleValue(0, sample)))));
}

TEST_F(ViewEditMenuTest, MeasureWindowsGrowButNeverShrinkBelowTheirOpeningSize)
{
    const auto shrinkThenGrow = [](QDialog* w) {
        const QSize opening = w->size();
        EXPECT_TRUE(w->isSizeGripEnabled()) << w->windowTitle().toStdString();
        // Asks for 100 pixels less each way; the window has to stay at its opening size.
        w->resize(opening - QSize(100, 100));
        QApplication::processEvents();
        EXPECT_EQ(w->size(), opening) << w->windowTitle().toStdString();
        w->resize(opening + QSize(150, 80));
        QApplication::processEvents();
        EXPECT_EQ(w->size(), opening + QSize(150, 80)) << w->windowTitle().toStdString();
    };
    ASSERT_TRUE(MenuItem({QStringLiteral("Cursors"), QStringLiteral("Measure re cursors/times")}));
    auto* measure = qobject_cast<CMeasureFromFile*>(m_Shell.Commands().Host().OwnedWindow(kMeasureFromFile));
    ASSERT_NE(measure, nullptr);
    // Pending events run first, so that the size taken as the opening size is the settled one.
    QApplication::processEvents();
    shrinkThenGrow(measure);
    measure->close();
    view->AddVertCursorAtTime(2.0);
    bool seen = false;
    // The handler runs inside the trigger below, so its references to the local flag and to
    // shrinkThenGrow are still valid.
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CMeasureTrVertCur*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        seen = true;
        shrinkThenGrow(d);
        // Rejecting ends the modal loop; without it the menu call below would not return.
        d->reject();
    });
    ASSERT_TRUE(Menu(QStringLiteral("Cursors/Measure visible traces all cursors")));
    EXPECT_TRUE(seen);
}

}   // namespace
