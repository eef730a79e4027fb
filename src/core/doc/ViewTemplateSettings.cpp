#include "doc/ViewTemplateSettings.h"

#include <algorithm>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"

CViewTemplateSettings ViewTemplateSettings;

CViewTemplateSettings::CViewTemplateSettings() : m_Channels(std::size_t(kMaxEventChans))
{
    for (int t = 0; t < kMaxTraces; ++t) m_Traces[std::size_t(t)].m_TraceNumber = t;
}

void CViewTemplateSettings::Take(const ITraceView& view, const CDataDoc& doc)
{
    const CViewDisplaySettings v = view.GetViewDisplaySettings();
    const CViewDisplaySettings& d = doc.GetViewDisplay();
    m_TraceCount = std::clamp(doc.GetNumTraces(), 0, kMaxTraces);
    m_DisplayStart = v.m_StartTime;
    m_DisplayEnd = v.m_EndTime;
    m_TimeUnits = v.m_TimeUnits;
    m_TimebaseMetric = v.m_TimebaseMetric;
    m_DataAreaFraction = v.m_DataAreaFraction;
    for (int t = 0; t < m_TraceCount; ++t) {
        cTrace& s = m_Traces[std::size_t(t)];
        s.m_Gain = doc.GetTraceGainD(t);
        s.m_Max = view.GetTraceAxisMax(t);
        s.m_Min = view.GetTraceAxisMin(t);
        s.m_TraceNumber = view.GetTraceNumber(t);
        s.m_Shown = view.IsTraceShown(t);
        s.m_Colour = doc.GetTraceColour(t);
        s.m_TraceLabel = doc.GetTraceInfo(t);
        s.m_AxisLabel = doc.GetTraceName(t);
        s.m_LineMode = doc.GetTraceLineMode(t);
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        cChannel& s = m_Channels[std::size_t(c)];
        const CEventChan& chan = *doc.GetEventChan(c);
        s.m_Taken = chan.GetNumEvents() > 0 ? 1 : 0;
        if (!s.m_Taken) continue;
        s.m_Shown = chan.IsShown();
        s.m_DisplayPos = chan.GetDisplayPos();
        s.m_Colour = chan.GetColour();
        s.m_Description = chan.GetDescription();
        s.m_Name = chan.GetName();
        s.m_NumericDisplay = chan.GetNumericDisplay();
        s.m_ParentTrace = chan.GetParentTrace();
    }
    m_ViewWidth = v.m_ViewWidth;
    m_ViewHeight = v.m_ViewHeight;
    m_DotSize = doc.GetDotSize();
    m_bShowEvents = v.m_bShowEvents;
    m_bShowMarkers = v.m_bShowMarkers;
    m_bShowAxes = v.m_bShowAxes;
    m_bShowSlider = v.m_bShowSlider;
    m_bShowGrid = v.m_bShowGrid;
    m_bShowTraceLabels = d.m_bShowTraceLabels;
    m_bShowTraceIDs = d.m_bShowTraceIDs;
    m_bShowTraceAnnotations = d.m_bShowTraceAnnotations;
    m_bShowScaleBars = d.m_bShowScaleBars;
    m_bShowEventChanLabels = d.m_bShowEventChanLabels;
}
