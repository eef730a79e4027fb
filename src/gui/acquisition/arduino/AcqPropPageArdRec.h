#pragma once
// CAcqPropPageArdRec: the "Recording" page of the Arduino window: the shared recording controls,
// the sampling frequency (1 Hz to 5 kHz, the board's rate table) and the number of channels (1 to
// 4). Five kilohertz is for one channel only, 2 kHz the most for two and 1 kHz for three or four:
// a higher choice is brought down with a message. Changing the channel count while recorded data
// exist asks first (they are cleared).
#include "acquisition/arduino/AcqPropPageRecCommon.h"

class QComboBox;

class CAcqPropPageArdRec : public CAcqPropPageRecCommon {
    Q_OBJECT
public:
    enum : int { IDC_RATE = 1357, IDC_NUM_CHAN = 1079 };

    explicit CAcqPropPageArdRec(CAcqView& view, QWidget* parent = nullptr);

    bool Apply() override;
    void InitFromDoc() override;
    void UpdateStateControls() override;
    // The highest rate index allowed for n channels.
    static int MaxRateIndex(int channels);
    // Brings the chosen rate down to what the channel count allows (with a message).
    void CheckFrequency();
    // The user chose a channel count in the list (index from 0).
    void OnNumChanChosen(int index);
    // The user chose a rate in the list (index from 0).
    void OnRateChosen(int index);

    int m_nNumChan = 1;
    QComboBox* m_pRate = nullptr;
    QComboBox* m_pNumChan = nullptr;
};
