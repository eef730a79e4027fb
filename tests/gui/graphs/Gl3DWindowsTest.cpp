// The 3-D graph windows and dialogs. Offscreen (no OpenGL): rotation by drag and timer, selection,
// picking and zoom through the CPU projection, the dialogs' controls and the outside-data sheet.
// Under an X server (the GlDraw tests, run through xvfb-run): rendered frames, pixel positions of
// points, the grab and the AVI of one turn.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "graphs/gl/ColumnGraph3D.h"
#include "graphs/gl/FreeForm3D.h"
#include "graphs/gl/GLScatterGraph.h"
#include "graphs/gl/Generic3DSelGraph.h"
#include "graphs/gl/Small3DGraphs.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "support/KitTestSupport.h"

namespace {

void GlMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Draws a lasso (a closed outline through pts) on the graph in selection mode.
void GlDrawLasso(CGLSelectableScatterGraph* g, const std::vector<QPoint>& pts)
{
    GlMouse(g, QEvent::MouseButtonPress, pts.front(), Qt::LeftButton);
    for (std::size_t i = 1; i < pts.size(); ++i) GlMouse(g, QEvent::MouseMove, pts[i], Qt::LeftButton);
    GlMouse(g, QEvent::MouseButtonRelease, pts.back(), Qt::NoButton);
}

// Where the graph draws data point i now.
QPoint GlPointPixel(const CGLScatterGraph& g, int i)
{
    float m[3];
    GlScatterToModel(g.Ranges(), g.GetX(i), g.GetY(i), g.GetZ(i), m);
    const CPoint p = CGl3DProjector::Pixel(CGl3DProjector(g.GetView()).Project(m[0], m[1], m[2]));
    return QPoint(p.x, p.y);
}

// Answers the next message box with button.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    WhenShown<QMessageBox>([button, text](QMessageBox* box) {
        if (text) *text = box->text();
        box->button(button)->click();
    });
}

TEST(Gl3DRotatable, DragTimerAndModes)
{
    CGLScatterGraph g;
    g.resize(300, 200);
    EXPECT_FLOAT_EQ(g.GetAngleX(), 10.f);   // the scatter graph's starting view
    EXPECT_FLOAT_EQ(g.GetAngleY(), -15.f);
    g.SetAngles(0, 0);
    g.SetRotationMode(kRotateMouse);
    GlMouse(&g, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseMove, QPoint(130, 100), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseButtonRelease, QPoint(130, 100), Qt::NoButton);
    EXPECT_FLOAT_EQ(g.GetAngleY(), 10.f);
    EXPECT_FLOAT_EQ(g.GetAngleX(), 0.f);
    // Without mouse mode a drag turns nothing.
    g.SetRotationMode(kRotateNone);
    GlMouse(&g, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseMove, QPoint(160, 100), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseButtonRelease, QPoint(160, 100), Qt::NoButton);
    EXPECT_FLOAT_EQ(g.GetAngleY(), 10.f);

    g.SetRotationMode(kRotateAutoY);
    EXPECT_TRUE(g.IsRotationTimerActive());
    for (int i = 0; i < 18; ++i) g.OnRotationTick();
    EXPECT_FLOAT_EQ(g.GetAngleY(), -8.f);
    g.SetRotationMode(kRotateNone);
    EXPECT_FALSE(g.IsRotationTimerActive());
    g.SetRotationMode(kRotateAutoX);
    EXPECT_TRUE(g.IsRotationTimerActive());
    g.SetRotationMode(kRotateMouse);
    EXPECT_FALSE(g.IsRotationTimerActive());
}

// A scatter graph of a 3 x 3 grid seen from the front: data (i, j) with i, j in 0..2.
struct SGlGrid {
    std::vector<float> x, y, z;
    std::vector<COLORREF> colours;
    SGlGrid()
    {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                x.push_back(float(i));
                y.push_back(float(j));
                z.push_back(float(i + j) / 4.f);
                colours.push_back(RGB(255, 255, 255));
            }
    }
};

TEST(Gl3DScatterWindow, PickLassoAndZoom)
{
    SGlGrid d;
    CGLSelectableScatterGraph g;
    g.resize(300, 300);
    g.SetPointArrays(9, d.x.data(), d.y.data(), d.z.data(), d.colours.data(), nullptr);
    EXPECT_FLOAT_EQ(g.GetXMin(), 0.f);
    EXPECT_FLOAT_EQ(g.GetXMax(), 2.f);
    EXPECT_FLOAT_EQ(g.GetZMax(), 1.f);
    g.SetAngles(0, 0);
    g.SetRotationMode(kRotateNone);
    std::vector<int> picked;
    QObject::connect(&g, &CGLSelectableScatterGraph::GLItemPicked, [&](int i) { picked.push_back(i); });
    GlMouse(&g, QEvent::MouseButtonPress, GlPointPixel(g, 4) + QPoint(3, 2), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseButtonRelease, GlPointPixel(g, 4), Qt::NoButton);
    EXPECT_EQ(picked, std::vector<int>{4});
    // In mouse-rotation mode a click picks nothing.
    g.SetRotationMode(kRotateMouse);
    GlMouse(&g, QEvent::MouseButtonPress, GlPointPixel(g, 4), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseButtonRelease, GlPointPixel(g, 4), Qt::NoButton);
    EXPECT_EQ(picked.size(), 1u);

    // Selection: the lasso around the top-right four points; rotation stops meanwhile.
    g.SetRotationMode(kRotateAutoY);
    int done = 0;
    QObject::connect(&g, &CGLSelectableScatterGraph::DoneSelecting, [&] { ++done; });
    g.StartSelecting();
    EXPECT_FALSE(g.IsRotationTimerActive());
    const QPoint p4 = GlPointPixel(g, 4), p8 = GlPointPixel(g, 8);
    GlDrawLasso(&g, {p4 - QPoint(10, -10), QPoint(p8.x() + 10, p4.y() + 10), p8 + QPoint(10, -10),
                     QPoint(p4.x() - 10, p8.y() - 10)});
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(g.IsSelecting());
    std::vector<int> sel(9, 0);
    EXPECT_EQ(g.GetPointsInSel(sel), 4);
    EXPECT_EQ(sel, (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 1, 1}));
    ASSERT_TRUE(g.ZoomToSelection());
    EXPECT_FALSE(g.GetAutoScaleX());
    EXPECT_FLOAT_EQ(g.GetXMin(), 1.f);
    EXPECT_FLOAT_EQ(g.GetXMax(), 2.f);
    EXPECT_FLOAT_EQ(g.GetYMin(), 1.f);
    EXPECT_FALSE(g.IsPointVisible(0));
    EXPECT_TRUE(g.IsPointVisible(8));
    // The zoom ended the selection: the lasso is gone and the rotation runs again.
    EXPECT_TRUE(g.Lasso().empty());
    EXPECT_TRUE(g.IsRotationTimerActive());

    // A zoom to an empty selection keeps the ranges.
    g.SetRotationMode(kRotateNone);
    g.StartSelecting();
    GlDrawLasso(&g, {QPoint(1, 1), QPoint(5, 1), QPoint(5, 5), QPoint(1, 5)});
    ASSERT_TRUE(g.ZoomToSelection());
    EXPECT_FLOAT_EQ(g.GetXMin(), 1.f);
    EXPECT_FLOAT_EQ(g.GetXMax(), 2.f);
    // A lasso of two points ends the selection and selects nothing.
    g.StartSelecting();
    GlMouse(&g, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseMove, QPoint(200, 200), Qt::LeftButton);
    GlMouse(&g, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::NoButton);
    std::vector<int> untouched{5};
    EXPECT_EQ(g.GetPointsInSel(untouched), 0);
    EXPECT_EQ(untouched, std::vector<int>{5});
    EXPECT_FALSE(g.IsSelecting());
    EXPECT_EQ(g.GetDataAsText().substr(0, 6), "X\tY\tZ\n");
}

TEST(Gl3DSelDialog, ControlsDriveTheGraph)
{
    SGlGrid d;
    C3DLorenzPlot dlg;
    dlg.m_pX = d.x.data();
    dlg.m_pY = d.y.data();
    dlg.m_pZ = d.z.data();
    dlg.m_pColours = d.colours.data();
    dlg.m_nCount = 9;
    dlg.show();
    QApplication::processEvents();
    CGLSelectableScatterGraph* g = dlg.Graph();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("3D Lorenz (Poincaré) Return Plot"));
    EXPECT_TRUE(g->GetShowLines());
    EXPECT_FLOAT_EQ(g->GetPointSize(), 5.f);
    EXPECT_EQ(g->GetRotationMode(), kRotateMouse);
    // Auto-scale x: the limits shown and read-only; unticked they stay and become editable.
    EXPECT_EQ(dlg.LimitEdit(1)->text(), QStringLiteral("2"));
    EXPECT_TRUE(dlg.LimitEdit(0)->isReadOnly());
    dlg.AutoScaleCheck(0)->click();
    EXPECT_FALSE(dlg.LimitEdit(0)->isReadOnly());
    EXPECT_EQ(dlg.LimitEdit(1)->text(), QStringLiteral("2"));
    dlg.LimitEdit(1)->setText(QStringLiteral("4"));
    dlg.OnLimitEdit(1);
    EXPECT_FLOAT_EQ(g->GetXMax(), 4.f);
    // Point size 0 hides the points, 3 shows them again at size 3.
    dlg.PointSizeEdit()->setText(QStringLiteral("0"));
    dlg.OnPointSizeEdit();
    EXPECT_FALSE(g->GetShowPoints());
    dlg.PointSizeEdit()->setText(QStringLiteral("3"));
    dlg.OnPointSizeEdit();
    EXPECT_TRUE(g->GetShowPoints());
    EXPECT_FLOAT_EQ(g->GetPointSize(), 3.f);
    // Rotation speed 2.5: -2.5 degrees a tick.
    dlg.SpeedEdit()->setText(QStringLiteral("2.5"));
    dlg.OnSpeedEdit();
    EXPECT_FLOAT_EQ(g->GetRotationStep(), -2.5f);
    // Views.
    dlg.findChild<QPushButton*>(QStringLiteral("viewTop"))->click();
    EXPECT_FLOAT_EQ(g->GetAngleX(), 90.f);
    EXPECT_FLOAT_EQ(g->GetAngleY(), 0.f);
    dlg.findChild<QPushButton*>(QStringLiteral("viewDefault"))->click();
    EXPECT_FLOAT_EQ(g->GetAngleX(), 10.f);
    EXPECT_FLOAT_EQ(g->GetAngleY(), -15.f);
    dlg.ProjectionRadio(1)->click();
    EXPECT_TRUE(g->GetProjection());
    // Selection with "Auto Y": the group shows "None" and the rotation stops; cancel restores both.
    dlg.RotationRadio(2)->click();
    EXPECT_TRUE(g->IsRotationTimerActive());
    dlg.SelButton()->click();
    EXPECT_EQ(dlg.SelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dlg.RotationRadio(0)->isChecked());
    EXPECT_FALSE(dlg.RotationRadio(2)->isEnabled());
    EXPECT_FALSE(g->IsRotationTimerActive());
    EXPECT_FALSE(dlg.ZoomButton()->isEnabled());
    dlg.SelButton()->click();
    EXPECT_EQ(dlg.SelButton()->text(), QStringLiteral("Sel"));
    EXPECT_TRUE(dlg.RotationRadio(2)->isChecked());
    EXPECT_TRUE(g->IsRotationTimerActive());
    // Select and zoom: the auto-scale boxes go off and the edits show the zoomed limits.
    dlg.RotationRadio(0)->click();
    dlg.ProjectionRadio(0)->click();
    dlg.OnSetView(0, 0);
    for (int a = 0; a < 3; ++a)
        if (!dlg.AutoScaleCheck(a)->isChecked()) dlg.AutoScaleCheck(a)->click();
    dlg.SelButton()->click();
    const QPoint p4 = GlPointPixel(*g, 4), p8 = GlPointPixel(*g, 8);
    GlDrawLasso(g, {p4 - QPoint(10, -10), QPoint(p8.x() + 10, p4.y() + 10), p8 + QPoint(10, -10),
                    QPoint(p4.x() - 10, p8.y() - 10)});
    EXPECT_TRUE(dlg.ZoomButton()->isEnabled());
    dlg.ZoomButton()->click();
    for (int a = 0; a < 3; ++a) EXPECT_FALSE(dlg.AutoScaleCheck(a)->isChecked()) << a;
    EXPECT_EQ(dlg.LimitEdit(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg.LimitEdit(3)->text(), QStringLiteral("2"));
    EXPECT_FALSE(dlg.LimitEdit(0)->isReadOnly());
    EXPECT_EQ(dlg.SelButton()->text(), QStringLiteral("Sel"));
    // Copy text.
    dlg.OnCopy(33656);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("X\tY\tZ\n0.000000\t0.000000\t0.000000\n")));
    dlg.close();
}

TEST(Gl3DSelDialog, SmallDialogsStartTheirGraphs)
{
    std::vector<float> x(200), y(200), z(200);
    std::vector<COLORREF> colours(200, RGB(255, 0, 0));
    for (int i = 0; i < 200; ++i) x[std::size_t(i)] = float(i % 50), y[std::size_t(i)] = std::sin(float(i)), z[std::size_t(i)] = float(i);
    C3DScopeView scope;
    scope.m_pX = x.data();
    scope.m_pY = y.data();
    scope.m_pZ = z.data();
    scope.m_pSweepColours = colours.data();
    scope.m_nCount = 200;
    scope.m_nPointsPerSweep = 50;
    scope.show();
    QApplication::processEvents();
    EXPECT_EQ(scope.windowTitle(), QStringLiteral("3D Scope View"));
    EXPECT_FALSE(scope.Graph()->GetShowPoints());
    EXPECT_TRUE(scope.Graph()->GetShowLines());
    EXPECT_EQ(scope.Graph()->m_nPointsPerLineRun, 50);
    // Four separate lines: 4 x 49 segments.
    EXPECT_EQ(GlScatterLineSegments(scope.Graph()->Points(), scope.Graph()->Ranges(), 50).size(), 196u);
    scope.ApplyBackground(RGB(128, 128, 128));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(colours[std::size_t(i)], (i % 50 == 49) ? RGB(128, 128, 128) : RGB(255, 0, 0)) << i;
    EXPECT_EQ(scope.Graph()->GetBackgroundColour(), RGB(128, 128, 128));
    scope.close();

    for (const QString& caption : {QStringLiteral("Trace vs Trace"), QString()}) {
        C3DPhasePlaneGraph pp;
        pp.m_Caption = caption;
        pp.m_pX = x.data();
        pp.m_pY = y.data();
        pp.m_pZ = z.data();
        pp.m_pColours = colours.data();
        pp.m_nCount = 200;
        pp.show();
        QApplication::processEvents();
        EXPECT_EQ(pp.windowTitle(), caption.isEmpty() ? QStringLiteral("3D Phase-Plane") : caption);
        EXPECT_FALSE(pp.Graph()->GetShowPoints());
        pp.PointSizeEdit()->setText(QStringLiteral("2"));
        pp.OnPointSizeEdit();
        EXPECT_TRUE(pp.Graph()->GetShowPoints());
        pp.close();
    }
}

TEST(Gl3DGenericDialog, DataSetsColourSelAndCluster)
{
    SGlGrid d;
    CGeneric3DSelGraph dlg;
    dlg.SetNumPoints(9);
    dlg.m_DataSets = {d.x.data(), d.y.data()};
    dlg.m_pPointColours = d.colours.data();
    dlg.show();
    QApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("3D Graph"));
    EXPECT_EQ(dlg.GetDataSetCount(), 2);
    EXPECT_EQ(dlg.DataSetEdit(0)->GetIntValue(), 1);
    EXPECT_EQ(dlg.DataSetEdit(1)->GetIntValue(), 2);
    EXPECT_EQ(dlg.DataSetEdit(2)->GetIntValue(), 2);
    EXPECT_EQ(dlg.DataSetEdit(2)->GetIntMax(), 2);
    CGLSelectableScatterGraph* g = dlg.Graph();
    EXPECT_FALSE(g->GetShowLines());
    EXPECT_FLOAT_EQ(g->GetZ(5), d.y[5]);   // z shows set 2
    dlg.DataSetEdit(2)->SetIntValue(1, true);
    EXPECT_FLOAT_EQ(g->GetZ(5), d.x[5]);
    EXPECT_FLOAT_EQ(g->GetZMax(), 2.f);

    // Colour sel with "Inv": every point outside the lasso takes the target colour.
    dlg.RotationRadio(0)->click();
    dlg.OnSetView(0, 0);
    dlg.DataSetEdit(2)->SetIntValue(2, true);
    dlg.SelButton()->click();
    EXPECT_FALSE(dlg.ColourSelButton()->isEnabled());
    const QPoint p4 = GlPointPixel(*g, 4), p8 = GlPointPixel(*g, 8);
    GlDrawLasso(g, {p4 - QPoint(10, -10), QPoint(p8.x() + 10, p4.y() + 10), p8 + QPoint(10, -10),
                    QPoint(p4.x() - 10, p8.y() - 10)});
    EXPECT_TRUE(dlg.ColourSelButton()->isEnabled());
    dlg.InvertCheck()->setChecked(true);
    dlg.ColourSelButton()->click();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.colours[std::size_t(i)], (i == 4 || i == 5 || i == 7 || i == 8) ? RGB(255, 255, 255) : RGB(255, 0, 0))
            << i;
    EXPECT_FALSE(dlg.ColourSelButton()->isEnabled());
    EXPECT_EQ(dlg.SelButton()->text(), QStringLiteral("Sel"));

    // Nine points are too few to cluster.
    CMessageCatcher catcher;
    dlg.ClusterButton()->click();
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("You need at least 10 values to cluster."));
    dlg.close();
}

TEST(Gl3DGenericDialog, ClusterRunnerGetsTheChosenDimensions)
{
    std::vector<float> a(12), b(12);
    for (int i = 0; i < 12; ++i) a[std::size_t(i)] = float(i), b[std::size_t(i)] = float(100 + i);
    std::vector<COLORREF> colours(12, 0);
    CGeneric3DSelGraph dlg;
    dlg.SetNumPoints(12);
    dlg.m_DataSets = {a.data(), b.data()};
    dlg.m_pPointColours = colours.data();
    dlg.show();
    QApplication::processEvents();
    int rows = 0, cols = 0;
    std::vector<double> seen;
    SetCluster3DRunner([&](const std::vector<double>& v, int r, int c, int, COLORREF* col, bool, QWidget*,
                           std::vector<int>& numbers) {
        seen = v;
        rows = r;
        cols = c;
        for (int i = 0; i < r; ++i) col[i] = i < 6 ? RGB(255, 0, 0) : RGB(0, 0, 255);
        numbers.assign(std::size_t(r), 0);
        for (int i = 6; i < r; ++i) numbers[std::size_t(i)] = 1;
        return true;
    });
    // "3 Displayed" clusters on (set 1, set 2, set 2).
    dlg.ClusterDimRadio(1)->setChecked(true);
    dlg.ClusterButton()->click();
    EXPECT_EQ(rows, 12);
    ASSERT_EQ(cols, 3);
    EXPECT_DOUBLE_EQ(seen[3 * 5 + 0], 5.0);
    EXPECT_DOUBLE_EQ(seen[3 * 5 + 1], 105.0);
    EXPECT_DOUBLE_EQ(seen[3 * 5 + 2], 105.0);
    EXPECT_EQ(dlg.ClusterNumbers()[7], 1);
    EXPECT_EQ(colours[7], RGB(0, 0, 255));
    // "All dim": the two given sets, not the appended copy.
    dlg.ClusterDimRadio(0)->setChecked(true);
    dlg.ClusterButton()->click();
    EXPECT_EQ(cols, 2);
    SetCluster3DRunner({});
    dlg.close();
}

TEST(Gl3DFreeForm, PasteGridAddColumnsAndDelete)
{
    auto* w = new CFreeForm3D;
    QPointer<CFreeForm3D> guard(w);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("3D Graph and Cluster: External Data"));
    EXPECT_FALSE(w->DataSetEdit(0)->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("1,2,3\n4,5,6\n"));
    w->findChild<QPushButton*>(QStringLiteral("paste"))->click();
    QAbstractItemModel* m = w->Grid()->model();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("C"));
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("1.000000"));
    EXPECT_EQ(w->RowsDisplay()->text(), QStringLiteral("2"));
    EXPECT_EQ(w->ColumnsDisplay()->text(), QStringLiteral("3"));
    EXPECT_EQ(w->Graph()->GetCount(), 2);
    EXPECT_FLOAT_EQ(w->Graph()->GetZ(1), 6.f);
    EXPECT_TRUE(w->DataSetEdit(0)->isEnabled());
    EXPECT_EQ(w->GetSheetText(), "1.000000\t2.000000\t3.000000\r\n4.000000\t5.000000\t6.000000\r\n");

    // A title row is one non-numeric row; No leaves the sheet empty in replace mode.
    QString question;
    AnswerNextBox(QMessageBox::No, &question);
    w->AddData("x\ty\tz\n1\t2\t3\n");
    EXPECT_EQ(question, QStringLiteral("Reading data skipped 0 empty rows, 0 uneven rows and 1 rows with "
                                       "non-numeric data.\nContinue?"));
    EXPECT_TRUE(w->Columns().empty());
    EXPECT_FALSE(w->Graph()->Points().HasData());

    // Eight rows, then two columns of five added: "fewer points", Yes cuts every column to 5.
    w->AddData("1\n2\n3\n4\n5\n6\n7\n8\n");
    w->SetPasteMode(1);
    AnswerNextBox(QMessageBox::Yes, &question);
    w->AddData("1\t2\n3\t4\n5\t6\n7\t8\n9\t10\n");
    EXPECT_TRUE(question.startsWith(QStringLiteral("The new data columns have fewer points")));
    ASSERT_EQ(w->Columns().size(), 3u);
    for (const auto& c : w->Columns()) EXPECT_EQ(c.size(), 5u);
    EXPECT_EQ(w->Graph()->GetCount(), 5);

    // Del col on the second column removes it; without a focus cell it asks for one.
    w->Grid()->setCurrentIndex(w->Grid()->model()->index(0, 1));
    w->OnDeleteColumn();
    ASSERT_EQ(w->Columns().size(), 2u);
    EXPECT_FLOAT_EQ(w->Columns()[1][0], 2.f);
    CMessageCatcher catcher;
    w->OnDeleteColumn();
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Click on a cell to mark a column for deletion."));
    // List adds the cluster numbers (all 0 before clustering) and keeps the colours.
    w->OnList();
    ASSERT_EQ(w->Columns().size(), 3u);
    EXPECT_FLOAT_EQ(w->Columns()[2][4], 0.f);
    // Deleting every column empties grid and graph; Copy sheet then has nothing to copy.
    for (int i = 0; i < 3; ++i) {
        w->Grid()->setCurrentIndex(w->Grid()->model()->index(0, 0));
        w->OnDeleteColumn();
    }
    EXPECT_EQ(w->Grid()->model()->columnCount(), 0);
    EXPECT_FALSE(w->Graph()->Points().HasData());
    EXPECT_EQ(w->GetNumPoints(), 0);
    w->OnCopySheet();
    ASSERT_TRUE(catcher.WaitFor(2));
    EXPECT_EQ(catcher.Last(), QStringLiteral("There are no data to copy."));
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull());   // the window deletes itself
}

TEST(Gl3DFreeForm, DataSetLabelsGreyedWithTheirEdits)
{
    CFreeForm3D w;
    w.show();
    QApplication::processEvents();
    // An empty sheet: the three data-set edits and their labels are greyed together.
    for (int a = 0; a < 3; ++a) {
        ASSERT_NE(w.DataSetLabel(a), nullptr) << a;
        EXPECT_FALSE(w.DataSetEdit(a)->isEnabled()) << a;
        EXPECT_FALSE(w.DataSetLabel(a)->isEnabled()) << a;
    }
    w.AddData("1\t2\t3\n4\t5\t6\n");
    for (int a = 0; a < 3; ++a) {
        EXPECT_TRUE(w.DataSetEdit(a)->isEnabled()) << a;
        EXPECT_TRUE(w.DataSetLabel(a)->isEnabled()) << a;
    }
    w.close();
}

TEST(Gl3DFreeForm, DroppedFiles)
{
    QTemporaryDir dir;
    CFreeForm3D w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    QApplication::processEvents();
    CMessageCatcher catcher;
    EXPECT_FALSE(w.DropFile(dir.filePath(QStringLiteral("data.TXT"))));
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("You can only drop a text file (.txt) or CSV (*.csv) onto this dialog."));
    const QString path = dir.filePath(QStringLiteral("semi.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1;2;3\r\n4;5;6\r\n");
    }
    EXPECT_TRUE(w.DropFile(path));
    ASSERT_EQ(w.Columns().size(), 1u);   // semicolons: the first number of each line
    EXPECT_FLOAT_EQ(w.Columns()[0][1], 4.f);
    w.close();
}

// ---- Under an X server only ----

// Shows the window and draws it once; false when no OpenGL context could be made.
bool GlShowAndCheck(COpenGLWnd* w)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) return false;
    QApplication::processEvents();
    w->GrabImage();
    return w->HasContext();
}

QRgb GlPixel(const QImage& img, QPoint p) { return img.pixel(p); }

TEST(GlDrawScatter, PointsWhereTheProjectionPutsThem)
{
    std::vector<float> x = {0.f, 1.f, 0.5f}, y = {0.f, 1.f, 0.2f}, z = {0.5f, 0.5f, 0.f};
    std::vector<COLORREF> c = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    CGLScatterGraph g;
    g.resize(321, 240);
    g.SetPointArrays(3, x.data(), y.data(), z.data(), c.data(), nullptr);
    // Ranges that keep the points off the axes box's edges (a point on an edge shares its depth).
    g.SetAutoScaleX(false);
    g.SetAutoScaleY(false);
    g.SetAutoScaleZ(false);
    g.SetXMin(-1), g.SetYMin(-1), g.SetZMin(-1);
    g.SetXMax(2), g.SetYMax(2), g.SetZMax(2);
    g.SetPointSize(9);
    if (!GlShowAndCheck(&g)) GTEST_SKIP() << "no OpenGL context (needs an X server: xvfb-run)";
    for (bool perspective : {false, true}) {
        g.SetProjection(perspective);
        const QImage img = g.GrabImage();
        // The grab is the client area only.
        ASSERT_EQ(img.size(), QSize(321, 240));
        for (int i = 0; i < 3; ++i) {
            const QPoint p = GlPointPixel(g, i);
            SCOPED_TRACE(testing::Message() << perspective << " point " << i << " at " << p.x() << "," << p.y());
            const QRgb px = GlPixel(img, p);
            EXPECT_EQ(qRed(px) > 200, GetRValue(c[std::size_t(i)]) > 0);
            EXPECT_EQ(qGreen(px) > 200, GetGValue(c[std::size_t(i)]) > 0);
            EXPECT_EQ(qBlue(px) > 200, GetBValue(c[std::size_t(i)]) > 0);
        }
        // Away from points and axes the background (black) shows; the frame is not blank.
        EXPECT_EQ(GlPixel(img, QPoint(3, 3)), qRgb(0, 0, 0));
        int lit = 0;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx) lit += img.pixel(xx, yy) != qRgb(0, 0, 0);
        EXPECT_GT(lit, 200);
    }
    // A rotated view moves the points with the projection.
    g.SetAngles(30, 45);
    const QImage img = g.GrabImage();
    EXPECT_GT(qRed(GlPixel(img, GlPointPixel(g, 0))), 200);
    // The clipboard copy is rounded down to a width of a multiple of 4.
    g.CopyImageToClipboard();
    EXPECT_EQ(QApplication::clipboard()->image().width(), 320);
}

TEST(GlDrawScatter, BackgroundAndLasso)
{
    SGlGrid d;
    CGLSelectableScatterGraph g;
    g.resize(300, 300);
    g.SetPointArrays(9, d.x.data(), d.y.data(), d.z.data(), d.colours.data(), nullptr);
    if (!GlShowAndCheck(&g)) GTEST_SKIP() << "no OpenGL context (needs an X server: xvfb-run)";
    g.SetBackgroundColour(RGB(255, 255, 255));
    g.SetAngles(0, 0);
    g.SetRotationMode(kRotateNone);
    g.StartSelecting();
    GlDrawLasso(&g, {QPoint(20, 20), QPoint(280, 20), QPoint(280, 280), QPoint(20, 280)});
    const QImage img = g.GrabImage();
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
    // The lasso is drawn in black on white along its top edge.
    EXPECT_LT(qGray(img.pixel(150, 20)), 100);
    // The PNG file holds the client area.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("graph.png"));
    ASSERT_TRUE(g.SaveImageAsPng(png));
    const QImage back(png);
    EXPECT_EQ(back.size(), QSize(300, 300));
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(GlDrawSurfaces, ColumnsAndBlocksAreDrawn)
{
    C3DColumnGraph g;
    g.resize(300, 300);
    g.SetValueMin(0.f);
    g.SetValueMax(2.f);
    g.SetLighting(false);
    g.SetAngles(0, 0);
    g.BuildColumns({{-0.5f, -0.4f, 0.5f, 0.4f, 2.f}});
    if (!GlShowAndCheck(&g)) GTEST_SKIP() << "no OpenGL context (needs an X server: xvfb-run)";
    const QImage img = g.GrabImage();
    // Seen from the front, the column's face fills the middle of the window in the top colour
    // (grey levels from 0 at the base to 1 at the top without a palette).
    const QRgb mid = img.pixel(150, 100);
    EXPECT_GT(qGray(mid), 100);
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(g.GetXLabel(), QStringLiteral("X axis"));

    CBlockSurfaceGraph b;
    b.resize(300, 300);
    const float m[] = {1, 2, 3, 4};
    b.SetMatrix(m, 2, 2);
    b.m_fYMin = 0;
    b.m_fYMax = 4;
    b.SetValueRange(0, 4);
    b.BuildBlocks();
    ASSERT_TRUE(GlShowAndCheck(&b));
    const QImage bi = b.GrabImage();
    int lit = 0;
    for (int yy = 0; yy < bi.height(); yy += 2)
        for (int xx = 0; xx < bi.width(); xx += 2) lit += bi.pixel(xx, yy) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 1000);
}

TEST(GlDrawVideo, OneTurnIsReadByFfprobe)
{
    SGlGrid d;
    CGLScatterGraph g;
    g.resize(203, 150);
    g.SetPointArrays(9, d.x.data(), d.y.data(), d.z.data(), d.colours.data(), nullptr);
    if (!GlShowAndCheck(&g)) GTEST_SKIP() << "no OpenGL context (needs an X server: xvfb-run)";
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) GTEST_SKIP() << "ffprobe is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turn.avi"));
    g.SetRotationMode(kRotateAutoY);
    const float ax = g.GetAngleX(), ay = g.GetAngleY();
    ASSERT_TRUE(g.MakeRotationVideo(25, 36, false, path));
    // The view is back where it was and the rotation the mode asks for runs again.
    EXPECT_FLOAT_EQ(g.GetAngleX(), ax);
    EXPECT_FLOAT_EQ(g.GetAngleY(), ay);
    EXPECT_TRUE(g.IsRotationTimerActive());
    QProcess p;
    p.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                      QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                      QStringLiteral("stream=nb_read_frames,width,height"), QStringLiteral("-of"),
                      QStringLiteral("default=noprint_wrappers=1"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("nb_read_frames=36"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("width=200"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("height=150"))) << out.toStdString();
}

}   // namespace
