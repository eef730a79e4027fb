/*
 * Lets the user pick one open document as the source of extra traces and type which of its traces
 * to add. The candidates are gathered when the dialog initialises and the list box is filled in
 * the same order, so a list row is also an index into m_Candidates. Accepting first stores the
 * text, then turns the selected row into the source pointer in m_Settings, and only then hands
 * over to the base class.
 */
#include "transforms/TraceImport.h"

#include <cmath>

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "transforms/TransformRun.h"

CTraceImport::CTraceImport(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Import Trace(s)"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Transform parameters"), this);
    auto* inner = new QVBoxLayout(group);
    m_pPrimary = new QLabel(group);
    inner->addWidget(m_pPrimary);
    inner->addWidget(new QLabel(QStringLiteral("Select source file for trace(s) to add. Must be open in main view and "
                                               "have same sample rate as primary file."),
                                group));
    m_pFiles = new QListWidget(group);
    m_pFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    inner->addWidget(m_pFiles);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Traces to add (1-128)"), group));
    m_pTraces = new CEditEnter(group);
    m_pTraces->SetDlgCtrlID(1706);
    row->addWidget(m_pTraces);
    inner->addLayout(row);
    layout->addWidget(group);
    CreateTransformControls(layout, false);
}

std::vector<CDataDoc*> CTraceImport::FindCandidates(const CDataDoc* primary)
{
    std::vector<CDataDoc*> out;
    if (!primary) return out;
    // The intervals are floating-point, hence a tolerance: 0.1 and 0.100005 differ by 5e-6 and
    // match, 0.1 and 0.1001 differ by 1e-4 and do not.
    for (CDataDoc* d : GetOpenDataDocuments())
        if (d != primary && std::fabs(d->GetSampleInterval() - primary->GetSampleInterval()) <= 1e-5)
            out.push_back(d);
    return out;
}

bool CTraceImport::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    m_Candidates = FindCandidates(GetDoc());
    for (CDataDoc* d : m_Candidates) m_pFiles->addItem(QString::fromStdString(d->GetTitle()));
    if (GetDoc()) m_pPrimary->setText(QStringLiteral("Primary file: ") + QString::fromStdString(GetDoc()->GetPathName()));
    UpdateData(false);
    return true;
}

void CTraceImport::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pTraces, m_Settings.m_TraceList);
}

void CTraceImport::accept()
{
    if (!UpdateData(true)) return;
    const int row = m_pFiles->currentRow();
    // A list can have a current row that is not selected, so the selection is tested too; the
    // bounds keep the index below valid.
    if (row < 0 || row >= int(m_Candidates.size()) || m_pFiles->selectedItems().isEmpty()) {
        Host().MessageBox("No source file has been selected. Select one or Cancel.", MB_ICONEXCLAMATION);   // string 148
        // A refused accept must not leave an earlier choice behind.
        m_Settings.m_pSource = nullptr;
        return;
    }
    m_Settings.m_pSource = m_Candidates[std::size_t(row)];
    CTransformDlg::accept();
}
