// Window > New Window: a second window on the active document takes the window, axis limits, axis
// map, shown axes and display options of the active one (not the document's stored ones); the
// window list names both; closing one of two leaves the document open, and the document closes (and
// asks about its changes) only with its last window.
#include "support/ShellFixture.h"

#include <QMdiArea>
#include <QMenu>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "support/KitTestSupport.h"
#include "support/SmallRecording.h"
#include "view/Skelmora.h"
#include "view/TraceFormatRules.h"
#include "view/VertAxis.h"

namespace {

class NewWindowTest : public ShellTest {
protected:
    NewWindowTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CDocument* d = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 3, "three"));
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        doc = d->AsDataDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    bool Menu(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path);
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    QList<CChildFrame*> Frames() const { return m_Shell.MainFrame()->GetChildFrames(doc); }
    static CSkelmora* ViewOf(CChildFrame* f) { return CSkelmora::FromWidget(f->GetView()); }
    // The Window menu's list of windows, as it shows when opened.
    QStringList WindowList() const
    {
        QMenu* window = m_Shell.MainFrame()->Actions().FindMenu(QStringLiteral("Window"));
        emit window->aboutToShow();
        QStringList list;
        bool after = false;
        for (QAction* a : window->actions()) {
            if (a->isSeparator() && a->isVisible())
                after = true;
            else if (after)
                list.append(a->text());
        }
        return list;
    }

    CDataDoc* doc = nullptr;
};

TEST_F(NewWindowTest, TheNewWindowCopiesTheActiveWindowNotTheStoredSettings)
{
    CSkelmora* first = ViewOf(Frames().front());
    ASSERT_NE(first, nullptr);
    // The active window moves away from what the file stores: another time window, axis limits,
    // trace 3 drawn on axis 1 with axis 3 hidden, no grid and no markers.
    first->SetTimeWindow({30.0, 70.0});
    first->GetAxis(1)->m_Max = 7.5;
    first->GetAxis(1)->m_Min = -2.5;
    STraceFormatSettings format = first->GetTraceFormat();
    format.axisNumber[2] = 1;
    format.shown[2] = 0;
    first->ApplyTraceFormat(format);
    CViewDisplaySettings display = first->GetViewDisplaySettings();
    display.m_bShowGrid = 0;
    display.m_bShowMarkers = 0;
    first->SetViewDisplaySettings(display);
    ASSERT_NE(doc->GetDisplayStartTime(), 30.0);
    ASSERT_EQ(doc->GetTraceFlag(2), 1);

    ASSERT_TRUE(Menu({"Window", "New Window"}));
    ASSERT_EQ(Frames().size(), 2);
    CChildFrame* added = m_Shell.MainFrame()->GetActiveChildFrame();
    ASSERT_EQ(added, Frames().back());
    CSkelmora* second = ViewOf(added);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetDocument(), doc);
    EXPECT_EQ(GetActiveSkelmora(), second);
    EXPECT_DOUBLE_EQ(second->GetStartTime(), 30.0);
    EXPECT_DOUBLE_EQ(second->GetEndTime(), 70.0);
    EXPECT_DOUBLE_EQ(second->GetAxis(1)->m_Max, 7.5);
    EXPECT_DOUBLE_EQ(second->GetAxis(1)->m_Min, -2.5);
    EXPECT_EQ(second->GetTraceAxis(2), 0);
    EXPECT_FALSE(second->IsAxisVisible(2));
    EXPECT_EQ(second->GetNumVisibleAxes(), 2);
    EXPECT_EQ(second->GetViewDisplaySettings().m_bShowGrid, 0);
    EXPECT_EQ(second->GetViewDisplaySettings().m_bShowMarkers, 0);
    EXPECT_EQ(second->GetViewDisplaySettings().m_bShowEvents, 1);
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->messages.front().text;
}

TEST_F(NewWindowTest, WindowListClosingOneOfTwoAndTheLastWindowClosingTheDocument)
{
    ASSERT_TRUE(Menu({"Window", "New Window"}));
    ASSERT_EQ(Frames().size(), 2);
    // Two windows of one document are told apart by their numbers.
    EXPECT_EQ(WindowList(), QStringList({"&1 three.skmr-dat:1", "&2 three.skmr-dat:2"}));
    EXPECT_EQ(m_Shell.MainFrame()->windowTitle(), QStringLiteral("Skelmora - three.skmr-dat:2"));

    // A change made, then the first window closed: no question, the document stays with one window.
    doc->SetModifiedFlag(true);
    const std::size_t shown = m_Host->messages.size();
    CChildFrame* second = Frames().back();
    Frames().front()->close();
    QApplication::processEvents();
    EXPECT_EQ(m_Host->messages.size(), shown);
    ASSERT_EQ(Frames().size(), 1);
    EXPECT_EQ(Frames().front(), second);
    EXPECT_TRUE(m_Shell.DocManager().HoldsDocument(doc));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("*three.skmr-dat"));
    EXPECT_EQ(WindowList(), QStringList({"&1 *three.skmr-dat"}));

    // Again two windows; the document's view list holds both, and the closed window's view is gone.
    ASSERT_TRUE(Menu({"Window", "New Window"}));
    ASSERT_EQ(Frames().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doc->GetViews().size(), 2u);
    // The last window asks about the changes: Cancel keeps it, and the document, open.
    Frames().front()->close();
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1);
    m_Host->answers.push_back(IDCANCEL);
    Frames().front()->close();
    QApplication::processEvents();
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_NE(m_Host->messages.back().text.find("which have not been saved"), std::string::npos);
    ASSERT_EQ(Frames().size(), 1);
    EXPECT_TRUE(m_Shell.DocManager().HoldsDocument(doc));
    // Discarding the changes closes the window and the document with it.
    m_Host->answers.push_back(IDNO);
    Frames().front()->close();
    QApplication::processEvents();
    EXPECT_TRUE(m_Shell.MainFrame()->GetChildFrames().isEmpty());
    EXPECT_FALSE(m_Shell.DocManager().HoldsDocument(doc));
    doc = nullptr;
    // Without a window the command is disabled.
    m_Shell.Commands().UpdateAll();
    EXPECT_FALSE(m_Shell.Commands().IsEnabled(ID_WINDOW_NEW));
}

}   // namespace
