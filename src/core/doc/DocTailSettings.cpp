#include "doc/DocTailSettings.h"

#include "doc/DataDoc.h"

cNativeTailSettings GetDocTailSettings(const CDataDoc& doc)
{
    cNativeTailSettings s;
    s.m_Comment = doc.GetFileComment();
    s.m_History = doc.GetHistoryText();
    s.m_MatrixRows = doc.GetMatrixRows();
    s.m_MatrixCols = doc.GetMatrixCols();
    s.m_MatrixFillOrder = doc.GetMatrixFillOrder();
    s.m_MatrixStartCell = doc.GetMatrixStartCell();
    s.m_MatrixBlankCorners = doc.GetMatrixBlankCorners();
    s.m_MatrixCells = doc.GetMatrixCells();
    const CViewDisplaySettings& d = doc.GetViewDisplay();
    s.m_DisplayStart = d.m_StartTime;
    s.m_DisplayEnd = d.m_EndTime;
    s.m_Episodic = doc.IsEpisodic();
    for (int i = 0; i < cNativeTailSettings::kNumEntries; ++i) {
        cNativeTraceEntry& e = s.m_Entries[std::size_t(i)];
        e.m_AxisVisible = doc.GetTraceFlag(i);
        e.m_AxisMax = doc.GetTraceMax(i);
        e.m_AxisMin = doc.GetTraceMin(i);
        e.m_TraceAxis = doc.GetTraceNumber(i);
        e.m_Label = doc.GetTraceInfo(i);
        e.m_Info = doc.GetTraceText(i);
        e.m_Name = doc.GetTraceName(i);
        e.m_Colour = doc.GetTraceColour(i);
        e.m_LineMode = doc.GetTraceLineMode(i);
        e.m_Clip = doc.GetTraceClip(i);
        e.m_LineWidth = doc.GetTraceLineWidth(i);
    }
    s.m_DotSize = doc.GetDotSize();
    s.m_ShowGaps = doc.GetShowGaps();
    s.m_ShowEvents = d.m_bShowEvents;
    s.m_ShowEventChanLabels = d.m_bShowEventChanLabels;
    s.m_ShowEventLabels = d.m_bShowEventLabels;
    s.m_ShowMarkers = d.m_bShowMarkers;
    s.m_ShowScaleBars = d.m_bShowScaleBars;
    s.m_ShowTraceAnnotations = d.m_bShowTraceAnnotations;
    s.m_ShowTraceLabels = d.m_bShowTraceLabels;
    s.m_ShowTraceIDs = d.m_bShowTraceIDs;
    s.m_ScrollPercent = d.m_ScrollPercent;
    s.m_ShowGrid = d.m_bShowGrid;
    s.m_ShowAxes = d.m_bShowAxes;
    s.m_ShowSlider = d.m_bShowSlider;
    s.m_DataAreaFraction = d.m_DataAreaFraction;
    s.m_TimeUnits = d.m_TimeUnits;
    s.m_TimebaseMetric = d.m_TimebaseMetric;
    s.m_Reserved = doc.GetReserved();
    s.m_VertAxisSigFig = doc.GetAxisScaleFigures();
    s.m_ClipWithAxesGap = doc.GetClipWithAxesGap();
    return s;
}

void ApplyDocTailSettings(CDataDoc& doc, const cNativeTailSettings& s)
{
    const bool modified = doc.IsModified();
    doc.SetFileComment(s.m_Comment);
    doc.SetModifiedFlag(modified);
    doc.SetHistoryText(s.m_History);
    doc.SetMatrixLayout(s.m_MatrixRows, s.m_MatrixCols, s.m_MatrixFillOrder, s.m_MatrixStartCell,
                        s.m_MatrixBlankCorners, s.m_MatrixCells);
    CViewDisplaySettings& d = doc.ViewDisplay();
    d.m_StartTime = s.m_DisplayStart;
    d.m_EndTime = s.m_DisplayEnd;
    for (int i = 0; i < cNativeTailSettings::kNumEntries; ++i) {
        const cNativeTraceEntry& e = s.m_Entries[std::size_t(i)];
        doc.SetTraceFlag(i, e.m_AxisVisible);
        doc.SetTraceMax(i, e.m_AxisMax);
        doc.SetTraceMin(i, e.m_AxisMin);
        doc.SetTraceNumber(i, e.m_TraceAxis);
        doc.SetTraceInfo(i, e.m_Label);
        doc.SetTraceText(i, e.m_Info);
        doc.SetTraceName(i, e.m_Name);
        doc.SetTraceColour(i, e.m_Colour);
        doc.SetTraceLineMode(i, e.m_LineMode);
        doc.SetTraceClip(i, e.m_Clip);
        doc.SetTraceLineWidth(i, e.m_LineWidth);
    }
    doc.SetDotSize(s.m_DotSize);
    doc.SetShowGaps(s.m_ShowGaps);
    d.m_bShowEvents = s.m_ShowEvents;
    d.m_bShowEventChanLabels = s.m_ShowEventChanLabels;
    d.m_bShowEventLabels = s.m_ShowEventLabels;
    d.m_bShowMarkers = s.m_ShowMarkers;
    d.m_bShowScaleBars = s.m_ShowScaleBars;
    d.m_bShowTraceAnnotations = s.m_ShowTraceAnnotations;
    d.m_bShowTraceLabels = s.m_ShowTraceLabels;
    d.m_bShowTraceIDs = s.m_ShowTraceIDs;
    d.m_ScrollPercent = s.m_ScrollPercent;
    d.m_bShowGrid = s.m_ShowGrid;
    d.m_bShowAxes = s.m_ShowAxes;
    d.m_bShowSlider = s.m_ShowSlider;
    d.m_DataAreaFraction = s.m_DataAreaFraction;
    d.m_TimeUnits = s.m_TimeUnits;
    d.m_TimebaseMetric = s.m_TimebaseMetric;
    doc.SetReserved(s.m_Reserved);
    doc.SetAxisScaleFigures(s.m_VertAxisSigFig);
    doc.SetClipWithAxesGap(s.m_ClipWithAxesGap);
}
