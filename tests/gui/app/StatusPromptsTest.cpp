// The status-bar prompts of menu items and toolbar buttons: the main window's actions carry them as
// status tips, and hovering an item shows its prompt in the status bar's message pane. Every command
// that a menu, toolbar or key carries is in the prompt list (with its prompt, or among those that
// have none), so that a new command cannot come without one.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QToolBar>

#include "app/MainFrame.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include <QMenu>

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

TEST_F(StatusPromptsTest, EveryCommandOfTheMenusToolbarsAndKeysHasItsPromptListed)
{
    CCommandTable& commands = m_Shell.Commands();
    QStatusBar* bar = m_Shell.MainFrame()->statusBar();
    int withItems = 0;
    for (const int id : commands.Ids()) {
        const std::vector<QAction*> actions = commands.Actions(id);
        if (actions.empty()) continue;
        ++withItems;
        const char* name = CommandIdName(id);
        SCOPED_TRACE(name ? name : std::to_string(id));
        EXPECT_TRUE(CommandPromptListed(id)) << "a command of the menus, toolbars or keys without its prompt";
        const QString prompt = QString::fromUtf8(CommandPrompt(id) ? CommandPrompt(id) : "");
        for (QAction* a : actions) {
            EXPECT_EQ(a->statusTip(), prompt);
            // Hovering a menu item shows the prompt (or clears the pane when the command has none).
            if (auto* menu = qobject_cast<QMenu*>(a->parent()); menu && !prompt.isEmpty()) {
                bar->clearMessage();
                a->showStatusText(m_Shell.MainFrame()->menuBar());
                EXPECT_EQ(bar->currentMessage(), prompt);
            }
        }
    }
    EXPECT_GT(withItems, 300);
}

TEST_F(StatusPromptsTest, PromptsOfSoundAudioPhasePlaneAndAlignment)
{
    const struct {
        int id;
        const char* prompt;
    } cases[] = {
        {ID_SOUND_PLAY, "Plays display as sound at data sample rate or 500 Hz, whichever is greater."},
        {ID_SOUND_PLAY_5K, "Play display as sound with 5 KHz sample rate."},
        {ID_SOUND_PLAY_11K, "Play display as sound with 11.025 KHz sample rate."},
        {ID_SOUND_STOP, "Stop playing sound."},
        {ID_WRITE_WAV, "Make an audio (WAV) format file from 1 or 2 channels of data."},
        {ID_ANALYSE_PHASE_PLANE, "Plot the phase plane (dV/dt versus V) of visible data for a selected trace."},
        {ID_TRANSFORM_ALIGN_BASELINES, "Align trace baselines so that selected portions of all traces have same "
                                       "average value OR shift axes to align trace locations"},
        {ID_EVENT_DELETE_CHAN_C, "Delete event channel c"},
        {ID_DATA_AREA_50, "Trace axes spaced vertically across the the lower 50% of the view."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandIdName(c.id));
        QAction* a = m_Shell.Commands().Action(c.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(c.prompt));
    }
}

}   // namespace
