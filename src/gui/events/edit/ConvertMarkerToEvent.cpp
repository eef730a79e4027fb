/*
 * Lays out a dialog with a destination channel block and the batch buttons; it has no controls of
 * its own, so CEventBaseDlg does the data exchange and checks.
 */
#include "events/edit/ConvertMarkerToEvent.h"

#include <QVBoxLayout>

#include "events/edit/ConvertMarkerToEventSettings.h"

CConvertMarkerToEvent::CConvertMarkerToEvent(QWidget* parent)
    : CEventBaseDlg(std::make_unique<CConvertMarkerToEventSettings>(), parent)
{
    setWindowTitle(tr("Convert Markers to Events"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls({}, {}, tr("Dest chan")));
    layout->addLayout(CreateBatchButtonRow());
}

bool CConvertMarkerToEvent::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    LoadPendingConfig();
    return true;
}
