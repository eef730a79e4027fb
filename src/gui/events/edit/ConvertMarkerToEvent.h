#pragma once
// CConvertMarkerToEvent ("Convert Markers to Events"): every marker becomes a one-sample event.
#include "events/edit/EventBaseDlg.h"

class CConvertMarkerToEvent : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CConvertMarkerToEvent(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
