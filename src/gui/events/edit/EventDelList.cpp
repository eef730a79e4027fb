/*
 * Asks for a list of event channels and stores it in the settings object; the edit starts empty,
 * and the list is copied only when the dialog saves.
 */
#include "events/edit/EventDelList.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "events/edit/EventDelListSettings.h"
#include "kit/EventChanListEdit.h"

CEventDelList::CEventDelList(QWidget* parent) : CEventDelList(std::make_unique<CEventDelListSettings>(), parent) {}

// The base is built before m_pSettings, so the settings must already exist to be passed to it by
// reference; this is why the public constructor delegates. The later move changes the owner, not
// the object's address.
CEventDelList::CEventDelList(std::unique_ptr<CEventDelListSettings> settings, QWidget* parent)
    : CBatchBaseDlg(*settings, parent), m_pSettings(std::move(settings))
{
    setWindowTitle(tr("Delete Event List"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("List of event channels to delete:"), this));
    m_pListEdit = new CEventChanListEdit(this);
    m_pListEdit->SetDlgCtrlID(2428);
    layout->addWidget(m_pListEdit);
    layout->addLayout(CreateBatchButtonRow());
}

CEventDelList::~CEventDelList() = default;

bool CEventDelList::OnInitDialog()
{
    CBatchBaseDlg::OnInitDialog();
    AddToolTip(m_pListEdit, EventChansAsLetters() ? tr("Enter list of event channels to delete ('a c f' etc).")
                                                  : tr("Enter list of event channels to delete ('3 5 9-27' etc)."));
    m_pListEdit->Init({}, false, false);
    return true;
}

void CEventDelList::DoDataExchange(CDataExchange* pDX)
{
    CBatchBaseDlg::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) m_pSettings->m_ChanList = m_pListEdit->GetChanList();
}
