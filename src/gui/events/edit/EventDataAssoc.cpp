/*
 * Lays out the dialog for changing a channel's parent trace from the channel controls and batch
 * buttons of CEventBaseDlg, adding only the note about trace 0.
 */
#include "events/edit/EventDataAssoc.h"

#include <QLabel>
#include <QVBoxLayout>

#include "events/edit/EventDataAssocSettings.h"

CEventDataAssoc::CEventDataAssoc(QWidget* parent) : CEventBaseDlg(std::make_unique<CEventDataAssocSettings>(), parent)
{
    setWindowTitle(tr("Change Parent Trace"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Event channel ID")));
    layout->addWidget(new QLabel(tr("(data trace 0 means no association)"), this));
    layout->addLayout(CreateBatchButtonRow());
}
