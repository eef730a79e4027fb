// The main toolbar's axis buttons (Up, Dn, G+, G-, A) follow the axis selection at once: after
// Traces > Select axes leaves no axis selected they are greyed; a click in an axis selects it and
// enables them, so that G+ works without the menus being opened first; a Ctrl-click that leaves no
// axis selected greys them again.
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/SelectTraces.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {

const int kAxisButtons[] = {ID_TRACE_MOVE_UP, ID_TRACE_MOVE_DOWN, ID_TRACE_INCREASE_GAIN, ID_TRACE_DECREASE_GAIN,
                            ID_TRACE_AUTOSCALE};

class AxisToolbarTest : public ShellTest {
protected:
    AxisToolbarTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CDocument* d = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 2, "axes"));
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(d).front()->GetView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    // The toolbar's button of a command.
    QAction* Button(int id)
    {
        for (QAction* a : m_Shell.Commands().Actions(id))
            if (qobject_cast<QToolBar*>(a->parent())) return a;
        return nullptr;
    }
    // Whether every axis button shows enabled (n of 5).
    int EnabledButtons()
    {
        int n = 0;
        for (int id : kAxisButtons) n += Button(id) && Button(id)->isEnabled() ? 1 : 0;
        return n;
    }
    void ClickAxis(int p, Qt::KeyboardModifiers mods = {})
    {
        CVertAxis* a = view->GetAxis(p);
        QTest::mouseClick(a, Qt::LeftButton, mods, QPoint(5, a->height() / 2));   // the left half
        QApplication::processEvents();
    }

    CSkelmora* view = nullptr;
};

TEST_F(AxisToolbarTest, ButtonsFollowEveryChangeOfTheSelection)
{
    for (int id : kAxisButtons) ASSERT_NE(Button(id), nullptr) << id;
    // Traces > Select axes with the text cleared: no axis selected.
    CModalSequence clear({[](QWidget* w) {
        auto* d = qobject_cast<CSelectTraces*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        d->Edit()->clear();
        d->accept();
    }});
    m_Shell.Commands().UpdateAll();
    QAction* select = FindMenuItem(m_Shell.MainFrame(), {"Traces", "Select axes"});
    ASSERT_NE(select, nullptr);
    select->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(clear.Done());
    ASSERT_FALSE(view->AnyAxisSelected());
    EXPECT_EQ(EnabledButtons(), 0);
    // Opening the Traces menu changes nothing.
    emit m_Shell.MainFrame()->Actions().FindMenu(QStringLiteral("Traces"))->aboutToShow();
    EXPECT_EQ(EnabledButtons(), 0);

    // A click in axis 1 selects it: the buttons are enabled at once and G+ halves the axis's span.
    ClickAxis(0);
    ASSERT_TRUE(view->GetAxis(0)->m_bSelected);
    EXPECT_EQ(EnabledButtons(), 5);
    const double span = view->GetAxis(0)->m_Max - view->GetAxis(0)->m_Min;
    Button(ID_TRACE_INCREASE_GAIN)->trigger();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->GetAxis(0)->m_Max - view->GetAxis(0)->m_Min, span / 2);

    // A Ctrl-click on the only selected axis deselects it: the buttons grey again.
    ClickAxis(0, Qt::ControlModifier);
    ASSERT_FALSE(view->AnyAxisSelected());
    EXPECT_EQ(EnabledButtons(), 0);
    // Selected from code (an analysis window choosing its trace): enabled again.
    view->OnTraceSelected(1);
    EXPECT_EQ(EnabledButtons(), 5);
}

}   // namespace
