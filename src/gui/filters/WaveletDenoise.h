#pragma once
// CWaveletDenoise: the "De-Noise with DWT" dialog: wavelet, threshold method (hard, soft, SCAD) and
// origin (quantile, universal with the user's noise s.d., universal with the noise estimated from
// the data).
#include "filters/WaveletDenoiseSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class QComboBox;
class QRadioButton;

class CWaveletDenoise : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CWaveletDenoise(QWidget* parent = nullptr);

    void EnableControls();
    void OnOriginClicked();
    void OnChanged();
    // The list's text of the chosen wavelet ("Daub-6").
    std::string GetWaveletName() const;

    CWaveletDenoiseSettings m_Settings;
    CEditEnter* m_pQuantile = nullptr;
    CEditEnter* m_pSigma = nullptr;
    QRadioButton* m_pMethod[3] = {};
    QRadioButton* m_pOrigin[3] = {};
    QComboBox* m_pWavelet = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
