/*
 * Links the value-at-time and wavelet windows to the graphs and histogram that plot their
 * measures. PrepareFedMeasure looks up the supplier in the analysis window hub, calls the
 * installed opener if it is missing, and sets its channel. In the other direction a supplier's
 * notice becomes a code range and a channel, passed to whichever followers are open. A shared
 * depth counter silences those notices while PrepareFedMeasure runs.
 */
#include "events/analysis/WindowFedMeasures.h"

#include <utility>

#include "events/analysis/Event3D.h"
#include "events/analysis/EventDWT.h"
#include "events/analysis/EventGraph.h"
#include "events/analysis/EventHist.h"
#include "events/analysis/EventValAtTime.h"
#include "view/AnalysisWindowHub.h"

namespace {

std::function<void(EOwnedWnd)>& FedMeasureOpener()
{
    static std::function<void(EOwnedWnd)> opener;
    return opener;
}

int& FedMeasureQuietDepth()
{
    // A count rather than a flag, so a quiet scope that ends inside another leaves the outer one
    // in force.
    static int depth = 0;
    return depth;
}

// The open window of kind as T, or null.
template <typename T>
T* OpenFedWindow(EAnalysisWnd kind)
{
    return dynamic_cast<T*>(AnalysisWindows().Get(kind));
}

// The supplying window of kind, opened through its command when none is open.
template <typename T>
T* FedSourceWindow(EAnalysisWnd kind, EOwnedWnd slot)
{
    T* w = OpenFedWindow<T>(kind);
    if (!w && FedMeasureOpener()) {
        FedMeasureOpener()(slot);
        // Looked up again because the opener returns nothing; the result stays null if no window
        // of type T came of it, and the callers test for that.
        w = OpenFedWindow<T>(kind);
    }
    return w;
}

void TellFedMeasureWindows(int lo, int hi, int chan)
{
    if (FedMeasureQuietDepth() > 0) return;
    if (auto* g = OpenFedWindow<CEventGraph>(EAnalysisWnd::EventGraph)) g->FollowFedMeasures(lo, hi, chan);
    if (auto* g3 = OpenFedWindow<CEvent3D>(EAnalysisWnd::Event3D)) g3->FollowFedMeasures(lo, hi, chan);
    if (auto* h = OpenFedWindow<CEventHist>(EAnalysisWnd::EventHist)) h->FollowFedMeasures(lo, hi, chan);
}

}   // namespace

CFedMeasureQuiet::CFedMeasureQuiet()
{
    ++FedMeasureQuietDepth();
}

CFedMeasureQuiet::~CFedMeasureQuiet()
{
    --FedMeasureQuietDepth();
}

void SetFedMeasureWindowOpener(std::function<void(EOwnedWnd)> opener)
{
    FedMeasureOpener() = std::move(opener);
}

void PrepareFedMeasure(int code, int chan)
{
    const CFedMeasureQuiet quiet;
    if (IsValAtTimeMeasure(code)) {
        if (auto* w = FedSourceWindow<CEventValAtTime>(EAnalysisWnd::EventValAtTime, kEventValAtTime))
            w->SetEvChan(chan);
    } else if (IsDWTMeasure(code)) {
        if (auto* w = FedSourceWindow<CEventDWT>(EAnalysisWnd::EventDWT, kEventDWT)) w->SetEventChan(chan);
    }
}

void NotifyFedMeasureWindows(CEventValAtTime* source)
{
    TellFedMeasureWindows(42, 44, source->GetChan1());
}

void NotifyFedMeasureWindows(CEventDWT* source)
{
    TellFedMeasureWindows(45, 47, source->GetChan1());
}
