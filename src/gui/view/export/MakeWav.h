#pragma once
// CMakeWav ("Make Audio File"): resolution, channels, rate and the traces of a WAV file written
// from the view, with the data's own rate shown, "Normalize" and "Visible only". A trace the
// recording does not have is refused on OK.
#include "kit/ExTooltipDialog.h"
#include "view/SoundExport.h"

class CEditEnter;
class QCheckBox;
class QRadioButton;

class CMakeWav : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CMakeWav(QWidget* parent = nullptr);

    CMakeWavSettings m_Settings;
    double m_DataRateKHz = 0.0;   // shown only
    int m_NumTraces = 128;        // the recording's traces

    QRadioButton* ChannelsButton(int i) const { return m_pChannels[i]; }
    CEditEnter* Ch1Edit() const { return m_pCh1; }
    CEditEnter* Ch2Edit() const { return m_pCh2; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QRadioButton* m_pResolution[2] = {};
    QRadioButton* m_pChannels[2] = {};
    QRadioButton* m_pFrequency[4] = {};
    CEditEnter* m_pCh1 = nullptr;
    CEditEnter* m_pCh2 = nullptr;
    CEditEnter* m_pRate = nullptr;
    QCheckBox* m_pNormalize = nullptr;
    QCheckBox* m_pVisibleOnly = nullptr;
};
