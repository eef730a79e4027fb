// The status-bar prompts of menu items and toolbar buttons: the main window's actions carry them as
// status tips, and hovering an item shows its prompt in the status bar's message pane.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QToolBar>

#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "support/KitTestSupport.h"

namespace {

class StatusPromptsTest : public ShellTest {
protected:
    StatusPromptsTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir)), nullptr);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
};

TEST_F(StatusPromptsTest, MenuItemsCarryTheirPromptsAndHoverShowsThem)
{
    struct SCase {
        const char* path;
        const char* prompt;   // "" for an item without a prompt
    };
    const SCase cases[] = {
        {"File/New/User-defined", "Make a new single-trace file with user-defined content."},
        {"File/Info", "Show information about the data in the current file."},
        {"Edit/Save/View (bitmap: png)", "Save view to file as bitmap image (png)"},
        {"Transform/Trace timeshift", "Shift trace(s) forward or backward in time."},
        {"Analyse/Measure Data/Click-and-list", "Show time and all trace values at click point"},
        {"File/Open...", ""},
        {"View/Matrix view", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        QAction* a = FindMenuItem(m_Shell.MainFrame(), QString::fromLatin1(c.path).split(QLatin1Char('/')));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(c.prompt));
    }
    // An item whose name holds a slash.
    QAction* axes = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("View"), QStringLiteral("Show/Hide"),
                                                       QStringLiteral("Axes")});
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->statusTip(), QStringLiteral("Show/hide vertical and horizontal axes."));

    // The toolbar button of a command with a prompt carries it too.
    QAction* box = nullptr;
    for (QToolBar* bar : m_Shell.MainFrame()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->data().toInt() == ID_ANALYSE_MEASURE_BOX) box = a;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->statusTip(), QStringLiteral("Draw a box with the mouse to measure voltages and times"));

    // Hovering an item (the menu sends its status tip) shows the prompt in the message pane.
    QStatusBar* bar = m_Shell.MainFrame()->statusBar();
    QAction* info = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Info")});
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->showStatusText(m_Shell.MainFrame()->menuBar()));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Show information about the data in the current file."));
}

}   // namespace
