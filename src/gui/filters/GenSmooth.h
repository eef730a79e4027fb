#pragma once
// CGenSmooth: the "Smoothing" dialog: six ways of smoothing the listed traces (moving average,
// median and percentile, Gaussian, robust LOWESS, Savitzky-Golay) over the half window of the base.
// Only the controls of the chosen type are enabled; every change refreshes the preview.
#include <vector>

#include "filters/GenSmoothSettings.h"
#include "transforms/TransformTraceWindowDlg.h"

class CEditEnter;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

class CGenSmooth : public CTransformTraceWindowDlg {
    Q_OBJECT
public:
    explicit CGenSmooth(QWidget* parent = nullptr);

    // The type a menu command presets (before the dialog runs).
    void SetSmoothType(int type) { m_Settings.m_SmoothType = type; }
    // Through the degree edit when it exists (refusing a value outside 0 to 6 with its message).
    void SetPolynomialDegree(int degree);

    void OnTypeClicked(int type);
    // Settings loaded into the open dialog: the minimums and boxes of the loaded type.
    void OnSettingsLoaded() override;
    void OnCutOffKillFocus();
    void OnOutlierKillFocus();

    CGenSmoothSettings m_Settings;
    std::vector<QRadioButton*> m_TypeButtons;
    CEditEnter* m_pCutOff = nullptr;
    CEditEnter* m_pOutlier = nullptr;
    CNumericEditWithSpin* m_pDegree = nullptr;
    CNumericEditWithSpin* m_pPercentile = nullptr;
    QCheckBox* m_pExplicit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SetMinimumsByType();
    void EnableByType();
    void OnOwnEditChanged();

    QButtonGroup* m_pTypeGroup = nullptr;
    QLabel* m_pCutOffLabel = nullptr;
    QLabel* m_pOutlierLabel = nullptr;
    QLabel* m_pDegreeLabel = nullptr;
    QLabel* m_pPercentileLabel = nullptr;
};
