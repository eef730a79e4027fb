#pragma once
// CDetectEventLatencyPhaseGroups ("Detect Event Latency/Phase Groups"): couples of base-channel events
// and relative-channel events at a target latency or phase within a slop, written as events spanning
// both. Stays open; Apply detects; OK applies unless nothing changed since the last Apply.
#include "events/analysis/EventAnalRgnBase.h"

class CDetectEventLatencyPhaseGroupsSettings;

class CDetectEventLatencyPhaseGroups : public CEventAnalRgnBase {
    Q_OBJECT
public:
    explicit CDetectEventLatencyPhaseGroups(QWidget* parent = nullptr);
    CDetectEventLatencyPhaseGroupsSettings& Settings() const;

    void OnBnClickedApply() override;
    void RetrieveData(int arg) override;
    bool IsApplied() const { return m_bApplied; }

    CEditEnter* m_pLatencyEdit = nullptr;
    CEditEnter* m_pLatencySlopEdit = nullptr;
    CEditEnter* m_pPhaseEdit = nullptr;
    CEditEnter* m_pPhaseSlopEdit = nullptr;
    QRadioButton* m_pType[2] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
    void EnableControls() override;

private:
    void OnValuesChanged();
    bool m_bApplied = false;
};
