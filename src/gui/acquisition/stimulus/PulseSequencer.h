#pragma once
// CDTOutputPulseSequencer ("Pulse Sequencer"): the steps one pulse takes from one acquisition to the
// next (delay, rising ramp, plateau, falling ramp, amplitude), the number of acquisitions in a
// cycle and what happens at the end of a cycle. The pulse editor that opens it reads the values
// back on OK; the dialog changes no pulse itself, except through "Clear all", which clears the
// sequences of every pulse at once through the editor.
#include "kit/ExTooltipDialog.h"

class cAcqPropPageStimAdv;
class QLineEdit;
class QRadioButton;

class CDTOutputPulseSequencer : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CDTOutputPulseSequencer(QWidget* parent = nullptr);

    void OnClearAll();

    cAcqPropPageStimAdv* m_pEditor = nullptr;   // not owned
    float m_fDelayStep = 0.0f;
    float m_fRampOnStep = 0.0f;
    float m_fPlateauStep = 0.0f;
    float m_fRampOffStep = 0.0f;
    float m_fAmplitudeStep = 0.0f;
    int m_nCycleCount = 5;
    int m_nEndMode = 0;

    QLineEdit* m_pChan = nullptr;
    QLineEdit* m_pPulse = nullptr;
    QLineEdit* m_pDelay = nullptr;
    QLineEdit* m_pRampOn = nullptr;
    QLineEdit* m_pPlateau = nullptr;
    QLineEdit* m_pRampOff = nullptr;
    QLineEdit* m_pAmplitude = nullptr;
    QLineEdit* m_pCount = nullptr;
    QRadioButton* m_pEnd[5] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
