// The 3-D graph of outside data opened from its menu item in the empty main window: each use opens
// another spreadsheet window, which graphs what is pasted into it.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/MainFrame.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/gl/FreeForm3D.h"
#include "graphs/gl/GLScatterGraph.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

class Gl3DMenuTest : public ShellTest {
protected:
    Gl3DMenuTest() { m_Register = nullptr; }
    // Analyse (external data) > 3D graph and cluster: its new spreadsheet window.
    CFreeForm3D* OpenSheet()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "3D graph and cluster"});
        if (!item) return nullptr;
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CFreeForm3D*>(m_Shell.Commands().Host().OwnedWindow(kFreeForm3D));
    }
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
    QPointer<CFreeForm3D> w = OpenSheet();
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

namespace {
// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
}   // namespace

// Each clustering result is drawn in the graph while the cluster dialog is still open, so that the
// user sees the clusters before choosing OK or Cancel: two well-separated groups of 20 rows.
TEST_F(Gl3DMenuTest, ClusterColoursShowInTheGraphWhileTheClusterDialogIsOpen)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    QPointer<CFreeForm3D> w = OpenSheet();
    ASSERT_NE(w, nullptr);
    QString text;
    for (int i = 0; i < 40; ++i) {
        const double c = i < 20 ? 0.0 : 100.0;
        text += QString("%1\t%2\t%3\n").arg(c + (i % 5) * 0.3).arg(c + (i % 7) * 0.2).arg(c + (i % 3) * 0.4);
    }
    QApplication::clipboard()->setText(text);
    w->findChild<QPushButton*>(QStringLiteral("paste"))->click();
    ASSERT_EQ(w->GetNumPoints(), 40);
    CGLSelectableScatterGraph* g = w->Graph();
    CPaintCounter counter;
    g->installEventFilter(&counter);
    QApplication::processEvents();
    int paintsWhileOpen = 0, clusters = 0;
    COLORREF first = 0, last = 0;
    OnNextModal([&](QWidget* c) {
        auto* cluster = qobject_cast<CClusterCtrl*>(c);
        ASSERT_NE(cluster, nullptr);
        // The dialog clustered as it opened; run it once more and let the window system deliver.
        counter.paints = 0;
        cluster->ClusterButton()->click();
        QApplication::processEvents();
        paintsWhileOpen = counter.paints;
        clusters = cluster->m_K;
        first = w->m_pPointColours[0];
        last = w->m_pPointColours[39];
        cluster->accept();
    });
    w->ClusterButton()->click();
    QApplication::processEvents();
    g->removeEventFilter(&counter);
    EXPECT_EQ(clusters, 2);
    EXPECT_NE(first, last);
    EXPECT_GT(paintsWhileOpen, 0);
    w->close();
    QApplication::processEvents();
}
