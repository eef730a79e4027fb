// Every status-bar prompt of the command table shows whole in the main window's status bar, as the
// bar lays it out when the mouse is over the command's item: at the window's first-start size
// (1,200 px wide) and over the whole of a 1,280 x 800 screen, with a recording open and no mouse mode
// running. Under the X platform, whose fonts a user sees (ctest test_gui_app_x); offscreen it skips.
#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"

namespace prompts_whole {

// The room the status bar gives its message: from its left margin to the first pane or size grip
// shown on its right (as the bar draws a message, clipped there).
int MessageRoom(const QStatusBar& bar)
{
    int right = bar.width() - 12;
    for (QWidget* child : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->x() > bar.width() / 3) right = std::min(right, child->x() - 2);
    return right - 6;
}

// The words of text that do not fit in room px.
QString LostWords(const QFontMetrics& fm, const QString& text, int room)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QString shown;
    for (int i = 0; i < words.size(); ++i) {
        const QString next = shown.isEmpty() ? words[i] : shown + QLatin1Char(' ') + words[i];
        if (fm.horizontalAdvance(next) > room) return words.mid(i).join(QLatin1Char(' '));
        shown = next;
    }
    return {};
}

}   // namespace prompts_whole

class ScreenFitPrompts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the X platform (test_gui_app_x runs it in Xvfb)";
        QuietOpen = 1;
    }
    void TearDown() override
    {
        if (m_Shell.MainFrame()) m_Shell.CloseAllDocuments();
    }

    CTempSettings m_Settings;
    QTemporaryDir m_Dir;
    CShell m_Shell;
};

TEST_F(ScreenFitPrompts, EveryPromptShowsWholeAtTheFirstStartSizeAndOnA1280By800Screen)
{
    CShell::SStartOptions options;
    options.keepWindowState = true;
    ASSERT_TRUE(m_Shell.InitInstance({}, options));
    ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir)), nullptr);
    QTest::qWait(500);   // fitted again once a window manager has given its borders
    CMainFrame* frame = m_Shell.MainFrame();
    QStatusBar* bar = frame->statusBar();
    const QFontMetrics fm(bar->font());
    CCommandTable& commands = m_Shell.Commands();
    const QRect screen = frame->screen()->availableGeometry();
    int prompts = 0;
    EXPECT_EQ(frame->width(), std::min(1200, screen.width()));
    // The first-start size, then the whole screen.
    for (const int width : {frame->width(), screen.width()}) {
        SCOPED_TRACE(std::to_string(width) + " px wide");
        frame->resize(width, frame->height());
        QApplication::processEvents();
        ASSERT_EQ(frame->width(), width);
        for (const int id : commands.Ids()) {
            const char* prompt = CommandPrompt(id);
            QAction* item = commands.Action(id);
            if (!prompt || !*prompt || !item) continue;
            ++prompts;
            item->showStatusText(frame->menuBar());
            QApplication::processEvents();
            const QString text = bar->currentMessage();
            EXPECT_EQ(text, QString::fromUtf8(prompt));
            const int room = prompts_whole::MessageRoom(*bar);
            const QString lost = prompts_whole::LostWords(fm, text, room);
            EXPECT_TRUE(lost.isEmpty()) << CommandIdName(id) << ": \"" << text.toStdString() << "\" needs "
                                        << fm.horizontalAdvance(text) << " px, the status bar has " << room
                                        << "; it loses \"" << lost.toStdString() << "\"";
        }
    }
    EXPECT_GT(prompts, 300);
    bar->clearMessage();
}
