/*
 * Collects the trace to subtract and the list of traces to subtract it from. Defaults are built
 * from the document's trace count when the dialog opens, and a pending configuration may then
 * replace them.
 */
#include "transforms/SubtractTrace.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/TraceEdit.h"

CSubtractTrace::CSubtractTrace(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Subtract Trace"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pSource = new CTraceEdit(this);
    m_pSource->SetDlgCtrlID(1304);
    m_pList = new CEditEnter(this);
    m_pList->SetDlgCtrlID(1706);
    m_pCount = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Trace to subtract"), this), 0, 0);
    grid->addWidget(m_pSource, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trace list\n(source ignored)"), this), 1, 0);
    grid->addWidget(m_pList, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trace count"), this), 2, 0);
    grid->addWidget(m_pCount, 2, 1);
    layout->addLayout(grid);
    CreateTransformControls(layout, false);
}

bool CSubtractTrace::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    if (GetDoc()) m_Settings.m_TraceCount = GetDoc()->GetNumTraces();
    // With no traces the count is raised to 1, so the upper bound given to Init is never negative.
    // That bound is a zero-based index while the list is one-based: four traces give a bound of 3
    // and the list "1-4".
    const int count = std::max(1, m_Settings.m_TraceCount);
    m_pCount->setText(QString::number(m_Settings.m_TraceCount));
    m_pSource->Init(m_InitialSourceTrace, count - 1, false, QStringLiteral("source"));
    m_Settings.m_SourceTrace = m_InitialSourceTrace;
    m_Settings.m_TraceList = count > 1 ? "1-" + std::to_string(count) : "1";
    UpdateData(false);
    // Loading comes last, as the assignments above would otherwise overwrite the loaded source and
    // list.
    LoadPendingConfig();
    return true;
}

void CSubtractTrace::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pList, m_Settings.m_TraceList);
    // The trace box is set on load only when it differs from the settings, which is not the case
    // right after Init.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_SourceTrace = m_pSource->GetTrace();
    else if (m_pSource->GetTrace() != m_Settings.m_SourceTrace)
        m_pSource->SetTrace(m_Settings.m_SourceTrace, false, false);   // a loaded trace: no message
}
