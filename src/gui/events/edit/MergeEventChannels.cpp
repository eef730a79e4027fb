/*
 * Passes ownership of a new CMergeEventChannelsSettings to CEventBaseDlg and stacks the start and
 * end channel controls above the batch buttons; the rest of the behaviour is inherited.
 */
#include "events/edit/MergeEventChannels.h"

#include <QVBoxLayout>

#include "events/edit/MergeEventChannelsSettings.h"

CMergeEventChannels::CMergeEventChannels(QWidget* parent)
    : CEventBaseDlg(std::make_unique<CMergeEventChannelsSettings>(), parent)
{
    setWindowTitle(tr("Merge Using On-Off Times"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Chan defining start times"), tr("Chan defining end times")));
    layout->addLayout(CreateBatchButtonRow());
}
