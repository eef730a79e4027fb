#include "view/AnalysisWindowHub.h"

#include <initializer_list>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "view/ViewJumps.h"

int g_EventChangeKind = 0;

namespace {

using W = EAnalysisWnd;

// The order in which each broadcast reaches the windows.
constexpr W kActivationOrder[] = {
    W::EventDWT, W::EventValAtTime, W::NTrodePCA, W::EventGraph, W::Event3D, W::EventHist, W::DrawStack,
    W::EventEditSingle, W::EventChanProps, W::EventRhythmHelper, W::TimeConstLog, W::SpikeDetectThresh,
    W::EventHillAnalysis, W::DetectEventLatencyPhaseGroups, W::EventSpectrum, W::EventBurstDetect,
    W::EventRhythmDetect, W::EventOutlierDetect, W::EventThreshold, W::EventOsc, W::EventTimeFilter,
    W::EventValueFilter, W::EventFreqFilter, W::PatternRecognition, W::MultiTracePatternRecognition,
    W::StimRespRaster, W::AnalyseClick, W::CurveFit, W::ArrayView, W::CycleView,
};

constexpr W kTimeWindowOrder[] = {
    W::EventThreshold, W::EventHillAnalysis, W::EventHist, W::EventGraph, W::Event3D, W::EventBurstDetect,
    W::DrawStack, W::ArrayView, W::CycleView, W::CurveFit,
};

constexpr W kVertDispOrder[] = {
    W::DrawStack, W::TimeConstLog, W::EventValAtTime, W::EventDWT, W::EventThreshold, W::EventHillAnalysis,
    W::ArrayView, W::CycleView, W::CurveFit,
};

constexpr W kEventsOrder[] = {
    W::EventDWT, W::EventValAtTime, W::NTrodePCA, W::DetectEventLatencyPhaseGroups, W::EventGraph, W::Event3D,
    W::EventHist, W::DrawStack, W::EventEditSingle, W::TimeConstLog, W::EventRhythmHelper, W::EventBurstDetect,
    W::EventRhythmDetect, W::EventOutlierDetect, W::EventSpectrum, W::EventThreshold, W::EventOsc,
    W::EventTimeFilter, W::EventValueFilter, W::EventFreqFilter, W::PatternRecognition,
    W::MultiTracePatternRecognition, W::StimRespRaster, W::EventChanProps, W::ArrayView,
};

}   // namespace

void CAnalysisWindowHub::Register(EAnalysisWnd kind, IAnalysisWindow* window)
{
    m_Windows[std::size_t(kind)] = window;
}

void CAnalysisWindowHub::Unregister(IAnalysisWindow* window)
{
    for (auto& w : m_Windows)
        if (w == window)
            w = nullptr;
}

void CAnalysisWindowHub::BroadcastActivation(ITraceView* view, const std::function<void()>& clearHighlight)
{
    // Each window is looked up when its turn comes: one may close itself while it is told.
    for (W kind : kActivationOrder) {
        IAnalysisWindow* w = Get(kind);
        if (!w)
            continue;
        if (kind == W::EventEditSingle && clearHighlight)
            clearHighlight();
        if (kind == W::TimeConstLog && w->BoundView() == view)
            continue;
        w->ViewActivated(view);
    }
    g_EventChangeKind = 0;
}

void CAnalysisWindowHub::BroadcastTimeWindow(ITraceView* view)
{
    for (W kind : kTimeWindowOrder)
        if (IAnalysisWindow* w = Get(kind))
            w->ViewChangedHorzDisp(view);
}

void CAnalysisWindowHub::BroadcastVertDisp(ITraceView* view)
{
    for (W kind : kVertDispOrder)
        if (IAnalysisWindow* w = Get(kind))
            w->ViewChangedVertDisp(view);
}

void CAnalysisWindowHub::BroadcastEventsChanged(ITraceView* view, const std::function<void()>& finish)
{
    for (W kind : kEventsOrder)
        if (IAnalysisWindow* w = Get(kind))
            w->EventsChanged(view);
    const CDataDoc* doc = view ? view->GetTraceViewDocument() : nullptr;
    if (doc && g_NavEventChan > -1 && g_NavEventChan < kMaxEventChans && doc->GetNumEvents(g_NavEventChan) == 0)
        g_NavEventChan = -1;
    if (finish)
        finish();
    g_EventChangeKind = 0;
}

void CAnalysisWindowHub::CursorsDropped(ITraceView* view, int numVert)
{
    if (IAnalysisWindow* w = Get(W::EventRhythmHelper))
        w->CursorsChanged(view);
    if (IAnalysisWindow* w = Get(W::CurveFit); w && numVert >= 2)
        w->CursorsChanged(view);
}

void CAnalysisWindowHub::VertCursorAdded(ITraceView* view, int numVert)
{
    if (IAnalysisWindow* w = Get(W::CurveFit); w && numVert == 2)
        w->CursorsChanged(view);
}

void CAnalysisWindowHub::VertCursorDeleted(ITraceView* view)
{
    if (IAnalysisWindow* w = Get(W::CurveFit))
        w->CursorsChanged(view);
}

void CAnalysisWindowHub::ViewResized(ITraceView* view, int numVert)
{
    if (IAnalysisWindow* w = Get(W::CurveFit); w && numVert > 1)
        w->CursorsChanged(view);
}

bool CAnalysisWindowHub::PickEvent(ITraceView* view, int chan, int idx)
{
    IAnalysisWindow* w = Get(W::EventEditSingle);
    if (!w)
        return false;
    w->EventPicked(view, chan, idx);
    return true;
}

CAnalysisWindowHub& AnalysisWindows()
{
    static CAnalysisWindowHub hub;
    return hub;
}
