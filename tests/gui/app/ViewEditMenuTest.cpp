// The trace view's event edits and analysis-window launches through their menu items, on a WAV
// recording opened by the shell offscreen: Insert from cursors (its refusal and its event), Insert
// from mouse with a letter and a click, Delete all, and the single-instance rule of a launched window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "TestWav.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "support/KitTestSupport.h"
#include "view/AnalysisLaunch.h"
#include "view/DatumLines.h"
#include "view/EventFromCursors.h"
#include "view/EventFromMouse.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"

namespace {

class ViewEditMenuTest : public ShellTest {
protected:
    ViewEditMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.wav").string();
        WriteTestWav(path, 20000);
        CDocument* d = m_Shell.OpenDocumentFile(path);
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        doc = d->AsDataDoc();
        ASSERT_NE(doc, nullptr);
        view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(doc).front()->GetView());
        ASSERT_NE(view, nullptr);
        doc->SetHistoryText("");
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    bool Menu(const QString& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path.split(QLatin1Char('/')));
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    bool HistoryHas(const std::string& line) const { return doc->GetHistoryText().find(line) != std::string::npos; }

    CDataDoc* doc = nullptr;
    CSkelmora* view = nullptr;
};

TEST_F(ViewEditMenuTest, InsertFromCursorsRefusesAnEmptySpanAndInsertsWholeSamples)
{
    // Needs two vertical cursors.
    EXPECT_FALSE(Menu(QStringLiteral("Event edit/Insert/From cursors/Insert")));
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    // Both cursors at one place: no sample between them.
    CModalSequence accept({[](QWidget* w) {
        auto* d = qobject_cast<CEventFromCursors*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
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
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 420);
    const double t0 = view->GetVertCursorTime(0), t1 = view->GetVertCursorTime(1);
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Insert/From cursors/Insert")));
    ASSERT_EQ(doc->GetNumEvents(2), 1);
    EXPECT_EQ(doc->GetEventStart(2, 0), int(std::ceil(t0 / 0.1)));
    EXPECT_EQ(doc->GetEventEnd(2, 0), int(std::ceil(t1 / 0.1)));
    EXPECT_TRUE(HistoryHas(StrFormat("Insert event into channel c (3) from cursors: on time = %lf, off time = %lf\r\n", t0, t1)));
    // Delete > One channel (menu select) > c empties it.
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Delete/One channel (menu select)/c")));
    EXPECT_EQ(doc->GetNumEvents(2), 0);
    EXPECT_TRUE(HistoryHas("Delete event channel c (3)\r\n"));
    EXPECT_FALSE(Menu(QStringLiteral("Event edit/Delete/One channel (menu select)/c")));
}

TEST_F(ViewEditMenuTest, InsertFromMouseTakesALetterThenClicks)
{
    CModalSequence answer({[](QWidget* w) {
        auto* d = qobject_cast<CEventFromMouse*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        d->FixedRadio()->setChecked(true);
        d->WidthBox()->setValue(1.0);
        d->accept();
    }});
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Insert/From mouse")));
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(view->GetMouseMode(), 5);
    EXPECT_FALSE(Menu(QStringLiteral("Event edit/Insert/From mouse")));   // not while inserting
    EXPECT_EQ(m_Shell.MainFrame()->StatusPane(2)->text(), QStringLiteral("event: a (1)"));
    QTest::keyClick(view, Qt::Key_D);
    EXPECT_EQ(m_Shell.MainFrame()->StatusPane(2)->text(), QStringLiteral("event: d (4)"));
    const QRect area(view->GetDrawArea().left, view->GetDrawArea().top, view->GetDrawArea().Width(),
                     view->GetDrawArea().Height());
    QTest::mouseClick(view, Qt::LeftButton, {}, area.center());
    QTest::mouseClick(view, Qt::LeftButton, {}, area.center() + QPoint(100, 0));
    ASSERT_EQ(doc->GetNumEvents(3), 2);
    EXPECT_EQ(doc->GetEventEnd(3, 0) - doc->GetEventStart(3, 0), 10);   // 1 ms of 0.1 ms samples
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->GetMouseMode(), 0);
    EXPECT_EQ(m_Shell.MainFrame()->StatusPane(2)->text(), QString());

    // Delete > All asks first.
    m_Host->answers.push_back(IDYES);
    ASSERT_TRUE(Menu(QStringLiteral("Event edit/Delete/All")));
    EXPECT_EQ(m_Host->LastMessage(), "Are you sure you want to delete all event channels?");
    EXPECT_FALSE(doc->HasEvents());
    EXPECT_TRUE(HistoryHas("Delete all events in all channels\r\n"));
}

TEST_F(ViewEditMenuTest, ALaunchedWindowExistsOnceAndIsRaisedOrRestored)
{
    // Disabled while no window of the kind is in the program.
    EXPECT_FALSE(Menu(QStringLiteral("View/Event-triggered scope view")));
    int made = 0;
    CSkelmora* launchedFrom = nullptr;
    SetAnalysisWindowFactory(kDrawStack, [&made, &launchedFrom](CSkelmora& v) -> QWidget* {
        ++made;
        launchedFrom = &v;
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("Event-Triggered Scope View"));
        return w;
    });
    ASSERT_TRUE(Menu(QStringLiteral("View/Event-triggered scope view")));
    QWidget* w = m_Shell.Commands().Host().OwnedWindow(kDrawStack);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(launchedFrom, view);
    w->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(Menu(QStringLiteral("View/Event-triggered scope view")));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kDrawStack), w);
    delete w;
    SetAnalysisWindowFactory(kDrawStack, {});
    EXPECT_FALSE(Menu(QStringLiteral("View/Event-triggered scope view")));

    // The interval predictor wants two cursors before its dialog.
    int runs = 0;
    SetAnalysisDialogRunner(ID_LAUNCH_INTERVAL_PREDICTOR, [&runs](CSkelmora&) { ++runs; });
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(100, 110, 0.0f, 0, 0));
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 300);
    ASSERT_TRUE(Menu(QStringLiteral("Event analyse/Interval predictor")));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(m_Host->LastMessage(), "Bracket the events from which the prediction will be made with 2 vertical cursors.");
    view->GetDatumLines().AddVertLine(view->GetDatumHost(), 400);
    ASSERT_TRUE(Menu(QStringLiteral("Event analyse/Interval predictor")));
    EXPECT_EQ(runs, 1);
    SetAnalysisDialogRunner(ID_LAUNCH_INTERVAL_PREDICTOR, {});
}

}   // namespace
