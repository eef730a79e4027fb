/*
 * Collects a list of traces and the choice of an SD trace, and shows which numbers the new traces
 * will get. Only the list and the check box pass through DoDataExchange into m_Settings. The two
 * number edits are read-only and filled once, when the dialog opens.
 */
#include "transforms/AvgTraces.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

CAvgTraces::CAvgTraces(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Average Traces"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pList = new CEditEnter(this);
    m_pList->SetDlgCtrlID(1052);
    m_pWriteSD = new QCheckBox(QStringLiteral("Write SD trace"), this);
    m_pAverageTrace = new CEditEnter(this);
    m_pAverageTrace->SetDlgCtrlID(2781);
    // Display only: the text may be "n+1", which is not a number, so this edit and the SD one stay
    // out of the data exchange.
    m_pAverageTrace->setReadOnly(true);
    m_pSDTrace = new CEditEnter(this);
    m_pSDTrace->SetDlgCtrlID(2780);
    m_pSDTrace->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Trace list to average"), this), 0, 0);
    grid->addWidget(m_pList, 0, 1);
    grid->addWidget(m_pWriteSD, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Trace with Average"), this), 2, 0);
    grid->addWidget(m_pAverageTrace, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trace with SD"), this), 3, 0);
    grid->addWidget(m_pSDTrace, 3, 1);
    layout->addLayout(grid);
    CreateTransformControls(layout, false);
}

bool CAvgTraces::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pList, QStringLiteral("Enter comma-, space- or hyphen-separated list of traces to process."));
    AddToolTip(m_pWriteSD, QStringLiteral("Write the SD of the average to the allocated trace"));
    AddToolTip(m_pAverageTrace, QStringLiteral("The trace that will hold the point-by-point average of the selected traces"));
    AddToolTip(m_pSDTrace, QStringLiteral("The trace that will hold the point-by-point SD of the average of the selected "
                                          "traces"));
    // An entry of a multi-process batch runs on files not yet known: the new traces follow the n
    // traces of each.
    const int traces = GetDoc() ? GetDoc()->GetNumTraces() : 0;
    // New traces go after the existing ones: a document with 4 traces shows 5 for the average and
    // 6 for the SD. With no document the numbers are 1 and 2.
    m_pAverageTrace->setText(m_ForceBatch ? QStringLiteral("n+1") : QString::number(traces + 1));
    // Shown whether or not the SD box is checked.
    m_pSDTrace->setText(m_ForceBatch ? QStringLiteral("n+2") : QString::number(traces + 2));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CAvgTraces::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    // The list is passed on as typed; its numbers are not checked against the document here.
    DDX_Text(pDX, m_pList, m_Settings.m_TraceList);
    DDX_Check(pDX, m_pWriteSD, m_Settings.m_WriteSD);
}
