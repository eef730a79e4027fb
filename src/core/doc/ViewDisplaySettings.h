#pragma once
// CViewDisplaySettings: the main trace view's window-wide display settings, of which the document
// keeps a copy because the side-car header and the native file's tail store them. The view takes
// them from the document when it first lays itself out and gives them back before anything stores
// them (CDataDoc::GetDisplaySettingsFromView). The per-trace settings (axis limits, shown flags,
// trace numbers) stay in the document's per-trace arrays.

struct CViewDisplaySettings {
    double m_StartTime = 0.0;       // displayed window, ms
    double m_EndTime = -1.0;        // -1.0: not set
    int m_ViewWidth = 0;            // View > Set size, pixels; 0 = not set
    int m_ViewHeight = 0;
    int m_bShowEvents = 1;
    int m_bShowEventChanLabels = 1;
    int m_bShowEventLabels = 1;
    int m_bShowMarkers = 1;
    int m_bShowScaleBars = 1;
    int m_bShowTraceAnnotations = 1;
    int m_bShowTraceLabels = 1;
    int m_bShowTraceIDs = 1;        // the view's own default
    int m_bShowGrid = 1;
    int m_bShowAxes = 1;
    int m_bShowSlider = 1;
    int m_ScrollPercent = 20;       // step of Navigation > Left % and Right %
    float m_DataAreaFraction = 1.0f;   // 0, 0.25, 0.5, 0.75 or 1.0 of the view height
    int m_TimeUnits = 0;            // 0 ms, 1 s, 2 min
    int m_TimebaseMetric = 0;       // 0 per grid division, 1 per viewport

    bool operator==(const CViewDisplaySettings&) const = default;
};
