// File > Exit with the program's modeless windows open: every kind that its menu item opens on a
// recording with events closes, and the program's event loop ends. A modeless window stays in front
// of the main window (it is one of its windows).
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "support/ShellFixture.h"
#include "support/TransformShellFixture.h"
#include "view/AnalysisLaunch.h"

class ProgramExitTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 2; }
    float SourceSample(int t, int i) const override { return float((i % 200 < 3 ? 5 : 0) + t); }
};

TEST_F(ProgramExitTest, FileExitClosesEveryModelessWindowAndEndsTheProgram)
{
    for (int chan : {0, 1})
        for (int at = 100; at < 1900; at += 200)
            m_Doc->EventChans().AddEvent(chan, std::make_unique<CEventSK>(at, at + 3, 0.0f, 0, 0));
    CCommandTable& commands = m_Shell.Commands();
    // A question or dialog that a command shows before its window is cancelled.
    QTimer cancel;
    cancel.setInterval(5);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    cancel.start();
    std::vector<int> opened;
    std::string notOpened;
    // The commands that open modeless windows: those kept closed while their window is open, the
    // view's analysis windows and the spike detection by threshold.
    for (int id : commands.Ids()) {
        EOwnedWnd slot = commands.WindowOf(id);
        if (slot == kNoOwnedWnd) slot = AnalysisLaunchSlot(id);
        if (slot == kNoOwnedWnd && id == ID_SPIKE_DETECT_THRESHOLD) slot = kSpikeDetectThresh;
        commands.UpdateAll();
        QAction* item = commands.Action(id);
        if (slot == kNoOwnedWnd || !item) continue;
        if (!item->isEnabled()) {
            notOpened += item->text().toStdString() + " (disabled); ";
            continue;
        }
        item->trigger();
        QApplication::processEvents();
        QWidget* w = commands.Host().OwnedWindow(slot);
        // The next command works on the active view again, as after a click on the main window.
        m_Shell.MainFrame()->activateWindow();
        QApplication::processEvents();
        if (!w || !w->isVisible()) {
            notOpened += item->text().toStdString() + "; ";
            continue;
        }
        opened.push_back(id);
        // One of the main window's windows: the window system keeps it in front of it.
        EXPECT_EQ(w->parentWidget(), m_Shell.MainFrame()) << id;
        EXPECT_TRUE(w->isWindow()) << id;
        if (w->windowHandle()) {
            EXPECT_EQ(w->windowHandle()->transientParent(), m_Shell.MainFrame()->windowHandle()) << id;
        }
    }
    cancel.stop();
    // The windows the program's first users left open, and the others that open on this recording.
    for (int id : {ID_SPIKE_DETECT_THRESHOLD, ID_LAUNCH_EVENT_TRIGGERED_SCOPE})
        EXPECT_NE(std::find(opened.begin(), opened.end(), id), opened.end()) << id << " not opened: " << notOpened;
    EXPECT_GE(opened.size(), 5u) << "not opened: " << notOpened;

    QAction* exitItem = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Exit")});
    ASSERT_NE(exitItem, nullptr);
    QTimer::singleShot(0, exitItem, &QAction::trigger);
    // Should a window stay, the loop would not end: it is ended with 1 after 10 s.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->windowTitle().toStdString();
    QApplication::processEvents();
    for (int id : opened) EXPECT_EQ(commands.Host().OwnedWindow(commands.WindowOf(id)), nullptr) << id;
}
