/*
 * Lets the user choose an event channel and carries it between the edit control and m_Settings.
 * The base class is handed m_Settings and supplies the shared transform controls, the exchange and
 * the pending configuration.
 */
#include "transforms/MakeEventData.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

#include "kit/DataExchange.h"
#include "kit/EventChanEdit.h"

CMakeEventData::CMakeEventData(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Make Event Data"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Transform parameters"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Event channel ID:"), group));
    m_pChannel = new CEventChanEdit(group);
    m_pChannel->SetDlgCtrlID(1303);
    row->addWidget(m_pChannel);
    layout->addWidget(group);
    CreateTransformControls(layout, false);
}

bool CMakeEventData::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    AddToolTip(m_pChannel, QStringLiteral("Enter ID a-z (or 1-999 if Option selected) of event channel with which to "
                                          "operate."));
    // Init comes before UpdateData(false) because the load branch of DoDataExchange reads the
    // control's channel to compare it with the setting.
    m_pChannel->Init(m_Settings.m_Channel, false);
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CMakeEventData::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    // A save copies the control's channel into the settings; a load writes to the control only
    // when the two differ.
    if (pDX->m_bSaveAndValidate)
        m_Settings.m_Channel = m_pChannel->GetChan();
    else if (m_pChannel->GetChan() != m_Settings.m_Channel)
        m_pChannel->SetChan(m_Settings.m_Channel, false);
}
