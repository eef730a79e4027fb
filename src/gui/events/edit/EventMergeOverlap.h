#pragma once
// CEventMergeOverlap ("Merge Overlapping Events"): runs of overlapping or touching events of each
// listed channel become single events.
#include "events/edit/EventBaseDlg.h"

class CEventMergeOverlap : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventMergeOverlap(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
