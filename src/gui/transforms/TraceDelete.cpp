/*
 * Builds a one-field dialog around m_Settings.m_TraceList, filling the box from the settings when
 * the dialog opens and reading it back on each saving exchange.
 */
#include "transforms/TraceDelete.h"

#include <QBoxLayout>
#include <QLabel>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

// The base gets a reference to m_Settings before that member is constructed, so it may only keep
// it.
CTraceDelete::CTraceDelete(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Delete Trace(s)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Traces to delete"), this));
    m_pList = new CEditEnter(this);
    m_pList->SetDlgCtrlID(1706);
    layout->addWidget(m_pList);
    CreateTransformControls(layout, false);
}

bool CTraceDelete::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pList, QStringLiteral("Enter comma-, space- or hyphen-separated list of traces to process."));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CTraceDelete::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pList, m_Settings.m_TraceList);
}
