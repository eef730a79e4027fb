#pragma once
// CTraceStats: the modal "Trace Statistics" report (Analyse > Measure Data > Trace statistics). For
// each trace of a typed list "Measure" appends one tab-separated line: trace number, duration and
// count of the valid samples in the region, mean, S.D., maximum, minimum, median and MAD. Regions:
// the whole file, the visible screen of the active view, a user time window or a gate channel's
// events. "Clear" starts the report again from its header line.
#include <QString>
#include <string>

#include "kit/ExTooltipDialog.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CLinkedLimits;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

extern const char* const kTraceStatsTimesText;   // "End analysis time must be after start analysis time."

class CTraceStats : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CTraceStats(QWidget* parent = nullptr);

    void Measure();
    void WriteHeader();
    void EnableRegionControls();
    void OnRegionChanged();
    void OnTimesKillFocus();
    void OnClear() { WriteHeader(); }

    CDataDoc* m_pDoc = nullptr;
    std::string m_TraceList = "1";
    int m_nRegion = 0;
    double m_StartTime = 0.0;
    double m_EndTime = 100.0;
    QString m_OutputText;

    CEditEnter* TraceListEdit() const { return m_pTraceList; }
    QRadioButton* RegionRadio(int i) const { return m_pRegion[i]; }
    CEditEnter* StartEdit() const { return m_pStart; }
    CEditEnter* EndEdit() const { return m_pEnd; }
    CEventChanEdit* GateEdit() const { return m_pGate; }
    QPlainTextEdit* Report() const { return m_pReport; }
    QPushButton* MeasureButton() const { return m_pMeasure; }
    QLabel* GapsNote() const { return m_pGapsNote; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int TimeUnits() const;

    CFormExchange m_Exchange;
    CEditEnter* m_pTraceList = nullptr;
    QRadioButton* m_pRegion[4] = {};
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pEnd = nullptr;
    CLinkedLimits* m_pTimes = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    CEventChanEdit* m_pGate = nullptr;
    QPlainTextEdit* m_pReport = nullptr;
    QPushButton* m_pMeasure = nullptr;
    QLabel* m_pGapsNote = nullptr;
};
