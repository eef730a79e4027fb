#pragma once
// CEventTimeFilter ("Time Filter"): merges events closer than a minimum off-time and drops those
// whose duration lies outside a minimum and a maximum on-time. Stays open; Apply runs it.
#include "events/edit/EventBaseNonModalDlg.h"

class CEditEnter;
class CEventTimeFilterSettings;

class CEventTimeFilter : public CEventBaseNonModalDlg {
    Q_OBJECT
public:
    explicit CEventTimeFilter(QWidget* parent = nullptr);
    CEventTimeFilterSettings& Settings() const;
    // The three limits in ms (the largest float for no upper limit on the duration).
    void SetLimits(float minOffTime, float minOnTime, float maxOnTime);

    CEditEnter* m_pMinOffEdit = nullptr;
    CEditEnter* m_pMinOnEdit = nullptr;
    CEditEnter* m_pMaxOnEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
