#pragma once
// CEventShuffleResample ("Shuffle/Resample Event Intervals"): the intervals between a channel's events
// shuffled or resampled with replacement, in place or into a destination channel.
#include "events/edit/EventSel1SourceDest.h"

class CEventShuffleResampleSettings;
class QRadioButton;

class CEventShuffleResample : public CEventSel1SourceDest {
    Q_OBJECT
public:
    explicit CEventShuffleResample(QWidget* parent = nullptr);
    CEventShuffleResampleSettings& Settings() const;

    QRadioButton* m_pType[2] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
