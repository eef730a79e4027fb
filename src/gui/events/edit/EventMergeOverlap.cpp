/*
 * Sets up a merge dialog from the channel controls, settings and buttons of the base class, adding
 * only its title and its starting channel list.
 */
#include "events/edit/EventMergeOverlap.h"

#include <QVBoxLayout>

#include "events/edit/EventMergeOverlapSettings.h"
#include "kit/EventChanListEdit.h"

CEventMergeOverlap::CEventMergeOverlap(QWidget* parent)
    : CEventBaseDlg(std::make_unique<CEventMergeOverlapSettings>(), parent)
{
    setWindowTitle(tr("Merge Overlapping Events"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Source event channel")));
    layout->addLayout(CreateBatchButtonRow());
}

bool CEventMergeOverlap::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    // The list starts as the source channel alone.
    EventSettings().m_SourceList = {EventSettings().m_SourceChan};
    // Gives the edit the same list as the settings, so both agree on opening: with source channel
    // 4, each holds just 4.
    m_pListEdit->SetChanList(EventSettings().m_SourceList, true);
    return true;
}
