// CDataDoc: the copy of the main view's display settings, the retained settings of the template open
// mode, and the questions about the document's views.
#include <algorithm>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "doc/ViewTemplateSettings.h"

// ---------------------------------------------------------------------------------------------------
// Views

ITraceView* CDataDoc::GetActiveMainView() const
{
    // The active trace view may show another document, so it counts here only when its document is
    // this one. Callers get null both then and when no trace view is active.
    ITraceView* view = GetActiveTraceView();
    return view && view->GetTraceViewDocument() == this ? view : nullptr;
}

double CDataDoc::GetActiveViewStartTime() const { return GetActiveViewTimeRange().first; }

double CDataDoc::GetActiveViewEndTime() const { return GetActiveViewTimeRange().second; }

// Both times come from one copy of the view's settings. A caller that needs start and end should
// take the pair, since the two single getters each fetch the settings anew. The pair -1, -1 stands
// for "no active view of this document".
std::pair<double, double> CDataDoc::GetActiveViewTimeRange() const
{
    const ITraceView* view = GetActiveMainView();
    if (!view) return {-1.0, -1.0};
    const CViewDisplaySettings s = view->GetViewDisplaySettings();
    return {s.m_StartTime, s.m_EndTime};
}

std::pair<double, double> CDataDoc::GetFirstViewTimeRange() const
{
    // The cast gives null both for a document without views and for a first view that is not a
    // trace view. Unlike the active-view range, this one does not depend on which window is in
    // front.
    const auto* view = dynamic_cast<const ITraceView*>(GetFirstView());
    if (!view) return {-1.0, -1.0};
    const CViewDisplaySettings s = view->GetViewDisplaySettings();
    return {s.m_StartTime, s.m_EndTime};
}

// ---------------------------------------------------------------------------------------------------
// Display settings

void CDataDoc::GetDisplaySettingsFromView(ITraceView* view)
{
    // Without a view from the caller, the active one is taken if it shows this document, else this
    // document's first view. When neither gives a trace view, the stored settings stay as they
    // were.
    if (!view) {
        view = GetActiveTraceView();
        if (!view) return;
        if (view->GetTraceViewDocument() != this) view = dynamic_cast<ITraceView*>(GetFirstView());
        if (!view) return;
    }
    m_Display = view->GetViewDisplaySettings();
    // Slots from the trace count upward are not touched and keep their earlier limits, numbers and
    // shown states.
    for (int t = 0; t < std::min(m_NumTraces, kMaxTraces); ++t) {
        m_TraceShown[t] = view->IsTraceShown(t);
        // Axis t's limits, which the view gives back to axis t when it opens (a trace drawn on another
        // axis does not take that axis' limits to its own).
        m_DisplayMax[t] = view->GetAxisPositionMax(t);
        m_DisplayMin[t] = view->GetAxisPositionMin(t);
        m_TraceNumbers[t] = view->GetTraceNumber(t);
    }
}

// Each retain flag decides on its own whether a group of values is copied from the global template
// record. A clear flag leaves what the document already holds.
void CDataDoc::ApplyRetainedSettings()
{
    const CViewTemplateSettings& tpl = ViewTemplateSettings;
    const auto on = [](ERetainFlag f) { return RetainFlags[f] != 0; };
    if (on(kRetainViewStartEnd)) {
        m_Display.m_StartTime = tpl.m_DisplayStart;
        m_Display.m_EndTime = tpl.m_DisplayEnd;
    }
    if (on(kRetainViewTimeUnits)) m_Display.m_TimeUnits = tpl.m_TimeUnits;
    if (on(kRetainViewTimebaseType)) m_Display.m_TimebaseMetric = tpl.m_TimebaseMetric;
    if (on(kRetainViewDisplayArea)) m_Display.m_DataAreaFraction = tpl.m_DataAreaFraction;

    // Every slot up to the record's trace count, also beyond this document's own traces.
    for (int t = 0; t < std::clamp(tpl.m_TraceCount, 0, kMaxTraces); ++t) {
        // The clamp on the count keeps t within the trace slots: a count of -1 gives no pass, and
        // one above kMaxTraces stops at kMaxTraces.
        const CViewTemplateSettings::cTrace& s = tpl.m_Traces[std::size_t(t)];
        if (on(kRetainPreAmpGain)) SetTraceGain(t, s.m_Gain);
        // Both limits hang on one flag, so an axis cannot end up with its maximum from the
        // template and its minimum from the file.
        if (on(kRetainTraceGainPosition)) {
            m_DisplayMax[t] = s.m_Max;
            m_DisplayMin[t] = s.m_Min;
        }
        if (on(kRetainTraceAxis)) m_TraceNumbers[t] = s.m_TraceNumber;
        if (on(kRetainAxisHideShow)) m_TraceShown[t] = s.m_Shown;
        if (on(kRetainTraceColour)) SetTraceColour(t, s.m_Colour);
        if (on(kRetainTraceLabel)) SetTraceInfo(t, s.m_TraceLabel);
        if (on(kRetainAxisLabel)) SetTraceName(t, s.m_AxisLabel);
        if (on(kRetainLineDot)) SetTraceLineMode(t, s.m_LineMode);
    }

    // The record's channel list may be shorter than kMaxEventChans. With 10 entries, for example,
    // channels 0 to 9 are visited and the later ones keep this file's settings.
    for (int c = 0; c < kMaxEventChans && c < int(tpl.m_Channels.size()); ++c) {
        const CViewTemplateSettings::cChannel& s = tpl.m_Channels[std::size_t(c)];
        if (s.m_Taken != 1) continue;   // a channel empty in the source keeps this file's settings
        if (on(kRetainChannelHideShow)) SetEventChanShown(c, s.m_Shown);
        if (on(kRetainChannelPosition)) SetEventChanDisplayPos(c, s.m_DisplayPos);
        if (on(kRetainChannelColour)) SetEventChanColour(c, s.m_Colour);
        // The check boxes' names are the other way round: "Channel label" carries the description.
        if (on(kRetainChannelLabel)) SetEventChanDescription(c, s.m_Description);
        if (on(kRetainChannelDescription)) SetEventChanName(c, s.m_Name);
        if (on(kRetainChannelParentTrace)) SetEventChanParent(c, s.m_ParentTrace);
        // This value is set on the channel object itself, so GetEventChan(c) must return one for
        // every c the loop reaches.
        if (on(kRetainNumericDisplay)) GetEventChan(c)->SetNumericDisplay(s.m_NumericDisplay);
    }

    if (on(kRetainViewSize)) {
        m_Display.m_ViewWidth = tpl.m_ViewWidth;
        m_Display.m_ViewHeight = tpl.m_ViewHeight;
    }
    if (on(kRetainDotSize)) SetDotSize(tpl.m_DotSize);
    // The flag says whether to copy, the record says what. With the grid flag set and the record's
    // m_bShowGrid false, the grid is switched off; with the flag clear, the file's own grid
    // setting stands.
    if (on(kRetainShowEvents)) m_Display.m_bShowEvents = tpl.m_bShowEvents;
    if (on(kRetainShowMarkers)) m_Display.m_bShowMarkers = tpl.m_bShowMarkers;
    if (on(kRetainShowAxes)) m_Display.m_bShowAxes = tpl.m_bShowAxes;
    if (on(kRetainShowSlider)) m_Display.m_bShowSlider = tpl.m_bShowSlider;
    if (on(kRetainShowTraceLabels)) m_Display.m_bShowTraceLabels = tpl.m_bShowTraceLabels;
    if (on(kRetainShowTraceIDs)) m_Display.m_bShowTraceIDs = tpl.m_bShowTraceIDs;
    if (on(kRetainShowTraceAnnotations)) m_Display.m_bShowTraceAnnotations = tpl.m_bShowTraceAnnotations;
    if (on(kRetainShowScaleBars)) m_Display.m_bShowScaleBars = tpl.m_bShowScaleBars;
    if (on(kRetainShowGrid)) m_Display.m_bShowGrid = tpl.m_bShowGrid;
    if (on(kRetainShowChannelLabels)) m_Display.m_bShowEventChanLabels = tpl.m_bShowEventChanLabels;
}
