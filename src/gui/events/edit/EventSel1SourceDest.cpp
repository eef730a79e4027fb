/*
 * Builds a plain channel dialog from the base's channel controls and button row, then hides the
 * extras it does not offer. Derived dialogs can insert their own rows into its vertical layout.
 */
#include "events/edit/EventSel1SourceDest.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "events/edit/EventBaseSettings.h"

CEventSel1SourceDest::CEventSel1SourceDest(std::unique_ptr<CEventBaseSettings> settings, QWidget* parent)
    : CEventBaseDlg(std::move(settings), parent)
{
    setWindowTitle(tr("Select source and destination channels"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    layout->addLayout(CreateBatchButtonRow());
}

bool CEventSel1SourceDest::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    // The casts give the list one element type, and the null test skips a control that does not
    // exist.
    for (QWidget* w : {static_cast<QWidget*>(m_pSaveButton), static_cast<QWidget*>(m_pLoadButton),
                       static_cast<QWidget*>(m_pAppendCheck), static_cast<QWidget*>(m_pBatchCheck)})
        if (w) w->hide();
    return true;
}
