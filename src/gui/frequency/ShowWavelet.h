#pragma once
// CShowWavelet ("Inverse Wavelet "): what a pattern of wavelet coefficients looks like in time. The
// user types one digit 0-9 for each of the 64 coefficients of a 64-sample transform (residual pair,
// then the detail levels from the coarsest to the finest) and the dialog draws their inverse
// transform with the chosen wavelet; the opening pattern, one finest-level coefficient, draws the
// mother wavelet. "Save" writes the waveform as a new data file and opens it.
#include <QString>
#include <vector>

#include "kit/ExTooltipDialog.h"

class CmEdit;
class QComboBox;
class QPainter;
class QWidget;

class CShowWavelet : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CShowWavelet(QWidget* parent = nullptr);

    int m_nWaveletType = -1;   // set by the opener
    static const char* const kInitialDigits;

    // Reads the digits and the wavelet and recomputes the waveform; a pattern with a blank is
    // refused with a message and the previous digits come back.
    void Compute();
    void OnSave();
    void Draw(QPainter& p, const QRect& frame) const;

    const std::vector<float>& Wave() const { return m_Wave; }
    float GetYMax() const { return m_fYMax; }
    float GetYMin() const { return m_fYMin; }
    CmEdit* CoefEdit() const { return m_pCoefEdit; }
    QComboBox* TypeCombo() const { return m_pTypeCombo; }
    QWidget* Picture() const { return m_pPicture; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CmEdit* m_pCoefEdit = nullptr;
    QComboBox* m_pTypeCombo = nullptr;
    QWidget* m_pPicture = nullptr;
    QString m_strCoefs;
    std::vector<float> m_Wave;
    float m_fYMax = 1.0f, m_fYMin = -1.0f;
};
