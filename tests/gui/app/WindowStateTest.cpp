// The frame's size, position and toolbars and the document windows' maximised state outlive the
// session (kept in a temporary settings folder here); the first document window of a session opens
// maximised. The Window menu lists the open windows and brings each to the front.
#include "support/ShellFixture.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "support/SmallRecording.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "support/KitTestSupport.h"

namespace {

struct SSession {
    SSession()
    {
        CShell::SStartOptions options;
        options.showFrame = false;
        options.keepWindowState = true;
        started = shell.InitInstance({}, options);
        host = std::make_unique<CScriptedHost>();
    }
    CShell shell;
    std::unique_ptr<CScriptedHost> host;
    bool started = false;
};

} // namespace

TEST(WindowStateTest, FrameGeometryToolbarsAndMaximisedWindowsAreKeptAcrossRuns)
{
    CTempSettings settings;
    QTemporaryDir dir;
    const std::string path = WriteTwoTraceRecording(dir);
    QuietOpen = 1;
    const QRect placed(40, 50, 700, 450);   // within the offscreen screen (800 x 600)
    {
        SSession first;
        ASSERT_TRUE(first.started);
        CMainFrame* frame = first.shell.MainFrame();
        ASSERT_TRUE(ShowActive(frame));
        ASSERT_NE(first.shell.OpenDocumentFile(path), nullptr);
        CChildFrame* child = frame->GetActiveChildFrame();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(child->isMaximized());   // a first run: the first window fills the frame
        child->showNormal();
        frame->setGeometry(placed);
        frame->Actions().EventToolBar()->show();
        frame->close();
        first.shell.ExitInstance();
    }
    {
        SSession second;
        ASSERT_TRUE(second.started);
        CMainFrame* frame = second.shell.MainFrame();
        EXPECT_EQ(frame->size(), placed.size());
        EXPECT_FALSE(frame->Actions().EventToolBar()->isHidden());
        ASSERT_TRUE(ShowActive(frame));
        ASSERT_NE(second.shell.OpenDocumentFile(path), nullptr);
        CChildFrame* child = frame->GetActiveChildFrame();
        ASSERT_NE(child, nullptr);
        EXPECT_FALSE(child->isMaximized());   // left normal last time
        child->showMaximized();
        frame->close();
        second.shell.ExitInstance();
    }
    SSession third;
    ASSERT_TRUE(third.started);
    ASSERT_TRUE(ShowActive(third.shell.MainFrame()));
    ASSERT_NE(third.shell.OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(third.shell.MainFrame()->GetActiveChildFrame()->isMaximized());
}

// On a screen smaller than the 1,200 x 800 the frame asks for (the offscreen screen is 800 x 600),
// the whole frame and its status bar lie within the screen's available area: on the first start,
// and when a session left a geometry larger than this screen.
TEST(WindowStateTest, TheFrameFitsAScreenSmallerThanItsSizeOnTheFirstStartAndAfterARestore)
{
    CTempSettings settings;
    const auto fits = [](CMainFrame* frame, const char* when) {
        const QRect screen = frame->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(frame->frameGeometry()))
            << when << ": " << frame->frameGeometry().width() << "x" << frame->frameGeometry().height() << "+"
            << frame->frameGeometry().x() << "+" << frame->frameGeometry().y() << " on " << screen.width() << "x"
            << screen.height();
        QStatusBar* bar = frame->statusBar();
        EXPECT_TRUE(screen.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()))) << when;
    };
    {
        SSession first;
        ASSERT_TRUE(first.started);
        CMainFrame* frame = first.shell.MainFrame();
        ASSERT_TRUE(ShowActive(frame));
        QTest::qWait(400);   // the fit after the window shows
        fits(frame, "first start");
        frame->setGeometry(QRect(0, 0, 1400, 1000));   // as on a larger screen
        frame->close();
        first.shell.ExitInstance();
    }
    SSession second;
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(ShowActive(second.shell.MainFrame()));
    QTest::qWait(400);
    fits(second.shell.MainFrame(), "restored");
}

TEST_F(ShellTest, WindowMenuListsEveryWindowChecksTheActiveOneAndSwitchesToEach)
{
    QuietOpen = 1;
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_TRUE(ShowActive(frame));
    std::vector<CDocument*> docs;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        docs.push_back(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 2, name)));
        ASSERT_NE(docs.back(), nullptr);
    }
    // The last opened is active and maximised: the others are behind it.
    frame->GetActiveChildFrame()->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(frame->GetActiveDocument(), docs[2]);

    QMenu* window = frame->Actions().FindMenu(QStringLiteral("Window"));
    ASSERT_NE(window, nullptr);
    // The window entries follow New Window, Cascade, Tile and a separator, numbered in the order of
    // opening.
    const auto entries = [window] {
        emit window->aboutToShow();
        QList<QAction*> list;
        bool after = false;
        for (QAction* a : window->actions()) {
            if (a->isSeparator() && a->isVisible())
                after = true;
            else if (after)
                list.append(a);
        }
        return list;
    };
    QList<QAction*> list = entries();
    ASSERT_EQ(list.size(), 3);
    const QStringList titles = {"&1 alpha.skmr-dat", "&2 beta.skmr-dat", "&3 gamma.skmr-dat"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->text(), titles[i]);
        EXPECT_TRUE(list[i]->isCheckable());
        EXPECT_EQ(list[i]->isChecked(), i == 2) << i;
    }
    // Each entry brings its window to the front, maximised like the one before, and then shows checked.
    for (int i : {0, 1, 2, 0}) {
        entries()[i]->trigger();
        QApplication::processEvents();
        EXPECT_EQ(frame->GetActiveDocument(), docs[std::size_t(i)]) << i;
        EXPECT_TRUE(frame->GetActiveChildFrame()->isMaximized()) << i;
        list = entries();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(list[k]->isChecked(), k == i) << i << ", " << k;
    }
    // A minimised window is restored when chosen.
    frame->GetActiveChildFrame()->showMinimized();
    entries()[1]->trigger();
    entries()[0]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame->GetActiveDocument(), docs[0]);
    EXPECT_FALSE(frame->GetActiveChildFrame()->isMinimized());
    // A closed window leaves the list.
    m_Shell.CloseAllDocuments();
    QApplication::processEvents();
    EXPECT_TRUE(entries().isEmpty());
}
