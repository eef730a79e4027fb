#pragma once
// CAnalysisRgn: the "Analysis Region" pop-up of the event analyses. The user picks the whole file,
// the visible screen, a user time span or the events of a gate channel; every change makes the
// owner dialog gather its data again. Esc or closing unticks the owner's region check box.
#include "graphs/AnalysisRegion.h"
#include "kit/ExTooltipDialog.h"

class CBase2EvChanAnalRgn;
class CEventChanEdit;
class CDoubleEdit;
class QComboBox;
class QLabel;
class QLineEdit;

class CAnalysisRgn : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CAnalysisRgn(CBase2EvChanAnalRgn* owner);

    int GetMode() const { return m_Settings.mode; }
    void SetMode(int mode);
    const SAnalysisRegionSettings& Settings() const { return m_Settings; }
    // The number of points shown in the "n Data" box.
    void SetDataCount(int n);
    QComboBox* ModeCombo() const { return m_pMode; }
    QLineEdit* StartEdit() const { return m_pStart; }
    QLineEdit* DurEdit() const { return m_pDur; }
    CEventChanEdit* GateEdit() const { return m_pGate; }

protected:
    bool OnInitDialog() override;
    void reject() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowModeControls();
    void OnKillFocusTime(QLineEdit* edit, float& field);
    void OnSelEndOkMode(int index);

    CBase2EvChanAnalRgn* m_pOwner;
    SAnalysisRegionSettings m_Settings;
    QComboBox* m_pMode = nullptr;
    QLineEdit* m_pStart = nullptr;
    QLineEdit* m_pDur = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pDurLabel = nullptr;
    CEventChanEdit* m_pGate = nullptr;
    QLabel* m_pGateLabel = nullptr;
    QLineEdit* m_pGateCount = nullptr;
    QLineEdit* m_pDataCount = nullptr;
};
