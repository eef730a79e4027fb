/*
 * Implements the controls shared by dialogs that draw a curve coloured by time: the colour switch
 * and table, the two magnifiers and the hand-over to a 3-D window. The constructor creates the
 * controls, and a derived dialog then places them with AddCurveControls and finishes them with
 * InitCurveControls. The magnifiers change the graph's limits directly, while a new colour table
 * goes through RetrieveData. The 3-D window is reached through a runner that is kept in one slot
 * for the whole program.
 */
#include "graphs/TimeCurveDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "graphs/XYGraph.h"
#include "kit/ColourMap.h"
#include "kit/DataExchange.h"
#include "kit/MessageBox.h"

const char* const kNo3DView = "The 3-D view is not available in this build.";

namespace {
PointSet3DRunner& PhasePlane3DRunnerSlot()
{
    // A local static is built on first use, so the runner can be installed at start-up whatever
    // the order in which other statics are initialised.
    static PointSet3DRunner runner;
    return runner;
}
}   // namespace

void SetPhasePlane3DRunner(PointSet3DRunner runner)
{
    PhasePlane3DRunnerSlot() = std::move(runner);
}

CTimeCurveDlg::CTimeCurveDlg(QWidget* parent) : CBase2DSelGraphDlg({false, false, false}, EAnalysisWnd::Count, parent)
{
    JoinCheck()->hide();   // the curve is always joined
    m_pColourCheck = new QCheckBox(tr("Colour time"), this);
    m_pColourCheck->setObjectName(QStringLiteral("colourTime"));
    m_pColTable = new QPushButton(tr("Col table"), this);
    m_p3D = new QPushButton(tr("3D"), this);
    m_p3D->setObjectName(QStringLiteral("show3D"));
    m_pHorzMag = new QPushButton(tr("Zoom X"), this);
    m_pVertMag = new QPushButton(tr("Zoom Y"), this);
    connect(m_pColourCheck, &QCheckBox::clicked, this, [this] {
        // Brings the check into m_bColourByTime first, because the lines below read the member and
        // not the control.
        UpdateData(true);
        m_pColTable->setEnabled(m_bColourByTime != 0);
        Graph()->SetColourLinesByPoint(m_bColourByTime);
        Graph()->update();
    });
    connect(m_pColTable, &QPushButton::clicked, this, &CTimeCurveDlg::OnColourTable);
    connect(m_p3D, &QPushButton::clicked, this, [this] { On3D(); });
    connect(m_pHorzMag, &QPushButton::clicked, this, &CTimeCurveDlg::OnHorzMagnify);
    connect(m_pVertMag, &QPushButton::clicked, this, &CTimeCurveDlg::OnVertMagnify);
}

void CTimeCurveDlg::AddCurveControls(QHBoxLayout* row)
{
    row->addWidget(m_pColourCheck);
    row->addWidget(m_pColTable);
    row->addWidget(m_p3D);
    row->addWidget(m_pHorzMag);
    row->addWidget(m_pVertMag);
}

void CTimeCurveDlg::InitCurveControls(const QString& tip3D)
{
    AddToolTip(m_pColTable, tr("Set colour table mapping."));
    AddToolTip(m_pColourCheck, tr("Check to colour graph according to relative time of source data."));
    AddToolTip(m_p3D, tip3D);
    AddToolTip(m_pHorzMag, tr("Drag within the graph to magnify horizontally"));
    AddToolTip(m_pVertMag, tr("Drag within the graph to magnify vertically"));
    // The clicked signal is not sent for a state set by code, so the graph has to be given the
    // initial value here.
    Graph()->SetColourLinesByPoint(m_bColourByTime);
}

void CTimeCurveDlg::DoDataExchange(CDataExchange* pDX)
{
    CBase2DSelGraphDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pColourCheck, m_bColourByTime);
}

void CTimeCurveDlg::OnHorzMagnify()
{
    const auto [left, right] = Graph()->TrackDataLine();
    // Equal ends would make an axis range of zero width, so the zoom is dropped and autoscaling
    // stays as it was.
    if (left == right) return;
    m_bAutoScaleX = 0;
    Graph()->SetAutoScaleX(0, 0);
    // The line may be drawn in either direction: a drag from 30 to 10 still gives limits 10 and
    // 30.
    Graph()->SetXMin(std::min(left, right));
    Graph()->SetXMax(std::max(left, right));
    UpdateData(false);
}

void CTimeCurveDlg::OnVertMagnify()
{
    const auto [bottom, top] = Graph()->TrackDataLineVert();
    if (bottom == top) return;
    Graph()->SetYMin(std::min(bottom, top));
    Graph()->SetYMax(std::max(bottom, top));
    m_bAutoScaleY = 0;
    Graph()->SetAutoScaleY(0);
    UpdateData(false);
}

void CTimeCurveDlg::OnColourTable()
{
    CColourMap dlg(this);
    // The dialog works on this copy through a raw pointer, so the copy must outlive DoModal, and
    // the program's table stays unchanged unless OK is pressed.
    CProgramColourMap copy = ProgramColourMap;
    dlg.m_pTable = copy.data();
    if (m_pDoc) {
        dlg.m_Bottom = float(m_pDoc->GetActiveViewStartTime());
        dlg.m_Top = float(m_pDoc->GetActiveViewEndTime());
    }
    dlg.SetLimitsReadOnly(1);
    dlg.m_Label = tr("Time");
    if (dlg.DoModal() != IDOK) return;
    ProgramColourMap = copy;
    RetrieveData();
}

void CTimeCurveDlg::Show3D(const S3DPointSet& points)
{
    const PointSet3DRunner& runner = PhasePlane3DRunnerSlot();
    // An empty std::function throws when called, so without an installed runner the user gets a
    // message instead.
    if (!runner) {
        AfxMessageBox(QString::fromLatin1(kNo3DView), MB_ICONEXCLAMATION);
        return;
    }
    runner(this, points);
}
