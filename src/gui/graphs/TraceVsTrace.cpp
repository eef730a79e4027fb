/*
 * Plots the samples of one trace against those of another over the range chosen in the embedded
 * analysis window. A change of either trace or of the window leads to RetrieveData, which refills
 * the coordinate and colour arrays and rebuilds the single series. On3D reuses those arrays and
 * adds sample times counted from the start that RetrieveData stored.
 */
#include "graphs/TraceVsTrace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "graphs/AnalWnd.h"
#include "graphs/PhasePlaneData.h"
#include "graphs/XYGraph.h"
#include "kit/MessageBox.h"
#include "kit/TraceEdit.h"

CTraceVsTrace::CTraceVsTrace(QWidget* parent) : CTimeCurveDlg(parent)
{
    setWindowTitle(tr("Trace vs Trace"));
    m_pAnalWnd = new cAnalWnd(this);
    m_pXTrace = new CTraceEdit(this);
    m_pXTrace->setObjectName(QStringLiteral("xTrace"));
    m_pYTrace = new CTraceEdit(this);
    m_pYTrace->setObjectName(QStringLiteral("yTrace"));
    QHBoxLayout* row = ExtraRow();
    row->addWidget(m_pAnalWnd);
    auto* traces = new QVBoxLayout;
    auto* xr = new QHBoxLayout;
    xr->addWidget(new QLabel(tr("X trace"), this));
    xr->addWidget(m_pXTrace);
    auto* yr = new QHBoxLayout;
    yr->addWidget(new QLabel(tr("Y trace"), this));
    yr->addWidget(m_pYTrace);
    traces->addLayout(xr);
    traces->addLayout(yr);
    row->addLayout(traces);
    AddCurveControls(row);
    row->addStretch(1);
    connect(m_pAnalWnd, &cAnalWnd::AnalWndChanged, this, [this] { RetrieveData(); });
}

bool CTraceVsTrace::OnInitDialog()
{
    CBase2DSelGraphDlg::OnInitDialog();
    AddToolTip(m_pXTrace, tr("Select trace for X axis"));
    AddToolTip(m_pYTrace, tr("Select trace for Y axis"));
    InitCurveControls(tr("Display graph in 3D (z = time)."));
    // Last valid trace index, held at 0 when there is no document or it has no traces.
    const int top = m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 0;
    m_pXTrace->Init(0, top, false, QString());
    // Y opens on the second trace if there is one; with a single trace top is 0 and both axes show
    // trace 0.
    m_pYTrace->Init(std::min(1, top), top, false, QString());
    // Connected after both Init calls, so setting up the edits cannot start a retrieval before the
    // analysis window has its document.
    connect(m_pXTrace, &CTraceEdit::TraceChanged, this, [this] { RetrieveData(); });
    connect(m_pYTrace, &CTraceEdit::TraceChanged, this, [this] { RetrieveData(); });
    m_pAnalWnd->SetDoc(m_pDoc);
    m_pAnalWnd->show();   // runs its initialisation
    m_pAnalWnd->SetMode(CAnalWndRange::kVisible, false);
    Graph()->SetXLabel(QStringLiteral("Tr 1"));
    Graph()->SetYLabel(QStringLiteral("Tr 2"));
    UpdateData(false);
    RetrieveData();
    return true;
}

void CTraceVsTrace::RetrieveData()
{
    CBase2DSelGraphDlg::RetrieveData();
    // The old curve goes before the checks below, so each early return leaves an empty graph and
    // not outdated points.
    Graph()->RemoveAllSeries();
    if (!m_pDoc || !m_pAnalWnd) return;
    auto [start, end] = m_pAnalWnd->Doc() ? m_pAnalWnd->GetSampleRange() : std::pair<int, int>{0, 0};
    // A negative start marks a range that cannot be used; both ends fall back to 0.
    if (start < 0) start = end = 0;
    // Kept for On3D, whose times must belong to the same samples as m_X and m_Y.
    m_nStart = start;
    if (!FillTraceVsTrace(*m_pDoc, m_pXTrace->GetTrace(), m_pYTrace->GetTrace(), start, end, m_X, m_Y, m_Colours)) {
        AfxMessageBox(QString::fromLatin1(kTraceVsTraceTooMany), MB_ICONEXCLAMATION);
        Graph()->update();
        return;
    }
    const int n = int(m_X.size());
    // An empty array has no first element to hand over, so no series is added.
    if (n > 0)
        Graph()->AddSeriesFloat(std::begin(m_X), std::begin(m_Y), n, std::begin(m_Colours), 0, 1, 0, 2, 1, nullptr, 0,
                                true, false);
    Graph()->update();
}

void CTraceVsTrace::On3D()
{
    // z: the time of each sample (ms) from the start of the analysis window.
    std::valarray<float> z;
    // z is local and the point set holds bare pointers, so z has to live until Show3D returns.
    FillSampleTimes(z, m_nStart, m_X.size(), m_pDoc ? m_pDoc->GetSampleIntervalF() : 0.0f);
    S3DPointSet set;
    set.x = PointArray(m_X);
    set.y = PointArray(m_Y);
    set.z = PointArray(z);
    set.colours = PointArray(m_Colours);
    // The smallest size is used, so the reader of the set cannot run past the end of a shorter
    // array.
    set.count = int(std::min({m_X.size(), m_Y.size(), z.size(), m_Colours.size()}));
    set.caption = QStringLiteral("Trace vs Trace");
    Show3D(set);
}
