#pragma once
// CEventBurstDetect ("Burst Detect"): bursts of a source channel's events in the analysis region by
// Poisson surprise, rank surprise or fixed interval limits, written to a burst channel and optionally
// filtered. Stays open; Apply runs it through the event-operation runner.
#include <vector>

#include "events/analysis/EventAnalRgnBase.h"

class CEventBurstDetectSettings;
class CHistCursorsCurves;
class CNumericEditWithSpin;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CEventBurstDetect : public CEventAnalRgnBase {
    Q_OBJECT
public:
    explicit CEventBurstDetect(QWidget* parent = nullptr);
    CEventBurstDetectSettings& Settings() const;

    // Refills the region and the interval histogram (log10 of the intervals with log intervals).
    void RetrieveData(int reason) override;
    void EnableByMethod();
    // "Set": the maximum interval from the percentile of the region's intervals.
    void OnBnClickedSet();
    void OnBnClickedRetrieve();
    // The histogram's cursor was dragged to position (log10 units with log intervals).
    void OnHistCursorMoved(double position);
    void OnBnClickedApply() override;
    CHistCursorsCurves* Graph() const { return m_pGraph; }
    const std::vector<float>& Intervals() const { return m_Intervals; }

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
    QCheckBox* m_pAutoYCheck = nullptr;
    QCheckBox* m_pAutoXCheck = nullptr;
    CNumericEditWithSpin* m_pBinsEdit = nullptr;
    QPushButton* m_pSetButton = nullptr;
    QPushButton* m_pRetrieveButton = nullptr;
    QLineEdit* m_pXReadout = nullptr;

protected:
    bool OnInitDialog() override;
    void accept() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SetCursorFromMaxInterval();
    std::vector<float> RegionIntervals() const;

    CHistCursorsCurves* m_pGraph = nullptr;
    std::vector<float> m_Intervals;
    QLabel* m_pMaxLabel = nullptr;
    std::vector<QWidget*> m_SurpriseOnly, m_ManualOnly, m_Filters;
};
