#pragma once
// CMakeVideo ("Make Video"): how much of the recording to film, the frame rate, the scroll step and
// tape speed factor (kept consistent: step = factor x 1000 / frame rate), the sound (none, mono or
// stereo; 8 or 16 bit; the traces of its channels) and whether the film starts with a cleared
// display.
#include "kit/ExTooltipDialog.h"
#include "view/VideoPlan.h"

class CEditEnter;
class QCheckBox;
class QRadioButton;

class CMakeVideo : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CMakeVideo(QWidget* parent = nullptr);

    CMakeVideoSettings m_Settings;

    CEditEnter* DurationEdit() const { return m_pDuration; }
    CEditEnter* FrameRateEdit() const { return m_pFrameRate; }
    CEditEnter* StepEdit() const { return m_pStep; }
    CEditEnter* FactorEdit() const { return m_pFactor; }
    QRadioButton* AudioButton(int i) const { return m_pAudio[i]; }
    QRadioButton* DepthButton(int i) const { return m_pDepth[i]; }
    QCheckBox* StartClearedBox() const { return m_pStartCleared; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnRateOrFactorLeft();
    void OnStepLeft();

    CEditEnter* m_pDuration = nullptr;
    CEditEnter* m_pFrameRate = nullptr;
    CEditEnter* m_pStep = nullptr;
    CEditEnter* m_pFactor = nullptr;
    QRadioButton* m_pAudio[3] = {};
    QRadioButton* m_pDepth[2] = {};
    CEditEnter* m_pCh1 = nullptr;
    CEditEnter* m_pCh2 = nullptr;
    QCheckBox* m_pStartCleared = nullptr;
};
