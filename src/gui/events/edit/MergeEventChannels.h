#pragma once
// CMergeEventChannels ("Merge Using On-Off Times"): events starting at one channel's events and
// ending at another's.
#include "events/edit/EventBaseDlg.h"

class CMergeEventChannels : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CMergeEventChannels(QWidget* parent = nullptr);
};
