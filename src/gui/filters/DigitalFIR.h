#pragma once
// CDigitalFIR: the "FIR Filter" dialog: band pass or band stop between two cut-offs, an even order
// up to 200, a Blackman, Hann or Kaiser window; lists the taps and the gain and phase response of
// the design for the active document's sample rate.
#include <array>

#include "filters/DigitalFIRSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class CLinkedLimits;
class QRadioButton;

class CDigitalFIR : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CDigitalFIR(QWidget* parent = nullptr);

    void OnOrderKillFocus();
    void OnLowerKillFocus();
    void OnUpperKillFocus();
    void OnChanged();
    void OnBnClickedCoeffs();
    void OnBnClickedGain();
    // Warns (OK filters anyway, Cancel stays in the dialog) when the order cannot reach the cut-offs.
    void accept() override;

    CDigitalFIRSettings m_Settings;
    float m_Nyquist = 3.4028235e38f;
    CEditEnter* m_pAlpha = nullptr;
    CEditEnter* m_pLower = nullptr;
    CEditEnter* m_pOrder = nullptr;
    CEditEnter* m_pUpper = nullptr;
    CEditEnter* m_pIncrement = nullptr;
    CEditEnter* m_pNyquist = nullptr;
    // Lower below upper: checked when the dialog is accepted, what was typed kept meanwhile.
    CLinkedLimits* m_pBand = nullptr;
    std::array<QRadioButton*, 2> m_Band{};
    std::array<QRadioButton*, 3> m_Window{};
    QPushButton* m_pCoeffs = nullptr;
    QPushButton* m_pGain = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The active document's sample rate, or 0 after "No active view or document: need a sample rate.".
    double SampleRateForListing();
};
