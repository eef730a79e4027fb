#pragma once
// CEventValueFilter ("Value Filter"): keeps the events whose measure passes a lower limit, an upper
// limit or both. The limits are typed or derived from the events (percentiles, mean and S.D., median
// and robust S.D., tagged events); the derived limits show in "Min val" and "Max val" as the settings
// change. Changing the parent trace here changes the source channel's parent trace at once. Stays
// open; Apply runs it.
#include "events/edit/EventBaseNonModalDlg.h"

class CEditEnter;
class CEvParamCombo;
class CEventValueFilterSettings;
class QRadioButton;

class CEventValueFilter : public CEventBaseNonModalDlg {
    Q_OBJECT
public:
    enum EItem : int { kTagChanItem = 2754 };

    explicit CEventValueFilter(QWidget* parent = nullptr);
    CEventValueFilterSettings& Settings() const;

    CEventChanEdit* m_pTagChanEdit = nullptr;
    CEditEnter* m_pMinTagEdit = nullptr;
    CEditEnter* m_pMaxTagEdit = nullptr;
    CEvParamCombo* m_pMeasureCombo = nullptr;
    CEditEnter* m_pMinEdit = nullptr;
    CEditEnter* m_pMaxEdit = nullptr;
    QRadioButton* m_pSource[5] = {};   // user value, percentile, mean +/- sd, median +/- rob sd, tagged
    QRadioButton* m_pType[3] = {};     // Min, Max, Min and max
    CEditEnter* m_pMinMultEdit = nullptr;
    CEditEnter* m_pMaxMultEdit = nullptr;
    CEditEnter* m_pLowerPctEdit = nullptr;
    CEditEnter* m_pUpperPctEdit = nullptr;

    // Recomputes the statistics and shows the derived limits.
    void RefreshLimits();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableControls() override;
    void OnEventChanChanged(int id, int chan) override;

private:
    void EnableLimitControls();
    void OnParentTraceChanged(int trace);
    void OnMeasureSelected();
};
