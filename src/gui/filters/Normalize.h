#pragma once
// CNormalize: the "Normalize" dialog: the range choice, delta F/F0's baseline source and its
// settings (time span, user value, half window and percentile, camera baseline, offset), and
// whether episodes and gapped sections are normalised independently. Only the controls the choice
// uses are enabled.
#include <array>

#include "filters/NormalizeSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class CNumericEditWithSpin;
class QCheckBox;
class QLabel;
class QRadioButton;

class CNormalize : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CNormalize(QWidget* parent = nullptr);

    void SetRangeChoice(int choice) { m_Settings.m_RangeChoice = choice; }
    void OnChoiceClicked();
    void OnKillFocusTimes();
    int OnNumericEditChanged(int id);
    void EnableControls();
    void OnSettingsLoaded() override { EnableControls(); }
    // Appends the range's name to the batch name, then closes with OK.
    void accept() override;

    CNormalizeSettings m_Settings;
    std::array<QRadioButton*, 4> m_Range{};
    std::array<QRadioButton*, 5> m_Source{};
    QCheckBox* m_pTreatSections = nullptr;
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pDuration = nullptr;
    CEditEnter* m_pUserF0 = nullptr;
    CEditEnter* m_pCamera = nullptr;
    CEditEnter* m_pOffset = nullptr;
    CNumericEditWithSpin* m_pHalfSamples = nullptr;
    CNumericEditWithSpin* m_pHalfTime = nullptr;
    CNumericEditWithSpin* m_pPercentile = nullptr;

    static constexpr int kHalfSamplesId = 3459;
    static constexpr int kHalfTimeId = 2387;
    static constexpr int kPercentileId = 2426;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QLabel* m_pF0Label = nullptr;
    std::array<QLabel*, 7> m_Labels{};   // start, duration, user, half window, percentile, camera, offset
};
