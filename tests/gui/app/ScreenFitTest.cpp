// The main window on a 1,280 x 800 screen, under the X platform (in Xvfb: ctest runs these tests
// as test_gui_app_x; offscreen, whose fonts and screen differ, they skip): on the first start the
// whole window and its status bar lie within the screen's available area; with a document open and
// ten recent files the File menu is one column, within the screen, below the menu bar.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "commands/OwnedWindows.h"
#include "kit/MessageBox.h"
#include "kit/NumericSpinCntrlDblProps.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"

namespace {

bool OnX()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

}   // namespace

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnX()) GTEST_SKIP() << "needs the X platform (test_gui_app_x runs it in Xvfb)";
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }
    void TearDown() override
    {
        if (m_Shell.MainFrame()) m_Shell.CloseAllDocuments();
    }
    // The program as main() starts it (kept window state, the frame shown), without the About box.
    void Start(const QStringList& files = {})
    {
        CShell::SStartOptions options;
        options.keepWindowState = true;
        ASSERT_TRUE(m_Shell.InitInstance(files, options));
        // The frame is fitted again once a window manager has given its borders.
        QTest::qWait(500);
    }
    QRect Available() const { return m_Shell.MainFrame()->screen()->availableGeometry(); }

    CTempSettings m_Settings;
    QTemporaryDir m_Dir;
    CShell m_Shell;
};

TEST_F(ScreenFit, TheMainWindowAndItsStatusBarLieWithinTheScreenOnTheFirstStart)
{
    Start();
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_TRUE(frame->isVisible());
    const QRect screen = Available();
    EXPECT_TRUE(screen.contains(frame->frameGeometry()))
        << frame->frameGeometry().x() << "," << frame->frameGeometry().y() << " " << frame->frameGeometry().width()
        << "x" << frame->frameGeometry().height() << " on " << screen.width() << "x" << screen.height();
    QStatusBar* bar = frame->statusBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(screen.contains(GlobalRect(bar)));
    // Not a small window either: the width the program asks for where the screen has it.
    EXPECT_GE(frame->width(), std::min(1200, screen.width()) - 1);
    EXPECT_GE(frame->frameGeometry().height(), screen.height() * 9 / 10);
}

TEST_F(ScreenFit, WithTenRecentFilesTheFileMenuIsOneColumnBelowTheMenuBar)
{
    Start();
    CMainFrame* frame = m_Shell.MainFrame();
    // Ten recordings opened one after another (long names, as a user's are), the last one left open.
    QDir(m_Dir.path()).mkpath(QStringLiteral("experiments/2024-05-17 slice recordings"));
    std::string last;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "cell" + std::to_string(i + 1) + "_whole_cell_current_clamp";
        const std::string written = WriteTwoTraceRecording(m_Dir, 2, name);
        last = (std::filesystem::path(m_Dir.path().toStdString()) / "experiments/2024-05-17 slice recordings" /
                std::filesystem::path(written).filename())
                   .string();
        std::filesystem::rename(written, last);
        CDocument* doc = m_Shell.OpenDocumentFile(last);
        ASSERT_NE(doc, nullptr);
        if (i < 9) m_Shell.CloseDocument(doc);
        QApplication::processEvents();
    }
    ASSERT_EQ(m_Shell.RecentFiles().Files().size(), 10);

    QMenu* file = frame->Actions().FindMenu(QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    frame->menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
    QTest::qWait(100);
    const QRect menu = file->geometry();
    const QRect screen = Available();
    EXPECT_TRUE(screen.contains(menu)) << menu.y() << "+" << menu.height() << " on " << screen.height();
    // Below the menu bar, not over it.
    EXPECT_GE(menu.top(), GlobalRect(frame->menuBar()).bottom());
    // One column: every item starts at the same x and lies within the menu, Exit included.
    QAction* exit = nullptr;
    int left = -1;
    for (QAction* a : file->actions()) {
        if (!a->isVisible()) continue;
        const QRect r = file->actionGeometry(a);
        if (left < 0) left = r.left();
        EXPECT_EQ(r.left(), left) << a->text().toStdString();
        EXPECT_LE(r.bottom(), file->height()) << a->text().toStdString();
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Exit")) exit = a;
    }
    ASSERT_NE(exit, nullptr);
    // Every recent file is in the menu.
    int recent = 0;
    for (QAction* a : file->actions())
        if (a->isVisible() && a->data().toString().endsWith(QStringLiteral(".skmr-dat"))) ++recent;
    EXPECT_EQ(recent, 10);
    file->hide();
}

// Under a window manager (openbox, as a user's desktop has one), which frames every window and gives
// it a title bar: a window and a dialog opened from the menus, and a message box, lie with their
// frames below the main window's menu bar, never over it, and each is wide enough for its title bar
// to show the title whole beside its buttons.
class ScreenFitUnderAWindowManager : public ScreenFit {
protected:
    void SetUp() override
    {
        ScreenFit::SetUp();
        if (IsSkipped()) return;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) GTEST_SKIP() << "needs openbox (scripts/install-deps --tests installs it)";
        m_Wm.start(openbox, {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_Wm.waitForStarted(5000));
        QTest::qWait(1000);   // the manager takes the screen
    }
    void TearDown() override
    {
        ScreenFit::TearDown();
        if (m_Wm.state() != QProcess::NotRunning) {
            m_Wm.terminate();
            if (!m_Wm.waitForFinished(3000)) m_Wm.kill();
        }
    }
    // Waits until the manager has framed window (its frame taller than the window) and has caught up
    // with the window's own last resize: the frame's margins stay the same for a while (a message box
    // sizes itself again as it shows, and a busy manager frames the earlier size first).
    static bool Framed(const QWidget* window)
    {
        QMargins last;
        int steady = 0;
        return QTest::qWaitFor(
            [&] {
                const QRect f = window->frameGeometry(), g = window->geometry();
                const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                                 f.bottom() - g.bottom());
                steady = m == last && m.top() > 0 ? steady + 1 : 0;
                last = m;
                QTest::qWait(20);
                return steady >= 5;
            },
            5000);
    }
    // The frame clears the menu bar, and the window is wide enough for its whole title in the title
    // bar's bold font beside the frame's four buttons (each about as wide as the title bar is tall).
    void Check(const QWidget* window)
    {
        SCOPED_TRACE(window->windowTitle().toStdString());
        ASSERT_TRUE(Framed(window));
        const QRect frame = window->frameGeometry();
        const QRect menus = GlobalRect(m_Shell.MainFrame()->menuBar());
        EXPECT_FALSE(frame.intersects(menus))
            << "frame at y " << frame.top() << ", menus " << menus.top() << ".." << menus.bottom();
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int titleBar = frame.height() - window->height();
        const int wanted = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * titleBar;
        EXPECT_GE(frame.width(), wanted);
    }
    QProcess m_Wm;
};

TEST_F(ScreenFitUnderAWindowManager, NewWindowsAndMessagesKeepClearOfTheMenusWithWholeTitles)
{
    Start({QString::fromStdString(WriteTwoTraceRecording(m_Dir, 2, "two"))});
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_TRUE(Framed(frame));
    m_Shell.Commands().UpdateAll();
    // A modeless window without a parent.
    QAction* hist = FindMenuItem(frame, {"Analyse (external data)", "Histogram"});
    ASSERT_NE(hist, nullptr);
    hist->trigger();
    QWidget* window = m_Shell.Commands().Host().OwnedWindow(kGeneralHist);
    ASSERT_NE(window, nullptr);
    Check(window);
    window->close();
    // A message box and a modal dialog.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        OnNextModal([&](QWidget* box) {
            Check(box);
            checked = true;
            static_cast<QDialog*>(box)->accept();
        });
        AfxMessageBox(QStringLiteral("Done."), MB_ICONINFORMATION);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked; }, 8000));
    checked = false;
    OnNextModal([&](QWidget* dlg) {
        Check(dlg);
        checked = true;
        static_cast<QDialog*>(dlg)->reject();
    });
    CNumericSpinCntrlDblProps props(frame);
    props.exec();
    EXPECT_TRUE(checked);
}

// A recording named on the command line opens once the main window is framed: the dialog its reader
// shows at opening lies below the menu bar as the framed window has it, not over it.
TEST_F(ScreenFitUnderAWindowManager, TheDetailsOfAFileNamedAtStartKeepClearOfTheMenus)
{
    if (!skmtest::HaveFixtures()) GTEST_SKIP() << skmtest::FixturesMissingText();
    QuietOpen = 0;
    bool checked = false;
    OnNextModal([&](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Waveform Audio"));
        Check(dlg);
        checked = true;
        static_cast<QDialog*>(dlg)->accept();
    });
    Start({QString::fromStdString(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav")});
    EXPECT_TRUE(checked);
}
