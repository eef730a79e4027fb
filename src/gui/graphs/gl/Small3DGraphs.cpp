/*
 * Shows point sets computed by the opener, who fills the public arrays and count before the dialog
 * runs. Each OnInitDialog runs the shared set-up first, then hands the arrays to the graph through
 * BindPoints with the lines, points and run length of its kind of plot. The scope view also writes
 * to its colour array when a background is chosen.
 */
#include "graphs/gl/Small3DGraphs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphs/gl/GLScatterGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EventChanEdit.h"

C3DPointSetDlg::C3DPointSetDlg(const QString& caption, const QString& legend, QWidget* parent)
    : CBase3DSelGraphDlg(SControls{false, false, false}, EAnalysisWnd::Count, parent), m_DefaultCaption(caption)
{
    setWindowTitle(caption);
    auto* l = new QLabel(legend, this);
    l->setObjectName(QStringLiteral("legend"));
    ExtraRow()->addWidget(l);
    ExtraRow()->addStretch(1);
}

bool C3DPointSetDlg::OnInitDialog()
{
    CBase3DSelGraphDlg::OnInitDialog();
    if (m_nEventChan >= 0)
        Chan1Edit()->SetChan(m_nEventChan, false);
    else
        Chan1Edit()->Init(-1, true);
    Chan1Edit()->EnableWindow(false);
    UpdateChanInfo();
    return true;
}

// The arrays must be bound before the auto-scale, which fits the limits to them.
void C3DPointSetDlg::BindPoints(bool lines, bool points, int runLength)
{
    Graph()->SetShowLines(lines);
    Graph()->SetShowPoints(points);
    if (points) Graph()->SetPointSize(float(Controls3D().m_nPointSize));
    Graph()->m_nPointsPerLineRun = runLength;
    Graph()->SetPointArrays(m_nCount, m_pX, m_pY, m_pZ, m_pColours, nullptr);
    ApplyAllAutoScale();
}

C3DLorenzPlot::C3DLorenzPlot(QWidget* parent)
    : C3DPointSetDlg(QStringLiteral("3D Lorenz (Poincaré) Return Plot"),
                     QStringLiteral("X = Param[n]\nY = Param[n+1]\nZ = time (t)"), parent)
{
}

bool C3DLorenzPlot::OnInitDialog()
{
    C3DPointSetDlg::OnInitDialog();
    BindPoints(Controls3D().m_bShowLines != 0, true, -1);
    return true;
}

C3DPhasePlaneGraph::C3DPhasePlaneGraph(QWidget* parent)
    : C3DPointSetDlg(QStringLiteral("3D Phase-Plane"), QStringLiteral("X = V\nY = dV/dt\nZ = time (t)"), parent)
{
}

bool C3DPhasePlaneGraph::OnInitDialog()
{
    C3DPointSetDlg::OnInitDialog();
    BindPoints(true, false, -1);
    // Openers can set m_Caption only after construction, so it replaces the constructor's title
    // here.
    if (!m_Caption.isEmpty()) setWindowTitle(m_Caption);
    return true;
}

C3DScopeView::C3DScopeView(QWidget* parent)
    : C3DPointSetDlg(QStringLiteral("3D Scope View"), QStringLiteral("X = scope time\nY = V\nZ = chart time"), parent)
{
    // The background button also paints the last point of every sweep.
    disconnect(ColourButton(), &QPushButton::clicked, nullptr, nullptr);
    connect(ColourButton(), &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) ApplyBackground(dlg.GetColour());
    });
}

void C3DScopeView::ApplyBackground(COLORREF colour)
{
    Controls3D().m_BackgroundColour = colour;
    ColourButton()->SetColour(RGB(0, 0, 0), colour);
    const int per = std::max(1, m_nPointsPerSweep);
    // k counts whole sweeps from 1: 300 points at 100 per sweep change entries 99, 199 and 299. An
    // incomplete last sweep is left alone, and a null array skips the loop.
    for (int k = 1; m_pSweepColours && k <= m_nCount / per; ++k) m_pSweepColours[k * per - 1] = colour;
    Graph()->SetBackgroundColour(colour);
}

bool C3DScopeView::OnInitDialog()
{
    // BindPoints reads m_pColours, so this comes first; the graph is then given the same array
    // that ApplyBackground writes.
    m_pColours = m_pSweepColours;
    C3DPointSetDlg::OnInitDialog();
    BindPoints(true, false, std::max(1, m_nPointsPerSweep));
    return true;
}
