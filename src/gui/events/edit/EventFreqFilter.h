#pragma once
// CEventFreqFilter ("Frequency filter"): keeps the enclosing channel's events inside which the filter
// channel's events occur at a regular rate within limits. Stays open; Apply runs it.
#include "events/edit/EventBaseNonModalDlg.h"

class CEditEnter;
class CEventFreqFilterSettings;

class CEventFreqFilter : public CEventBaseNonModalDlg {
    Q_OBJECT
public:
    explicit CEventFreqFilter(QWidget* parent = nullptr);
    CEventFreqFilterSettings& Settings() const;

    CEditEnter* m_pMaxCoeffVarEdit = nullptr;
    CEditEnter* m_pMaxAvgEdit = nullptr;
    CEditEnter* m_pMinAvgEdit = nullptr;
    CEditEnter* m_pMinCountEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
