#pragma once
// CAcqPropPageStim: the "Output" page of the general board recording: the output clock, the number
// of output channels used, the unit of every pulse time, and the simple pulse train of a channel
// (cAcqPropPageStimSimple: DC level, first delay, pulse duration, amplitude, count and interval),
// the pulse editor or the waveform source by the stimulus kind.
// Every change goes into the recording document at once; a train change replaces the channel's
// pulses with a plain train (no ramps, no steps).
#include <QWidget>
#include <array>
#include <functional>

#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class cAcqPropPageStimAdv;
class cAcqPropPageStimWav;
class CDTHost;
class CNumericEditWithSpin;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class cAcqPropPageStimSimple : public QWidget {
    Q_OBJECT
public:
    cAcqPropPageStimSimple(CAcqDoc& doc, QWidget* parent = nullptr);
    // Shows the document's values for the chosen channel (its first pulse, the first interval).
    void UpdateFromDoc();
    // Rebuilds the chosen channel's train from the edits.
    void RebuildTrain();

    CNumericEditWithSpin* m_pChannel = nullptr;   // counted from 1
    QLineEdit* m_pChanCount = nullptr;            // "of": the channels in use
    CNumericEditWithSpin* m_pDC = nullptr;
    CNumericEditWithSpin* m_pDelay = nullptr;
    CNumericEditWithSpin* m_pDuration = nullptr;
    CNumericEditWithSpin* m_pAmplitude = nullptr;
    CNumericEditWithSpin* m_pCount = nullptr;
    CNumericEditWithSpin* m_pInterval = nullptr;

private:
    CAcqDoc& m_Doc;
    bool m_bUpdating = false;
};

class CAcqPropPageStim : public CAcqPropPageBase {
    Q_OBJECT
public:
    CAcqPropPageStim(CAcqDoc& doc, CDTHost& host, QWidget* parent = nullptr);
    // Every change is in the document already.
    bool Apply() override { return true; }
    void InitFromDoc() override;
    void EnableControls(bool enable) override;

    QDoubleSpinBox* m_pClock = nullptr;            // kHz
    CNumericEditWithSpin* m_pChannels = nullptr;   // bound to the document's channels in use
    QLineEdit* m_pBoardChannels = nullptr;         // the board's output count
    QWidget* m_pUnits = nullptr;                   // the "ms" and "s" radios
    std::array<QRadioButton*, 2> m_pUnitRadio{};   // ms, s
    cAcqPropPageStimSimple* m_pSimple = nullptr;
    cAcqPropPageStimAdv* m_pAdvanced = nullptr;
    cAcqPropPageStimWav* m_pWave = nullptr;
    // Shows the sub-page of the document's stimulus kind (set with the kinds).
    std::function<void()> m_OnShowKind;

    CDTHost& GetHost() const { return m_Host; }
    // The kind, the clock and the time units (not for a waveform) act only while an output is used.
    void EnableForChannels();
    // Warns when the output buffer of the stimulus would need more than 10 million bytes.
    void CheckBufferSize();

private:
    CAcqDoc& m_Doc;
    CDTHost& m_Host;
    QLabel* m_pClockLabel = nullptr;
    QLabel* m_pUnitsLabel = nullptr;
    bool m_bUpdating = false;
};
