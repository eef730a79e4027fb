/*
 * Lets the user enter a list of event channels and keeps the result in m_List. The control is
 * filled once in OnInitDialog, and DoDataExchange copies only from the control to the member, so
 * GetChanList returns the list of the last saving exchange.
 */
#include "events/edit/EventSelList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "kit/EventChanListEdit.h"

CEventSelList::CEventSelList(QWidget* parent) : CBatchBaseDlg(m_OwnSettings, parent)
{
    setWindowTitle(tr("Select Event Channel List"));
    m_pPrompt = new QLabel(tr("List of event channels on which to operate"), this);
    m_pPrompt->setWordWrap(true);
    m_pList = new CEventChanListEdit(this);
    m_pList->setObjectName(QStringLiteral("channels"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPrompt);
    layout->addWidget(m_pList);
    layout->addLayout(CreateBatchButtonRow());
    // A channel list has no settings worth a file of their own.
    m_pSaveButton->hide();
    m_pLoadButton->hide();
    m_OwnSettings.m_BatchName = "Select event channel list";
}

bool CEventSelList::OnInitDialog()
{
    CBatchBaseDlg::OnInitDialog();
    // An empty prompt keeps the general text set in the constructor.
    if (!m_Prompt.isEmpty()) m_pPrompt->setText(m_Prompt);
    // m_List is empty at first; if the same object is shown again, it offers the list saved
    // before.
    m_pList->Init(m_List, false, false);
    m_pList->setToolTip(EventChansAsLetters() ? tr("Enter list of event channels ('a c f' etc).")
                                              : tr("Enter list of event channels ('3 5 9-27' etc)."));
    return true;
}

void CEventSelList::DoDataExchange(CDataExchange* pDX)
{
    CBatchBaseDlg::DoDataExchange(pDX);
    // Refreshing the dialog from its members leaves the typed list alone.
    if (pDX->m_bSaveAndValidate) m_List = m_pList->GetChanList();
}
