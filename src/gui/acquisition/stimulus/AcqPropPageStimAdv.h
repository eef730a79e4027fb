#pragma once
// cAcqPropPageStimAdv ("Advanced pulse"): edits the pulse lists of the recording one output channel
// at a time: the channel's DC level, its pulses in list order (1 to n; 0 is a new pulse) with delay,
// ramps, plateau and amplitude, and the sequence of the selected pulse (the "Sequencer" dialog). A
// preview strip draws the channel at the current repetition; a click on a pulse's outline selects
// it. Reset and Pause govern the repetition counter. Every structural change sets the counter back
// to 0, so the edits show base values right after an edit.
//
// AttachStimKinds adds the choice of stimulus kind ("Simple pulse", "Advanced pulse", "Waveform") to
// the output page and shows the simple train, the editor or the waveform source by it.
#include <QWidget>

class CAcqDoc;
class CAcqPropPageStim;
class CDTGenAcqView;
class CNumericEditWithSpin;
class CStimPreviewStrip;
class QBoxLayout;
class QCheckBox;
class QLineEdit;

class cAcqPropPageStimAdv : public QWidget {
    Q_OBJECT
public:
    explicit cAcqPropPageStimAdv(CAcqDoc& doc, QWidget* parent = nullptr);

    // The recording view whose sequence display follows the edits (null: only the document's index).
    void SetView(CDTGenAcqView* view) { m_pView = view; }

    virtual void UpdateFromDoc();
    void RefreshFromPulse();
    void ChangedPulseToEdit();
    void ChangePulse();
    void ComputePreview();

    void OnAdd();
    void OnDel();
    void OnDelAll();
    void OnSequencer();
    void OnReset();
    void OnPause();
    // Selects the pulse under (x, y) of the preview strip (0 when none).
    void OnPreviewClick(int pulse);
    // "Clear all" of the sequencer: no pulse keeps a sequence; the counter goes back to 0.
    void ClearAllSequences();

    // Channel counted from 0; pulse from 0 (-1: a new pulse).
    int CurrentChannel() const;
    int CurrentPulse() const;
    CAcqDoc& Document() const { return m_Doc; }
    CStimPreviewStrip* Strip() const { return m_pStrip; }

    CNumericEditWithSpin* m_pChannel = nullptr;
    CNumericEditWithSpin* m_pDC = nullptr;
    CNumericEditWithSpin* m_pPulse = nullptr;
    CNumericEditWithSpin* m_pDelay = nullptr;
    CNumericEditWithSpin* m_pPlateau = nullptr;
    CNumericEditWithSpin* m_pAmplitude = nullptr;
    CNumericEditWithSpin* m_pRampOn = nullptr;
    CNumericEditWithSpin* m_pRampOff = nullptr;
    QLineEdit* m_pChanCount = nullptr;    // "of": channels in use
    QLineEdit* m_pPulseCount = nullptr;   // "of": the channel's pulses
    QCheckBox* m_pPause = nullptr;

private:
    void ResetSequence();
    void ShowPulseCount();
    void SetPulseEdits(float delay, float rampOn, float plateau, float rampOff, float amplitude);

    CAcqDoc& m_Doc;
    CDTGenAcqView* m_pView = nullptr;
    CStimPreviewStrip* m_pStrip = nullptr;
};

// Adds the stimulus kind radios at the top of the output page, the pulse editor and the waveform
// source beside the simple train (the one of the chosen kind shown) and the train's preview; returns
// the editor.
cAcqPropPageStimAdv* AttachStimKinds(CAcqPropPageStim& page, CAcqDoc& doc);
