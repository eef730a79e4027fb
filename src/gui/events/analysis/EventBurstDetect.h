#pragma once
// CEventBurstDetect ("Burst Detect"): bursts of a source channel's events in the analysis region by
// Poisson surprise, rank surprise or fixed interval limits, written to a burst channel and optionally
// filtered. Stays open; Apply runs it through the event-operation runner.
#include "events/analysis/EventAnalRgnBase.h"

class CEventBurstDetectSettings;
class QCheckBox;

class CEventBurstDetect : public CEventAnalRgnBase {
    Q_OBJECT
public:
    explicit CEventBurstDetect(QWidget* parent = nullptr);
    CEventBurstDetectSettings& Settings() const;

    CEditEnter* m_pSurpriseEdit = nullptr;
    QRadioButton* m_pMethod[3] = {};
    CEditEnter* m_pPercentileEdit = nullptr;
    CEditEnter* m_pMaxInBurstEdit = nullptr;
    CEditEnter* m_pMaxContinuingEdit = nullptr;
    CEditEnter* m_pMinInterBurstEdit = nullptr;
    CEditEnter* m_pMinDurationEdit = nullptr;
    CEditEnter* m_pMinCountEdit = nullptr;
    QCheckBox* m_pFilterCheck = nullptr;
    QCheckBox* m_pLogCheck = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
