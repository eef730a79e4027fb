#pragma once
// CLocalEnergy: the "Local Energy" dialog: the energy function (variance, power, k-TEO), its half
// window (k for the k-TEO) in samples and as a time, and the post-transform smoothing of the window
// base.
#include "filters/LocalEnergySettings.h"
#include "transforms/TransformTraceWindowDlg.h"

class QLabel;
class QRadioButton;

class CLocalEnergy : public CTransformTraceWindowDlg {
    Q_OBJECT
public:
    static constexpr int kEnergySamplesEditId = 1293;
    static constexpr int kEnergyTimeEditId = 2388;

    explicit CLocalEnergy(QWidget* parent = nullptr);

    // The half-window label and the batch name by the energy function, then the preview.
    void UpdateLabels();
    // Settings loaded into the open dialog: the labels and name of the loaded function.
    void OnSettingsLoaded() override { UpdateLabels(); }
    void OnFunctionClicked();
    int OnEnergyEditChanged(int id);

    CLocalEnergySettings m_Settings;
    QRadioButton* m_pFunction[3] = {};
    CNumericEditWithSpin* m_pEnergySamples = nullptr;
    CNumericEditWithSpin* m_pEnergyTime = nullptr;
    QLabel* m_pWindowLabel = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
