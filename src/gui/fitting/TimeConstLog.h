#pragma once
// CTimeConstLog ("Estimate Membrane Time Constant", Analyse > Estimate time constant re events): the
// time constant with which a trace relaxes after the events of a channel. "avg" averages the stretches
// after n events from the start event and fits the average; "scan" fits the events one after another,
// each from the previous result, and lists one row per event. Modeless; it follows the active view and
// re-reads after changes of event channels.
#include <string>

#include "fitting/FitTimeConstBase.h"
#include "fitting/RelaxationFit.h"
#include "view/AnalysisWindowHub.h"

class CEventChanEdit;
class QCheckBox;

extern const char* const kTimeConstNoEventsText;   // "There are no events in the selected event channel."

class CTimeConstLog : public CFitTimeConstBase, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CTimeConstLog(QWidget* parent = nullptr);
    ~CTimeConstLog() override;

    void RetrieveData() override;
    void OnGuess();
    void OnCurveFit();
    // Appends the current parameters to the accumulator.
    void OnAdd();
    // "Prev": start V, end V, tau 0, tau 1 and wt 0 as they were before the last fit.
    void OnPrev();
    // "On time" / "Off time": every level and S.D. free again and the single exponential.
    void OnReference();
    // Centres the main view on the start event and highlights it, or clears the highlight.
    void OnCentreEvent();

    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;

    int m_StartId = 1;             // one-based
    int m_Count = 1;               // events to average (avg) or to fit (scan)
    int m_nMode = 0;               // 0 avg, 1 scan
    int m_nReference = 0;          // 0 on time, 1 off time
    double m_StartRel = -5.0;      // ms, the stretch's start from the event
    double m_StartRelSet = -5.0;   // as set, before a cut at the recording's start
    double m_Width = 30.0;         // ms
    SRelaxationGuess m_Guess;
    std::string m_Accumulator;
    std::string m_ScanTable;   // the last scan's table
    int m_NumEvents = 0;
    int m_bCentreEvent = 0;
    SExpParams m_PrevParams;   // the parameters before the last fit

    CEventChanEdit* m_pChan = nullptr;
    CEditEnter *m_pStartId = nullptr, *m_pCount = nullptr, *m_pStartRel = nullptr, *m_pWidth = nullptr,
               *m_pAvgTime = nullptr;
    QRadioButton *m_pAvg = nullptr, *m_pScan = nullptr, *m_pOn = nullptr, *m_pOff = nullptr;
    QCheckBox *m_pAvgStart = nullptr, *m_pAvgEnd = nullptr, *m_pFixSD = nullptr, *m_pCentre = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The stretch after one-based event id (count events averaged), into m_Waveform.
    bool Retrieve(int id, int count, bool report);
    // After a new channel or start event: read again, then follow with the main view.
    void OnEventChosen();
    // Another recording taken: the fitted values start again as in a new window, estimated from it.
    void EstimateAsOpened();
    // "Avg start" / "Avg end" only while the matching level is free.
    void EnableAverages();
};
