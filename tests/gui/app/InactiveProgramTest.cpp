// The windows that follow the active recording while the program is not the active application: a
// user who turns to another program's window finds them as they were (their drawings, their texts and
// the recording they follow), and nothing changes on coming back. Without a window manager the same
// happens whenever a dialog closes and the activation is given back a moment later.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QStringList>

#include "DrawingSurfaces.h"
#include "app/MainFrame.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"

namespace {

class InactiveProgramTest : public ShellTest {
protected:
    InactiveProgramTest() { m_Register = nullptr; }   // the program's own document classes
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
};

TEST_F(InactiveProgramTest, WindowsFollowingTheRecordingKeepItWhileAnotherProgramIsActive)
{
    CDocument* doc = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir));
    ASSERT_NE(doc, nullptr);
    std::vector<std::pair<QString, QWidget*>> windows;
    for (const QString& item :
         {QStringLiteral("Event edit/Rhythm in data"), QStringLiteral("Event edit/Threshold"),
          QStringLiteral("Event edit/Hill-valley analysis"), QStringLiteral("View/Cycle trace view")}) {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), item.split(QLatin1Char('/')));
        ASSERT_TRUE(a && a->isEnabled()) << item.toStdString();
        const QWidgetList before = QApplication::topLevelWidgets();
        a->trigger();
        QApplication::processEvents();
        QWidget* opened = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w)) opened = w;
        ASSERT_NE(opened, nullptr) << item.toStdString();
        windows.emplace_back(item, opened);
    }
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    // What each window's drawings show.
    const auto looks = [&] {
        std::vector<std::vector<QImage>> images;
        for (const auto& w : windows) {
            images.emplace_back();
            for (QWidget* s : w.second->findChildren<QWidget*>())
                if (s->isVisible() && IsDrawingSurface(s)) images.back().push_back(s->grab().toImage());
        }
        return images;
    };
    const std::vector<std::vector<QImage>> active = looks();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ASSERT_FALSE(active[i].empty()) << windows[i].first.toStdString();
        EXPECT_GT(ColoursDrawn(active[i].front()), 1) << windows[i].first.toStdString() << " draws nothing";
    }

    // Another program's window comes to the front: Qt tells the application it is no longer active
    // (the event a platform without application states sends when its last window loses the focus).
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    QApplication::processEvents();
    EXPECT_EQ(m_Shell.GetActiveDocument(), doc);
    const std::vector<std::vector<QImage>> inactive = looks();
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_TRUE(inactive[i] == active[i])
            << windows[i].first.toStdString() << " changed while the program was inactive";

    // Back to the program.
    QEvent activate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &activate);
    QApplication::processEvents();
    EXPECT_EQ(m_Shell.GetActiveDocument(), doc);
    const std::vector<std::vector<QImage>> back = looks();
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_TRUE(back[i] == active[i]) << windows[i].first.toStdString() << " changed on coming back";
    for (const auto& w : windows) w.second->close();
}

}   // namespace
