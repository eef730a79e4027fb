#pragma once
// CViewTemplateSettings: the program-wide new-view settings. In the template open mode the settings
// of the active main trace view and its document are taken into ViewTemplateSettings before a file
// opens (Take), and the new document applies them under RetainFlags
// (CDataDoc::ApplyRetainedSettings).
#include <array>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;
class ITraceView;

struct CViewTemplateSettings {
    struct cTrace {
        double m_Gain = 1.0;        // pre-amplifier gain
        double m_Max = 1000.0;      // axis limits
        double m_Min = -1000.0;
        int m_TraceNumber = 0;      // the axis the trace is drawn on
        int m_Shown = 1;
        COLORREF m_Colour = 0;
        std::string m_TraceLabel;
        std::string m_AxisLabel;
        int m_LineMode = 1;
    };
    struct cChannel {
        int m_Taken = 0;            // 1 when the channel held an event; nothing else is taken otherwise
        int m_Shown = 1;
        double m_DisplayPos = 0.5;
        COLORREF m_Colour = 0;
        std::string m_Description;
        std::string m_Name;
        int m_NumericDisplay = 2;
        int m_ParentTrace = -1;
    };

    // The start-up state: 128 trace slots, each shown, gain 1.0, limits 1000.0 and -1000.0 and
    // drawn on its own axis; no channel taken.
    CViewTemplateSettings();
    void Reset() { *this = CViewTemplateSettings(); }

    // Takes the settings of view and of doc, the document it shows.
    void Take(const ITraceView& view, const CDataDoc& doc);

    int m_TraceCount = 128;
    double m_DisplayStart = 0.0;
    double m_DisplayEnd = -1.0;
    int m_TimeUnits = 0;
    int m_TimebaseMetric = 0;
    float m_DataAreaFraction = 1.0f;
    std::array<cTrace, 128> m_Traces;
    std::vector<cChannel> m_Channels;   // 999
    int m_ViewWidth = 0;
    int m_ViewHeight = 0;
    int m_DotSize = 1;
    // From the view.
    int m_bShowEvents = 1, m_bShowMarkers = 1, m_bShowAxes = 1, m_bShowSlider = 1, m_bShowGrid = 1;
    // From the document.
    int m_bShowTraceLabels = 1, m_bShowTraceIDs = 1, m_bShowTraceAnnotations = 1, m_bShowScaleBars = 1,
        m_bShowEventChanLabels = 1;
};

extern CViewTemplateSettings ViewTemplateSettings;
