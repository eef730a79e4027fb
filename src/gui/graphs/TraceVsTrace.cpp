#include "graphs/TraceVsTrace.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "graphs/AnalWnd.h"
#include "graphs/PhasePlaneData.h"
#include "graphs/XYGraph.h"
#include "kit/ColourMap.h"
#include "kit/DataExchange.h"
#include "kit/MessageBox.h"
#include "kit/TraceEdit.h"

CTraceVsTrace::CTraceVsTrace(QWidget* parent) : CBase2DSelGraphDlg({false, false, false}, EAnalysisWnd::Count, parent)
{
    setWindowTitle(tr("Trace vs Trace"));
    JoinCheck()->hide();
    m_pAnalWnd = new cAnalWnd(this);
    m_pXTrace = new CTraceEdit(this);
    m_pXTrace->setObjectName(QStringLiteral("xTrace"));
    m_pYTrace = new CTraceEdit(this);
    m_pYTrace->setObjectName(QStringLiteral("yTrace"));
    m_pColourCheck = new QCheckBox(tr("Colour time"), this);
    m_pColTable = new QPushButton(tr("Col table"), this);
    m_pHorzMag = new QPushButton(tr("Zoom X"), this);
    m_pVertMag = new QPushButton(tr("Zoom Y"), this);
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
    row->addWidget(m_pColourCheck);
    row->addWidget(m_pColTable);
    row->addWidget(m_pHorzMag);
    row->addWidget(m_pVertMag);
    row->addStretch(1);
    connect(m_pColourCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pColTable->setEnabled(m_bColourByTime != 0);
        Graph()->SetColourLinesByPoint(m_bColourByTime);
        Graph()->update();
    });
    connect(m_pColTable, &QPushButton::clicked, this, &CTraceVsTrace::OnColourTable);
    connect(m_pAnalWnd, &cAnalWnd::AnalWndChanged, this, [this] { RetrieveData(); });
    connect(m_pHorzMag, &QPushButton::clicked, this, [this] {
        const auto [left, right] = Graph()->TrackDataLine();
        if (left == right) return;
        m_bAutoScaleX = 0;
        Graph()->SetAutoScaleX(0, 0);
        Graph()->SetXMin(std::min(left, right));
        Graph()->SetXMax(std::max(left, right));
        UpdateData(false);
    });
    connect(m_pVertMag, &QPushButton::clicked, this, [this] {
        const auto [bottom, top] = Graph()->TrackDataLineVert();
        if (bottom == top) return;
        Graph()->SetYMin(std::min(bottom, top));
        Graph()->SetYMax(std::max(bottom, top));
        m_bAutoScaleY = 0;
        Graph()->SetAutoScaleY(0);
        UpdateData(false);
    });
}

void CTraceVsTrace::DoDataExchange(CDataExchange* pDX)
{
    CBase2DSelGraphDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pColourCheck, m_bColourByTime);
}

bool CTraceVsTrace::OnInitDialog()
{
    CBase2DSelGraphDlg::OnInitDialog();
    AddToolTip(m_pXTrace, tr("Select trace for X axis"));
    AddToolTip(m_pYTrace, tr("Select trace for Y axis"));
    AddToolTip(m_pColTable, tr("Set colour table mapping."));
    AddToolTip(m_pColourCheck, tr("Check to colour graph according to relative time of source data."));
    AddToolTip(m_pHorzMag, tr("Drag within the graph to magnify horizontally"));
    AddToolTip(m_pVertMag, tr("Drag within the graph to magnify vertically"));
    const int top = m_pDoc ? std::max(0, m_pDoc->GetNumTraces() - 1) : 0;
    m_pXTrace->Init(0, top, false, QString());
    m_pYTrace->Init(std::min(1, top), top, false, QString());
    connect(m_pXTrace, &CTraceEdit::TraceChanged, this, [this] { RetrieveData(); });
    connect(m_pYTrace, &CTraceEdit::TraceChanged, this, [this] { RetrieveData(); });
    m_pAnalWnd->SetDoc(m_pDoc);
    m_pAnalWnd->show();   // runs its initialisation
    m_pAnalWnd->SetMode(CAnalWndRange::kVisible, false);
    Graph()->SetColourLinesByPoint(m_bColourByTime);
    Graph()->SetXLabel(QStringLiteral("Tr 1"));
    Graph()->SetYLabel(QStringLiteral("Tr 2"));
    UpdateData(false);
    RetrieveData();
    return true;
}

void CTraceVsTrace::RetrieveData()
{
    CBase2DSelGraphDlg::RetrieveData();
    Graph()->RemoveAllSeries();
    if (!m_pDoc || !m_pAnalWnd) return;
    auto [start, end] = m_pAnalWnd->Doc() ? m_pAnalWnd->GetSampleRange() : std::pair<int, int>{0, 0};
    if (start < 0) start = end = 0;
    if (!FillTraceVsTrace(*m_pDoc, m_pXTrace->GetTrace(), m_pYTrace->GetTrace(), start, end, m_X, m_Y, m_Colours)) {
        AfxMessageBox(QString::fromLatin1(kTraceVsTraceTooMany), MB_ICONEXCLAMATION);
        Graph()->update();
        return;
    }
    const int n = int(m_X.size());
    if (n > 0)
        Graph()->AddSeriesFloat(std::begin(m_X), std::begin(m_Y), n, std::begin(m_Colours), 0, 1, 0, 2, 1, nullptr, 0,
                                true, false);
    Graph()->update();
}

void CTraceVsTrace::OnColourTable()
{
    CColourMap dlg(this);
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
