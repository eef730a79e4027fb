// The frame's size, position and toolbars and the document windows' maximised state outlive the
// session (kept in a temporary settings folder here); the first document window of a session opens
// maximised.
#include "support/ShellFixture.h"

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
    const QRect placed(40, 50, 900, 600);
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
