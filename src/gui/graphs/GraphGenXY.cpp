/*
 * Builds a modal dialog around an XY graph and runs it for the bin number search. The constructor
 * creates only the widgets and their connections; the caller then fills the public members, and
 * OnInitDialog passes them to the graph when the dialog starts. Changes to those members after
 * that do not reach the graph by themselves. The series are handed over as bare pointers, so
 * ShowBinNumberLogP keeps its arrays as locals that outlive DoModal.
 */
#include "graphs/GraphGenXY.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"

CGraphGenXY::CGraphGenXY(QWidget* parent) : CResizableDlg(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("text"));
    layout->addWidget(m_pText);
    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 300);
    layout->addWidget(m_pGraph, 1);
    auto* row = new QGridLayout;
    m_pXRead = new QLineEdit(this);
    m_pYRead = new QLineEdit(this);
    for (QLineEdit* e : {m_pXRead, m_pYRead}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
    }
    m_pXRead->setObjectName(QStringLiteral("xRead"));
    m_pYRead->setObjectName(QStringLiteral("yRead"));
    m_pCopy = new QPushButton(tr("Copy"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    row->addWidget(new QLabel(tr("X"), this), 0, 0);
    row->addWidget(m_pXRead, 0, 1);
    row->addWidget(new QLabel(tr("Y"), this), 0, 2);
    row->addWidget(m_pYRead, 0, 3);
    // The empty column 4 takes the spare width, which keeps Copy and OK at the right edge.
    row->setColumnStretch(4, 1);
    row->addWidget(m_pCopy, 0, 5);
    row->addWidget(ok, 0, 6);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &CGraphGenXY::accept);
    // The overload without arguments reads the keyboard itself, which is how control-click and
    // alt-click on this button choose the metafile or the text.
    connect(m_pCopy, &QPushButton::clicked, this, [this] { m_pGraph->OnCopy(); });
    ConnectGraphReadout(*m_pGraph, m_pXRead, m_pYRead);
}

void CGraphGenXY::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    // The text only goes from the member to the label; there is nothing to read back when the
    // dialog saves.
    if (!pDX->m_bSaveAndValidate) m_pText->setText(m_strText);
}

bool CGraphGenXY::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pXRead, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pYRead, tr("Shows mouse Y location in parameter units."));
    AddToolTip(m_pCopy, tr("Copy display as bitmap or (control-click) metafile or (alt-click) text."));
    m_pGraph->SetXLabel(m_strXLabel);
    m_pGraph->SetYLabel(m_strYLabel);
    m_pGraph->SetXMin(m_dXMin);
    m_pGraph->SetXMax(m_dXMax);
    m_pGraph->SetYMin(m_dYMin);
    m_pGraph->SetYMax(m_dYMax);
    setWindowTitle(m_strTitle);
    // The three lists are parallel, and the shortest one sets the number of series, so an entry
    // without its partners is ignored.
    const std::size_t n = std::min({m_XData.size(), m_YData.size(), m_Counts.size()});
    for (std::size_t i = 0; i < n; ++i)
        m_pGraph->AddSeriesDouble(m_XData[i], m_YData[i], m_Counts[i], nullptr, 0, 1, 1, 2, 1, nullptr, 0, true, false);
    // Lines only.
    m_pGraph->SetSeriesSymbol(0, -1);
    for (const CDragLine& c : m_Cursors) m_pGraph->AddCursorQuiet(c);
    UpdateData(false);
    return true;
}

void ShowBinNumberLogP(QWidget* parent, std::vector<double> logP, int best, int binLimit)
{
    // Without this return, max_element below would give the end iterator, which must not be
    // dereferenced.
    if (logP.empty()) return;
    std::vector<double> x(logP.size());
    // Entry i belongs to i + 1 bins, so three values are plotted at x = 1, 2 and 3.
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = double(i + 1);
    const double hi = *std::max_element(logP.begin(), logP.end());
    CGraphGenXY dlg(parent);
    dlg.m_strTitle = QStringLiteral("LogP of bin number");
    dlg.m_strText = QStringLiteral("Bayesian probability of best bin number");
    dlg.m_strXLabel = QStringLiteral("bin number");
    dlg.m_strYLabel = QStringLiteral("LogP");
    dlg.m_dXMin = 1.0;
    dlg.m_dXMax = binLimit;
    // From 0 (the log posterior of one bin) to the largest, where the optimum lies; counts worse than
    // one bin fall below the axis. With one bin the best, the axis spans 0 to 1.
    dlg.m_dYMin = 0.0;
    // Values 0, 2.5 and 1.2 give an axis from 0 to 2.5; values 0 and -1 have the maximum 0, and
    // the limit 1 keeps the axis from having no height.
    dlg.m_dYMax = hi > 0.0 ? hi : 1.0;
    dlg.m_XData.push_back(x.data());
    dlg.m_YData.push_back(logP.data());
    dlg.m_Counts.push_back(int(x.size()));
    // best is used unshifted as an x position, so it must be a number of bins and not an index: 2
    // marks the value in logP[1].
    dlg.m_Cursors.push_back(CDragLine(float(best), true, 0x0000FF, 0, 1, false, true));
    dlg.DoModal();
}
