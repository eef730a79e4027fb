// The 3-D graph of outside data opened from its menu item in the empty main window: each use opens
// another spreadsheet window, which graphs what is pasted into it.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "support/ShellFixture.h"
#include "support/KitTestSupport.h"
#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "graphs/gl/FreeForm3D.h"
#include "graphs/gl/GLScatterGraph.h"

class Gl3DMenuTest : public ShellTest {
protected:
    Gl3DMenuTest() { m_Register = nullptr; }
};

TEST_F(Gl3DMenuTest, GraphAndClusterOfOutsideDataFromItsMenuItem)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "3D graph and cluster"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    QPointer<CFreeForm3D> first = qobject_cast<CFreeForm3D*>(commands.Host().OwnedWindow(kFreeForm3D));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("3D Graph and Cluster: External Data"));
    QApplication::clipboard()->setText(QStringLiteral("1\t10\t100\n2\t20\t200\n3\t30\t300\n"));
    first->findChild<QPushButton*>(QStringLiteral("paste"))->click();
    CGLSelectableScatterGraph* g = first->Graph();
    ASSERT_EQ(g->GetCount(), 3);
    EXPECT_FLOAT_EQ(g->GetY(2), 30.f);
    EXPECT_FLOAT_EQ(g->GetZMax(), 300.f);
    // The command is greyed while its window is open, and enabled again when it closes.
    commands.UpdateAll();
    EXPECT_FALSE(item->isEnabled());
    first->close();
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull());
    commands.UpdateAll();
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(Gl3DMenuTest, ANumberBeyondTheSheetsRangeIsAskedAboutNotGraphedAsInfinity)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "3D graph and cluster"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    QPointer<CFreeForm3D> w = qobject_cast<CFreeForm3D*>(commands.Host().OwnedWindow(kFreeForm3D));
    ASSERT_NE(w, nullptr);
    // 1e39 is a number, but none that the sheet's single-precision values can hold.
    QString question;
    WhenShown<QMessageBox>([&question](QMessageBox* box) {
        question = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    QApplication::clipboard()->setText(QStringLiteral("1\t2\t3\n4\t1e39\t6\n7\t8\t9\n"));
    w->findChild<QPushButton*>(QStringLiteral("paste"))->click();
    EXPECT_EQ(question, QStringLiteral("Reading data skipped 0 empty rows, 0 uneven rows and 1 rows with "
                                       "non-numeric data.\nContinue?"));
    CGLSelectableScatterGraph* g = w->Graph();
    ASSERT_EQ(g->GetCount(), 2);
    EXPECT_FLOAT_EQ(g->GetYMax(), 8.f);
    EXPECT_EQ(w->GetSheetText(), "1.000000\t2.000000\t3.000000\r\n7.000000\t8.000000\t9.000000\r\n");
    w->close();
    QApplication::processEvents();
}
