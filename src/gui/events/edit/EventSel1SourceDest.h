#pragma once
// CEventSel1SourceDest: an event dialog of one source and one destination channel, without Save,
// Load, "Append params" and Batch.
#include "events/edit/EventBaseDlg.h"

class CEventSel1SourceDest : public CEventBaseDlg {
    Q_OBJECT
public:
    CEventSel1SourceDest(std::unique_ptr<CEventBaseSettings> settings, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
