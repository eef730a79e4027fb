#pragma once
// CEventAnalRgnBase: the base of the event-analysis windows that work on a region of the active
// recording: the channel choice with the analysis region (whole file, visible screen, user times or
// the events of a gate channel) whose events it collects into an event block, and the refresh that
// follows the active view. Every change reaches the analysis through one call of RetrieveData with
// the reason: the derived class calls the base first, then recomputes.
#include "events/edit/EventBaseNonModalDlg.h"

class CLinkedLimits;
class CEditEnter;
class CEventAnalRgnSettings;
class CEventBlock;
class CEventChanEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Why an event-analysis window re-reads its data.
enum ERetrieveReason : int {
    kRetrieveView = 0,          // the view or document changed, or a full refresh
    kRetrieveParentTrace = 1,   // the parent trace changed
    kRetrieveEventChans = 2,    // event channels changed
    kRetrieveRegion = 3,        // the analysis region changed
    kRetrieveHorzDisp = 4,      // the displayed time window changed
    kRetrieveOwn = 5,           // the window's own refresh, without collecting the region again
};

class CEventAnalRgnBase : public CEventBaseNonModalDlg {
    Q_OBJECT
public:
    CEventAnalRgnBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind, QWidget* parent = nullptr);
    CEventAnalRgnSettings& RegionSettings() const;
    const CEventBlock& GetEventBlock() const;

    // Re-reads the channel displays and, while the window follows a view, collects the region again
    // (reason kRetrieveOwn: nothing). With kRetrieveView the lowest user end becomes 100 sample
    // intervals first.
    virtual void RetrieveData(int reason);
    // Another view became active: the window takes it and its document and refreshes (kRetrieveView);
    // the view it already follows changes nothing.
    void CheckChangeView();
    // Rebuilds the event block from the settings (the visible screen is the view's displayed window).
    void FillEventBlock();
    // The channel displays, label and description from the document (empty without a view).
    void UpdateFromDoc();
    // Start and end only with the user region, the gate channel only with the gate region.
    void EnableRegionControls();
    // Before an analysis writes its destination: different source and destination (unless allowed)
    // and a parent trace where one is needed; false after the message.
    bool CheckChannels();

    int GetEvChan1() const;
    int GetEvChan2() const;
    int GetDestChan() const;
    int GetParentTrace() const;
    void SetEvChan1(int chan, bool notify);
    // Source channel 1 as the history writes it: its letter for a to z, else its number.
    QString GetEvChan1Text() const;
    ITraceView* GetView() const { return m_pView; }
    // A window supplying event measures (42-44 value at time, 45-47 wavelet) has new results for
    // chan: a window showing one of the codes lo to hi takes chan as source channel 1 and re-reads.
    void FollowFedMeasures(int lo, int hi, int chan);

    // IAnalysisWindow.
    void ViewActivated(ITraceView* view) override;
    void ViewChangedHorzDisp(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

    QRadioButton* m_pRegion[4] = {};
    CEditEnter* m_pUserStartEdit = nullptr;
    CEditEnter* m_pUserEndEdit = nullptr;
    CEventChanEdit* m_pGateEdit = nullptr;
    // Start before end: crossed times stay as typed and marked, not taken (kit/LinkedLimits.h).
    CLinkedLimits* m_pRegionTimes = nullptr;

protected:
    // Whether a measure the window shows lies in lo to hi (the windows of event measures say).
    virtual bool ShowsMeasureIn(int lo, int hi) const
    {
        (void)lo;
        (void)hi;
        return false;
    }
    // The region block (radios, times and gate channel), for the derived dialog's layout.
    QGroupBox* CreateRegionBox();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnEventChanChanged(int id, int chan) override;
    void OnParentTraceChanged(int trace);
    void OnBnClickedRegion();
    void OnEnKillfocusRegionTime();

private:
    ITraceView* m_pView = nullptr;
    QLabel* m_pUserStartText = nullptr;
    QLabel* m_pUserEndText = nullptr;
    QLineEdit* m_pGateCount = nullptr;
};
