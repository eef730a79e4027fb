/*
 * Serves several logic operations with one dialog, the mode given to the constructor being kept in
 * the settings. OnInitDialog reads the mode back to choose the title, the rows and the labels, and
 * accept lets the dialog close only after its checks pass.
 */
#include "events/edit/EventLogic.h"

#include <QLabel>
#include <QVBoxLayout>

#include "events/edit/EventLogicSettings.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/SpinButton.h"

CEventLogic::CEventLogic(int mode, QWidget* parent)
    : CEventBaseDlg(std::make_unique<CEventLogicSettings>(mode), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Source 1"), tr("Source 2"), tr("Destination")));
    layout->addLayout(CreateBatchButtonRow());
}

CEventLogicSettings& CEventLogic::Settings() const { return static_cast<CEventLogicSettings&>(EventSettings()); }

bool CEventLogic::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    LoadPendingConfig();
    CEventLogicSettings& s = Settings();
    // Runs after LoadPendingConfig, so the title and the rows below follow the mode the settings
    // hold at that point.
    s.SetMode(s.m_Mode);
    setWindowTitle(QString::fromStdString(s.GetBatchName()));
    if (s.m_Mode == CEventLogicSettings::kNot || s.m_Mode == CEventLogicSettings::kEquals) {
        ShowItemRow(kSecondItem, false);
        ShowItemRow(kListItem, false);
        ShrinkToShownControls();
    } else if (s.m_Mode == CEventLogicSettings::kAndNot) {
        m_pSecondLabel->setText(tr("AND NOT"));
        AddToolTip(m_pSecondEdit, tr("ID of NOT channel (exclude source events within NOT events)"));
        AddToolTip(m_pSecondEdit->GetSpin(), tr("Adjust ID of NOT channel"));
        AddToolTip(m_pListEdit, tr("1st channel is source channel, subsequent channels are NOT channels"));
    }
    return true;
}

void CEventLogic::accept()
{
    // The checks run left to right: a locked destination stops the method before the controls are
    // read, and the sources are validated only on settings that were just updated.
    if (IsDestChanLocked() || !UpdateData(true) || !Settings().ValidateSources()) return;
    CEventBaseDlg::accept();
}
