#pragma once
// CAnalysisWindowHub: keeps the open modeless analysis windows (at most one of each kind) in step
// with the trace views. A window registers under its kind while it is open; a view tells the hub
// when it is activated or deactivated, when its time window or its vertical display changed, and
// when event channels changed, and the hub calls each open window in the fixed order that each of
// these four broadcasts has. The hub never creates or destroys a window.
#include <array>
#include <functional>

class ITraceView;

// What the code that changed event channels sets just before the event broadcast (for example 2
// after an event operation wrote its destination channel, 5 after event colours were set); the
// windows read it during the broadcast, which, like every activation, resets it to 0.
extern int g_EventChangeKind;

// The kinds of analysis windows that follow the active view.
enum class EAnalysisWnd : int {
    CurveFit,
    AnalyseClick,
    MeasureFromFile,
    EventGraph,
    Event3D,
    TimeConstLog,
    EventDWT,
    EventValAtTime,
    EventHist,
    EventRhythmHelper,
    StimRespRaster,
    EventHillAnalysis,
    EventSpectrum,
    EventThreshold,
    EventOsc,
    PatternRecognition,
    MultiTracePatternRecognition,
    SpikeDetectThresh,
    DrawStack,
    ArrayView,
    CycleView,
    EventEditSingle,
    EventChanProps,
    EventFreqFilter,
    EventTimeFilter,
    EventValueFilter,
    DetectEventLatencyPhaseGroups,
    NTrodePCA,
    EventBurstDetect,
    EventRhythmDetect,
    EventOutlierDetect,
    SpikeDetectPk2Pk,
    FreeForm3D,   // the latest external-data 3-D graph (its event channel)
    Count
};

// A window's side of the broadcasts. Each window maps them onto its own update (checking its view or
// document, retrieving its data, redrawing); the hub relies only on each call returning after the
// window has brought itself up to date.
class IAnalysisWindow {
public:
    virtual ~IAnalysisWindow() = default;
    // A view was activated or deactivated: check whether the window's view or document changed.
    virtual void ViewActivated(ITraceView* view) = 0;
    // The view's displayed time window changed.
    virtual void ViewChangedHorzDisp(ITraceView* view) { (void)view; }
    // The view's vertical display (axis limits, gains, positions) changed.
    virtual void ViewChangedVertDisp(ITraceView* view) { (void)view; }
    // Event channels of the view's document changed.
    virtual void EventsChanged(ITraceView* view) { (void)view; }
    // The view's cursor lines changed: a line was dropped, added or deleted, or the view was resized
    // (the curve fit reloads its data, the rhythm helper follows the moved cursor).
    virtual void CursorsChanged(ITraceView* view) { (void)view; }
    // An event picked with the mouse in the view (the single-event editor shows it).
    virtual void EventPicked(ITraceView* view, int chan, int idx) { (void)view; (void)chan; (void)idx; }
    // The view the window is bound to, or null when it follows the active view. A window bound to a
    // view is not told of that view's own activation (the time-constant window).
    virtual ITraceView* BoundView() const { return nullptr; }
};

class CAnalysisWindowHub {
public:
    CAnalysisWindowHub() = default;
    CAnalysisWindowHub(const CAnalysisWindowHub&) = delete;
    CAnalysisWindowHub& operator=(const CAnalysisWindowHub&) = delete;

    // Registers the open window of a kind (replacing any other); null clears the kind.
    void Register(EAnalysisWnd kind, IAnalysisWindow* window);
    // Clears every kind that names window (a window being destroyed).
    void Unregister(IAnalysisWindow* window);
    IAnalysisWindow* Get(EAnalysisWnd kind) const { return m_Windows[std::size_t(kind)]; }

    // Activation or deactivation of view. clearHighlight clears the view's highlighted event and
    // redraws its data area; it runs just before the single-event editor is told. Ends with
    // g_EventChangeKind = 0.
    void BroadcastActivation(ITraceView* view, const std::function<void()>& clearHighlight = {});
    // A new time window (after the view has been invalidated).
    void BroadcastTimeWindow(ITraceView* view);
    // A new vertical display (after the view has redrawn its data area).
    void BroadcastVertDisp(ITraceView* view);
    // Changed event channels: every open window is told; then g_NavEventChan goes back to -1 when
    // that channel of the view's document has become empty; then finish runs (the view redraws its
    // data area and marks its document modified); last g_EventChangeKind = 0.
    void BroadcastEventsChanged(ITraceView* view, const std::function<void()>& finish = {});

    // Cursor lines of view (numVert vertical lines now): a dropped line or label tells the rhythm
    // helper, and the curve fit when there are 2 or more vertical lines; an added vertical line the
    // curve fit when there are exactly 2; a deleted one the curve fit; a resize the curve fit when
    // there are more than 1.
    void CursorsDropped(ITraceView* view, int numVert);
    void VertCursorAdded(ITraceView* view, int numVert);
    void VertCursorDeleted(ITraceView* view);
    void ViewResized(ITraceView* view, int numVert);
    // An event picked with the mouse: true when the single-event editor is open and took it.
    bool PickEvent(ITraceView* view, int chan, int idx);

private:
    std::array<IAnalysisWindow*, std::size_t(EAnalysisWnd::Count)> m_Windows{};
};

// The program's one hub (the main frame's analysis windows).
CAnalysisWindowHub& AnalysisWindows();
