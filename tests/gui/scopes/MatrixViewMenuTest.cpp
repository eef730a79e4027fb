// View > Matrix view on a five-trace recording opened by the shell offscreen: one window however
// often the command runs, the cells' traces for several layouts set with Config, Cancel keeping the
// cells, the traces and events drawn in their cells, and the window following the active view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "kit/ClrButton.h"
#include "scopes/ArrayView.h"
#include "support/KitTestSupport.h"
#include "view/ArrayViewConfig.h"
#include "view/Skelmora.h"

namespace {

class MatrixViewMenuTest : public ShellTest {
protected:
    MatrixViewMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        doc = Open(WriteTwoTraceRecording(m_Dir, 5, "five"));
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    CDataDoc* Open(const std::string& path)
    {
        CDocument* d = m_Shell.OpenDocumentFile(path);
        QApplication::processEvents();
        return d ? d->AsDataDoc() : nullptr;
    }
    CSkelmora* ViewOf(CDataDoc* d)
    {
        return CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(d).front()->GetView());
    }
    bool MatrixViewCommand()
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("View"), QStringLiteral("Matrix view")});
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    CArrayView* Matrix()
    {
        return qobject_cast<CArrayView*>(m_Shell.Commands().Host().OwnedWindow(kArrayView));
    }
    static int OpenMatrixViews()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<CArrayView*>(w) && w->isVisible() ? 1 : 0;
        return n;
    }

    // What the layout dialog started with, and what it showed as the number of traces.
    struct SDialogSeen {
        int rows = 0, cols = 0, start = 0;
        bool byColumns = false, corners = false;
        QString shown;
    };
    // Config: the dialog gets the layout (or is cancelled); returns what it started with.
    SDialogSeen Configure(int rows, int cols, bool byColumns, int start, bool corners, bool ok = true)
    {
        SDialogSeen seen;
        WhenShown<CArrayViewConfig>([&](CArrayViewConfig* dlg) {
            seen.rows = dlg->RowsEdit()->value();
            seen.cols = dlg->ColsEdit()->value();
            seen.start = dlg->StartCellEdit()->value();
            seen.byColumns = dlg->ByColumnsButton()->isChecked();
            seen.corners = dlg->BlankCornersCheck()->isChecked();
            dlg->RowsEdit()->setValue(rows);
            dlg->ColsEdit()->setValue(cols);
            (byColumns ? dlg->ByColumnsButton() : dlg->ByRowsButton())->setChecked(true);
            dlg->StartCellEdit()->setValue(start);
            dlg->BlankCornersCheck()->setChecked(corners);
            seen.shown = dlg->TracesShownEdit()->text();
            ok ? dlg->accept() : dlg->reject();
        });
        Matrix()->ConfigButton()->click();
        QApplication::processEvents();
        return seen;
    }

    CDataDoc* doc = nullptr;
    CSkelmora* view = nullptr;
};

TEST_F(MatrixViewMenuTest, OneWindowWhoseConfigLaysOutTheCells)
{
    ASSERT_TRUE(MatrixViewCommand());
    ASSERT_NE(Matrix(), nullptr);
    CArrayView* matrix = Matrix();
    EXPECT_EQ(matrix->windowTitle(), QStringLiteral("Trace Matrix View"));
    EXPECT_EQ(matrix->OwnerView(), view);
    // A new recording's layout: one cell with trace 1.
    EXPECT_EQ(matrix->GetRows(), 1);
    EXPECT_EQ(matrix->GetCols(), 1);
    EXPECT_EQ(matrix->GetCellTraces(), std::vector<int>{0});
    // The command again, and again while minimised: the same window, restored.
    ASSERT_TRUE(MatrixViewCommand());
    matrix->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(MatrixViewCommand());
    EXPECT_EQ(Matrix(), matrix);
    EXPECT_FALSE(matrix->isMinimized());
    EXPECT_EQ(OpenMatrixViews(), 1);

    // The dialog starts from a stored 1 x 1 layout at ceil(sqrt(5)) = 3 rows and columns.
    const SDialogSeen first = Configure(2, 3, false, 2, true);
    EXPECT_EQ(first.rows, 3);
    EXPECT_EQ(first.cols, 3);
    EXPECT_EQ(first.start, 1);
    EXPECT_FALSE(first.byColumns);
    EXPECT_FALSE(first.corners);

    // Layouts of the five traces: cells row after row, -1 empty; the dialog's count of traces shown.
    struct SCase {
        int rows, cols;
        bool byColumns;
        int start;
        bool corners;
        std::vector<int> cells;
        const char* shown;
    };
    const SCase cases[] = {
        // Corners 2, 3 and 5 of 2 x 3 stay empty; cell 0 is skipped.
        {2, 3, false, 2, true, {-1, 0, -1, -1, 1, -1}, "2"},
        {2, 3, true, 1, false, {0, 2, 4, 1, 3, -1}, "5"},
        // 3 x 2 by rows: corners 1, 4 and 5.
        {3, 2, false, 1, true, {0, -1, 1, 2, -1, -1}, "3"},
        // Trace 5 does not fit.
        {2, 2, false, 1, false, {0, 1, 2, 3}, "4"},
        {1, 5, true, 1, false, {0, 1, 2, 3, 4}, "5"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << (c.byColumns ? " by columns" : " by rows")
                                        << " from " << c.start << (c.corners ? " blank corners" : ""));
        const SDialogSeen seen = Configure(c.rows, c.cols, c.byColumns, c.start, c.corners);
        EXPECT_EQ(seen.shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(matrix->GetRows(), c.rows);
        EXPECT_EQ(matrix->GetCols(), c.cols);
        EXPECT_EQ(matrix->GetCellTraces(), c.cells);
        // Stored in the document, where the next dialog starts.
        EXPECT_EQ(doc->GetMatrixCells(), c.cells);
        EXPECT_EQ(doc->GetMatrixStartCell(), c.start - 1);
    }

    // The next dialog starts from the stored layout; Cancel keeps the cells.
    Configure(2, 3, false, 2, true);
    const SDialogSeen cancelled = Configure(3, 3, false, 1, false, false);
    EXPECT_EQ(cancelled.rows, 2);
    EXPECT_EQ(cancelled.cols, 3);
    EXPECT_EQ(cancelled.start, 2);
    EXPECT_TRUE(cancelled.corners);
    EXPECT_EQ(matrix->GetCellTraces(), (std::vector<int>{-1, 0, -1, -1, 1, -1}));
}

TEST_F(MatrixViewMenuTest, EachCellDrawsItsTraceAndTheWindowFollowsTheActiveView)
{
    ASSERT_TRUE(MatrixViewCommand());
    CArrayView* matrix = Matrix();
    ASSERT_NE(matrix, nullptr);
    Configure(2, 3, true, 1, false);   // traces 1 3 5 / 2 4 -
    matrix->resize(600, 400);
    QApplication::processEvents();
    const QImage image = matrix->CellArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto countIn = [&image](const QRect& r, QRgb colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 6; ++i) {
        const QRect cell = matrix->CellRect(i / 3, i % 3);
        const int t = matrix->GetCellTraces()[std::size_t(i)];
        SCOPED_TRACE(testing::Message() << "cell " << i);
        if (t < 0) {
            EXPECT_EQ(countIn(cell, qRgb(255, 255, 255)), cell.width() * cell.height());
            continue;
        }
        // A sine over 0 to 200 ms (about 3 periods) across the cell: its line crosses most columns.
        const QRgb colour = CClrButton::ToQColor(doc->GetTraceColour(t)).rgb();
        EXPECT_GT(countIn(cell, colour), cell.width() / 2);
    }

    // An event in channel a while the view shows events: every cell draws the channel's line along
    // its foot (the box of samples 500 to 700 rises from it).
    EXPECT_FALSE(matrix->ShowsEvents());
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(500, 700, 0.0f, 0, 0));
    view->UpdateEventWindows();
    EXPECT_TRUE(matrix->ShowsEvents());
    const QImage withEvents = matrix->CellArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb chanColour = CClrButton::ToQColor(doc->GetEventChan(0)->GetColour()).rgb();
    for (int i : {0, 4}) {
        const QRect inner = matrix->CellRect(i / 3, i % 3).adjusted(1, 1, -2, -2);
        int n = 0;
        for (int x = inner.left(); x <= inner.right(); ++x)
            n += withEvents.pixel(x, inner.bottom() - 2) == chanColour ? 1 : 0;
        EXPECT_GT(n, inner.width() / 2) << "cell " << i;
    }

    // A second recording's view becomes active: the window follows it and shows its layout.
    CDataDoc* other = Open(WriteTwoTraceRecording(m_Dir, 2, "second"));
    ASSERT_NE(other, nullptr);
    m_Shell.MainFrame()->MdiArea()->setActiveSubWindow(m_Shell.MainFrame()->GetChildFrames(other).front());
    QApplication::processEvents();
    EXPECT_EQ(matrix->OwnerView(), ViewOf(other));
    EXPECT_EQ(matrix->GetCellTraces(), std::vector<int>{0});
    // Back to the first: its layout again.
    m_Shell.MainFrame()->MdiArea()->setActiveSubWindow(m_Shell.MainFrame()->GetChildFrames(doc).front());
    QApplication::processEvents();
    EXPECT_EQ(matrix->OwnerView(), view);
    EXPECT_EQ(matrix->GetCellTraces(), (std::vector<int>{0, 2, 4, 1, 3, -1}));
    EXPECT_EQ(OpenMatrixViews(), 1);
}

}   // namespace
