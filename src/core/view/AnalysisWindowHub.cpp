#include "view/AnalysisWindowHub.h"

#include <initializer_list>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "view/ViewJumps.h"

int g_EventChangeKind = 0;

namespace {

using Wnd = EAnalysisWnd;

// The order in which each broadcast reaches the windows.
constexpr Wnd kActivationOrder[] = {
    Wnd::EventDWT,
    Wnd::EventValAtTime,
    Wnd::NTrodePCA,
    Wnd::EventGraph,
    Wnd::Event3D,
    Wnd::EventHist,
    Wnd::DrawStack,
    Wnd::EventEditSingle,
    Wnd::EventChanProps,
    Wnd::EventRhythmHelper,
    Wnd::TimeConstLog,
    Wnd::SpikeDetectThresh,
    Wnd::EventHillAnalysis,
    Wnd::DetectEventLatencyPhaseGroups,
    Wnd::EventSpectrum,
    Wnd::EventBurstDetect,
    Wnd::EventRhythmDetect,
    Wnd::EventOutlierDetect,
    Wnd::EventThreshold,
    Wnd::EventOsc,
    Wnd::EventTimeFilter,
    Wnd::EventValueFilter,
    Wnd::EventFreqFilter,
    Wnd::PatternRecognition,
    Wnd::MultiTracePatternRecognition,
    Wnd::StimRespRaster,
    Wnd::AnalyseClick,
    Wnd::CurveFit,
    Wnd::ArrayView,
    Wnd::CycleView,
    Wnd::SpikeDetectPk2Pk,
    Wnd::FreeForm3D,
};

constexpr Wnd kTimeWindowOrder[] = {
    Wnd::EventThreshold, Wnd::EventHillAnalysis, Wnd::EventHist, Wnd::EventGraph, Wnd::Event3D, Wnd::EventBurstDetect,
    Wnd::DrawStack, Wnd::ArrayView, Wnd::CycleView, Wnd::CurveFit,
};

constexpr Wnd kVertDispOrder[] = {
    Wnd::DrawStack, Wnd::TimeConstLog, Wnd::EventValAtTime, Wnd::EventDWT, Wnd::EventThreshold, Wnd::EventHillAnalysis,
    Wnd::ArrayView, Wnd::CycleView, Wnd::CurveFit,
};

constexpr Wnd kEventsOrder[] = {
    Wnd::EventDWT,           Wnd::EventValAtTime,
    Wnd::NTrodePCA,          Wnd::DetectEventLatencyPhaseGroups,
    Wnd::EventGraph,         Wnd::Event3D,
    Wnd::EventHist,          Wnd::DrawStack,
    Wnd::EventEditSingle,    Wnd::TimeConstLog,
    Wnd::EventRhythmHelper,  Wnd::EventBurstDetect,
    Wnd::EventRhythmDetect,  Wnd::EventOutlierDetect,
    Wnd::EventSpectrum,      Wnd::EventThreshold,
    Wnd::EventOsc,           Wnd::EventTimeFilter,
    Wnd::EventValueFilter,   Wnd::EventFreqFilter,
    Wnd::PatternRecognition, Wnd::MultiTracePatternRecognition,
    Wnd::StimRespRaster,     Wnd::EventChanProps,
    Wnd::ArrayView,          Wnd::SpikeDetectPk2Pk,
    Wnd::SpikeDetectThresh,  Wnd::FreeForm3D,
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
    for (Wnd kind : kActivationOrder) {
        IAnalysisWindow* w = Get(kind);
        if (!w)
            continue;
        if (kind == Wnd::EventEditSingle && clearHighlight)
            clearHighlight();
        if (kind == Wnd::TimeConstLog && w->BoundView() == view)
            continue;
        w->ViewActivated(view);
    }
    g_EventChangeKind = 0;
}

void CAnalysisWindowHub::BroadcastTimeWindow(ITraceView* view)
{
    for (Wnd kind : kTimeWindowOrder)
        if (IAnalysisWindow* w = Get(kind))
            w->ViewChangedHorzDisp(view);
}

void CAnalysisWindowHub::BroadcastVertDisp(ITraceView* view)
{
    for (Wnd kind : kVertDispOrder)
        if (IAnalysisWindow* w = Get(kind))
            w->ViewChangedVertDisp(view);
}

void CAnalysisWindowHub::BroadcastEventsChanged(ITraceView* view, const std::function<void()>& finish)
{
    for (Wnd kind : kEventsOrder)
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
    if (IAnalysisWindow* w = Get(Wnd::EventRhythmHelper))
        w->CursorsChanged(view);
    if (IAnalysisWindow* w = Get(Wnd::CurveFit); w && numVert >= 2)
        w->CursorsChanged(view);
}

void CAnalysisWindowHub::VertCursorAdded(ITraceView* view, int numVert)
{
    if (IAnalysisWindow* w = Get(Wnd::CurveFit); w && numVert == 2)
        w->CursorsChanged(view);
}

void CAnalysisWindowHub::VertCursorDeleted(ITraceView* view)
{
    if (IAnalysisWindow* w = Get(Wnd::CurveFit))
        w->CursorsChanged(view);
}

void CAnalysisWindowHub::ViewResized(ITraceView* view, int numVert)
{
    if (IAnalysisWindow* w = Get(Wnd::CurveFit); w && numVert > 1)
        w->CursorsChanged(view);
}

bool CAnalysisWindowHub::PickEvent(ITraceView* view, int chan, int idx)
{
    IAnalysisWindow* w = Get(Wnd::EventEditSingle);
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
