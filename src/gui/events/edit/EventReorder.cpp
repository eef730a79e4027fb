/*
 * Asks for a start channel and an ordered list of source channels. Nothing is copied into members:
 * both getters read the controls directly, so the dialog object must still exist when the caller
 * asks for the result. The reordering itself is left to the caller.
 */
#include "events/edit/EventReorder.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"

CEventReorder::CEventReorder(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Re-Order and/or Compact Event Channels"));
    auto* form = new QFormLayout(this);
    m_pStartEdit = new CEventChanEdit(this);
    m_pStartEdit->SetDlgCtrlID(1671);
    m_pListEdit = new CEventChanListEdit(this);
    m_pListEdit->SetDlgCtrlID(3033);
    form->addRow(tr("Start event channel for new sequence"), m_pStartEdit);
    form->addRow(tr("Source event channels in desired new order"), m_pListEdit);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    connect(box, &QDialogButtonBox::accepted, this, &CEventReorder::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CEventReorder::reject);
    form->addRow(box);
}

bool CEventReorder::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pStartEdit, tr("Event channel ID which is the start channel for the new order"));
    AddToolTip(m_pListEdit, tr("List of event channels in order in which you wish them to appear"));
    // The start channel begins at 0 and the list begins empty at each showing, so earlier entries
    // are not carried over.
    m_pStartEdit->Init(0, false);
    m_pListEdit->Init({}, true, false);
    return true;
}

int CEventReorder::GetStartChan() const { return m_pStartEdit->GetChan(); }
// The list is handed on as the control returns it; nothing here sorts it or checks it against the
// start channel.
std::vector<int> CEventReorder::GetChanList() const { return m_pListEdit->GetChanList(); }
