// View > Matrix view on a five-trace recording opened by the shell offscreen: one window however
// often the command runs, the layout dialog opening by itself for a one-cell layout, the cells' traces
// for several layouts set with Config, Cancel keeping the cells, the traces and events drawn in their
// cells, the window following the active view and emptying its cells when the last one closes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <tuple>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "kit/ClrButton.h"
#include "kit/TraceEdit.h"
#include "scopes/ArrayView.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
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
    // The command; a window opened on a one-cell layout shows the layout dialog at once, which is
    // cancelled unless the test answers it first (AnswerLayout).
    bool MatrixViewCommand()
    {
        if (!Matrix() && !m_bAnswerPending) WhenShown<CArrayViewConfig>([](CArrayViewConfig* dlg) { dlg->reject(); });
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
        QString traceCount;
    };
    // The next layout dialog gets the layout (or is cancelled); seen receives what it started with.
    void AnswerLayout(SDialogSeen& seen, int rows, int cols, bool byColumns, int start, bool corners, bool ok = true)
    {
        m_bAnswerPending = true;
        WhenShown<CArrayViewConfig>([this, &seen, rows, cols, byColumns, start, corners, ok](CArrayViewConfig* dlg) {
            m_bAnswerPending = false;
            seen.rows = dlg->RowsEdit()->text().toInt();
            seen.cols = dlg->ColsEdit()->text().toInt();
            seen.start = dlg->StartCellEdit()->text().toInt();
            seen.byColumns = dlg->ByColumnsButton()->isChecked();
            seen.corners = dlg->BlankCornersCheck()->isChecked();
            seen.traceCount = dlg->TraceCountEdit()->text();
            dlg->RowsEdit()->setText(QString::number(rows));
            dlg->ColsEdit()->setText(QString::number(cols));
            (byColumns ? dlg->ByColumnsButton() : dlg->ByRowsButton())->setChecked(true);
            dlg->StartCellEdit()->setText(QString::number(start));
            dlg->BlankCornersCheck()->setChecked(corners);
            ok ? dlg->accept() : dlg->reject();
        });
    }
    // Config: the dialog gets the layout (or is cancelled); returns what it started with.
    SDialogSeen Configure(int rows, int cols, bool byColumns, int start, bool corners, bool ok = true)
    {
        SDialogSeen seen;
        AnswerLayout(seen, rows, cols, byColumns, start, corners, ok);
        Matrix()->ConfigButton()->click();
        QApplication::processEvents();
        return seen;
    }

    CDataDoc* doc = nullptr;
    CSkelmora* view = nullptr;
    bool m_bAnswerPending = false;
};

TEST_F(MatrixViewMenuTest, OneWindowWhoseConfigLaysOutTheCells)
{
    // A new recording's layout is one cell: the layout dialog opens with the window, offering
    // ceil(sqrt(5)) = 3 rows and columns; cancelled, the window shows the one cell with trace 1.
    SDialogSeen opened;
    AnswerLayout(opened, 3, 3, false, 1, false, false);
    ASSERT_TRUE(MatrixViewCommand());
    ASSERT_NE(Matrix(), nullptr);
    CArrayView* matrix = Matrix();
    EXPECT_EQ(opened.rows, 3);
    EXPECT_EQ(opened.cols, 3);
    EXPECT_EQ(opened.traceCount, QStringLiteral("5"));   // the recording's traces
    EXPECT_EQ(matrix->windowTitle(), QStringLiteral("Trace Matrix View"));
    EXPECT_EQ(matrix->OwnerView(), view);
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

    // Layouts of the five traces: cells row after row, -1 empty.
    struct SCase {
        int rows, cols;
        bool byColumns;
        int start;
        bool corners;
        std::vector<int> cells;
    };
    const SCase cases[] = {
        // Corners 2, 3 and 5 of 2 x 3 stay empty; cell 0 is skipped.
        {2, 3, false, 2, true, {-1, 0, -1, -1, 1, -1}},
        {2, 3, true, 1, false, {0, 2, 4, 1, 3, -1}},
        // 3 x 2 by rows: corners 1, 4 and 5.
        {3, 2, false, 1, true, {0, -1, 1, 2, -1, -1}},
        // Trace 5 does not fit.
        {2, 2, false, 1, false, {0, 1, 2, 3}},
        {1, 5, true, 1, false, {0, 1, 2, 3, 4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << (c.byColumns ? " by columns" : " by rows")
                                        << " from " << c.start << (c.corners ? " blank corners" : ""));
        const SDialogSeen seen = Configure(c.rows, c.cols, c.byColumns, c.start, c.corners);
        EXPECT_EQ(seen.traceCount, QStringLiteral("5"));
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

    // "Blank corners" clicked with the first trace in cell 1 moves it to cell 2 (the corner stays
    // free); every field carries its tip.
    bool clicked = false;
    WhenShown<CArrayViewConfig>([&clicked](CArrayViewConfig* dlg) {
        dlg->StartCellEdit()->setText(QStringLiteral("1"));
        dlg->BlankCornersCheck()->setChecked(false);
        dlg->BlankCornersCheck()->click();
        clicked = dlg->StartCellEdit()->text() == QStringLiteral("2");
        for (QWidget* w : std::initializer_list<QWidget*>{dlg->RowsEdit(), dlg->ColsEdit(), dlg->TraceCountEdit(),
                                                          dlg->ByRowsButton(), dlg->ByColumnsButton(),
                                                          dlg->StartCellEdit(), dlg->BlankCornersCheck()})
            EXPECT_FALSE(w->toolTip().isEmpty()) << w->metaObject()->className();
        dlg->reject();
    });
    matrix->ConfigButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(clicked);
}

// A layout number typed key by key outside 1 to 100 is refused aloud at OK with the range, the box
// showing the value in force and the dialog staying open; a number inside it is taken.
TEST_F(MatrixViewMenuTest, LayoutNumbersOutsideTheirRangeAreRefusedAloud)
{
    ASSERT_TRUE(MatrixViewCommand());
    ASSERT_NE(Matrix(), nullptr);
    std::vector<std::string> shown;
    bool stayed = true;
    WhenShown<CArrayViewConfig>([&](CArrayViewConfig* dlg) {
        QWidget* const boxes[] = {dlg->RowsEdit(), dlg->ColsEdit(), dlg->StartCellEdit()};
        const auto type = [](QWidget* box, const char* keys) {
            FocusInto(box);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(keys));
        };
        for (QWidget* box : boxes)
            for (const char* typed : {"101", "0"}) {
                const QString before = box->property("text").toString();
                type(box, typed);
                OnNextModal([&shown](QWidget* w) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    shown.push_back(box ? box->text().toStdString() : std::string());
                    w->close();
                });
                dlg->accept();
                QApplication::processEvents();
                stayed = stayed && dlg->isVisible();
                EXPECT_EQ(box->property("text").toString(), before) << typed;
            }
        type(boxes[0], "4");
        type(boxes[1], "2");
        type(boxes[2], "1");
        dlg->accept();
    });
    Matrix()->ConfigButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(shown, std::vector<std::string>(6, "Please enter an integer between 1 and 100."));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Matrix()->GetRows(), 4);
    EXPECT_EQ(Matrix()->GetCols(), 2);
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
        if (t < 0) {   // an empty cell shows the button face below its controls
            const QRect below = matrix->CellPlotRect(i);
            EXPECT_EQ(countIn(below, matrix->palette().color(QPalette::Button).rgb()), below.width() * below.height());
            continue;
        }
        // A sine over 0 to 200 ms (about 3 periods) across the cell: its line crosses most columns.
        const QRgb colour = CClrButton::ToQColor(doc->GetTraceColour(t)).rgb();
        EXPECT_GT(countIn(cell, colour), cell.width() / 2);
    }

    // Events in channels a (parent trace 3, samples 500 to 700) and b (parent trace 0, 100 to 300),
    // channel b hidden in the main view: the cell of trace 0 marks channel b's event all the same,
    // the cell of trace 3 channel a's, each only its own, as the trace's clone marks them: a red
    // bracket 10 pixels below the cell's top from the event's start to its end.
    EXPECT_TRUE(matrix->ShowsEvents());
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(500, 700, 0.0f, 0, 0));
    doc->EventChans().AddEvent(1, std::make_unique<CEventSK>(100, 300, 0.0f, 0, 0));
    doc->GetEventChan(0)->SetParentTrace(3);
    doc->GetEventChan(1)->SetParentTrace(0);
    doc->GetEventChan(1)->SetColour(RGB(0, 160, 0));
    doc->GetEventChan(1)->SetShown(false);
    view->UpdateEventWindows();
    EXPECT_TRUE(matrix->ShowsEvents());
    EXPECT_EQ(matrix->CellEventChan(0), 1);
    EXPECT_EQ(matrix->CellEventChan(4), 0);
    EXPECT_EQ(matrix->CellEventChan(1), -1);
    const QImage withEvents = matrix->CellArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int s0 = view->TimeToSample(view->GetStartTime()), s1 = view->TimeToSample(view->GetEndTime());
    // The red pixels of a cell's bracket row, inside and outside the columns from first to last.
    const auto bracketRow = [&](int i, int first, int last) {
        const QRect inner = matrix->CellPlotRect(i).adjusted(1, 1, -2, -2);
        int in = 0, out = 0;
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const bool red = withEvents.pixel(x, inner.top() + 10) == qRgb(255, 0, 0);
            const int dx = x - inner.left();
            (dx >= first && dx <= last ? in : out) += red ? 1 : 0;
        }
        return std::make_pair(in, out);
    };
    for (const auto& [cell, start, end] : {std::tuple{0, 100, 300}, std::tuple{4, 500, 700}}) {
        const double pps = double(matrix->CellPlotRect(cell).width() - 3) / double(s1 - s0);
        const int x1 = int((start - s0) * pps), xe = std::max(x1 + 1, int((end - s0) * pps));
        const auto [in, out] = bracketRow(cell, x1, xe);
        EXPECT_GE(in, xe - x1) << "cell " << cell;
        EXPECT_EQ(out, 0) << "cell " << cell;
    }
    EXPECT_EQ(bracketRow(1, 0, -1).second, 0) << "a cell whose trace is no channel's parent";
    // "Show events" off: no cell draws events.
    matrix->findChild<QCheckBox*>(QStringLiteral("showEvents"))->click();
    EXPECT_FALSE(matrix->ShowsEvents());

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

    // The second recording closed, then the first, whose six cells the window shows: the cells stay,
    // each empty, its number cleared and its boxes cleared and disabled.
    m_Shell.CloseDocument(other);
    QApplication::processEvents();
    ASSERT_EQ(matrix->GetCellTraces().size(), 6u);
    m_Shell.CloseDocument(doc);
    QApplication::processEvents();
    ASSERT_EQ(Matrix(), matrix);
    EXPECT_EQ(matrix->OwnerView(), nullptr);
    EXPECT_EQ(matrix->GetCellTraces(), (std::vector<int>(6, -1)));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(matrix->CellTraceEdit(i)->GetTrace(), -1) << i;
        EXPECT_FALSE(matrix->CellSelBox(i)->isChecked()) << i;
        EXPECT_FALSE(matrix->CellSelBox(i)->isEnabled()) << i;
        EXPECT_FALSE(matrix->CellShowBox(i)->isChecked()) << i;
        EXPECT_FALSE(matrix->CellShowBox(i)->isEnabled()) << i;
    }
}

// The cells' controls: the layout rule of the cell rectangles, each cell's trace number, "Sel" and
// "Show" boxes acting on the main view's axes, "Sel all"/"Desel all", "Layout mode", "Store", and
// "Show all"/"Hide all -1".
TEST_F(MatrixViewMenuTest, CellControlsActOnTheMainViewsAxes)
{
    ASSERT_TRUE(MatrixViewCommand());
    CArrayView* matrix = Matrix();
    ASSERT_NE(matrix, nullptr);
    Configure(2, 3, false, 1, false);   // traces 1 2 3 / 4 5 -
    ASSERT_EQ(matrix->GetCellTraces(), (std::vector<int>{0, 1, 2, 3, 4, -1}));
    // A 300 x 160 cell area, 2 rows of 3 cells 5 pixels apart: cells of (300 - 20) / 3 = 93 by
    // (160 - 10) / 2 = 75; the cell in row 1, column 2 spans x 201 to 294 and y 80 to 155.
    matrix->CellArea()->setFixedSize(300, 160);
    QApplication::processEvents();
    EXPECT_EQ(matrix->CellRect(1, 2), QRect(QPoint(201, 80), QPoint(293, 154)));
    // Layout mode (on at first): the trace is drawn below the cell's controls.
    EXPECT_TRUE(matrix->LayoutMode());
    EXPECT_TRUE(matrix->CellSelBox(0)->isVisible());
    EXPECT_LT(matrix->CellPlotRect(0).height(), matrix->CellRect(0, 0).height());
    // The empty cell's boxes are disabled.
    EXPECT_FALSE(matrix->CellSelBox(5)->isEnabled());
    EXPECT_FALSE(matrix->CellShowBox(5)->isEnabled());

    // "Sel" selects the trace's axis in the main view; "Sel all" and "Desel all" every cell's.
    matrix->Button("deselAll")->click();
    matrix->CellSelBox(1)->click();
    EXPECT_TRUE(view->IsTraceAxisSelected(1));
    EXPECT_FALSE(view->IsTraceAxisSelected(0));
    matrix->Button("selAll")->click();
    for (int t = 0; t < 5; ++t) EXPECT_TRUE(view->IsTraceAxisSelected(t)) << t;
    EXPECT_TRUE(matrix->CellSelBox(4)->isChecked());
    matrix->Button("deselAll")->click();
    for (int t = 0; t < 5; ++t) EXPECT_FALSE(view->IsTraceAxisSelected(t)) << t;

    // "Show" hides trace 3's axis in the main view; "Hide all -1" hides all but the first;
    // "Show all" shows them again.
    ASSERT_TRUE(view->IsTraceVisible(2));
    matrix->CellShowBox(2)->click();
    EXPECT_FALSE(view->IsTraceVisible(2));
    EXPECT_FALSE(matrix->CellShowBox(2)->isChecked());
    matrix->Button("hideAll")->click();
    EXPECT_TRUE(view->IsAxisVisible(0));
    for (int p = 1; p < 5; ++p) EXPECT_FALSE(view->IsAxisVisible(p)) << p;
    EXPECT_FALSE(matrix->CellShowBox(3)->isChecked());
    matrix->Button("showAll")->click();
    for (int p = 0; p < 5; ++p) EXPECT_TRUE(view->IsAxisVisible(p)) << p;
    EXPECT_TRUE(matrix->CellShowBox(2)->isChecked());

    // A cell's trace number changed: the cell shows trace 1 (zero-based 0) instead; "Store" puts
    // the cells' traces into the document.
    matrix->SetCellTrace(4, 0);
    EXPECT_EQ(matrix->CellTraceEdit(4)->GetTrace(), 0);
    EXPECT_EQ(matrix->GetCellTraces()[4], 0);
    EXPECT_EQ(doc->GetMatrixCells()[4], 4);
    matrix->Button("store")->click();
    EXPECT_EQ(doc->GetMatrixCells(), (std::vector<int>{0, 1, 2, 3, 0, -1}));

    // Layout mode off: no controls, the trace fills the cell.
    matrix->findChild<QCheckBox*>(QStringLiteral("layoutMode"))->click();
    EXPECT_FALSE(matrix->LayoutMode());
    EXPECT_FALSE(matrix->CellSelBox(0)->isVisible());
    EXPECT_EQ(matrix->CellPlotRect(0), matrix->CellRect(0, 0));
    matrix->Button("close")->click();
    QApplication::processEvents();
    EXPECT_EQ(OpenMatrixViews(), 0);
}

}   // namespace
