#pragma once
// The settings of a native data file's tail as plain values, independent of the document: the
// opening fields (opening string, comment, history, trace-matrix layout), the display window and
// episodic flag, 128 axis and trace entries and the view switches. Markers, annotations, event
// channels and scale bars follow these fields in the file and are read by the document.
//
// Each Serialize* function loads or stores the same fields with the same version gates, so a layout
// is written exactly as it is read: the writers use version 48 (the current layout) and version 36
// (the legacy ".flt" layout). A field missing from an older file keeps the value it had before the
// load; the members start at the values the file format gives for missing fields.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Archive.h"   // COLORREF
#include "platform/GdiTypes.h"

struct cNativeTraceEntry {
    // Axis position i.
    int m_AxisVisible = 0;
    double m_AxisMax = 1000.0;
    double m_AxisMin = -1000.0;
    // Trace i.
    int m_TraceAxis = 0;
    std::string m_Label;
    std::string m_Info;
    std::string m_Name;
    COLORREF m_Colour = 0;
    int m_LineMode = 1;
    int m_Clip = 0;
    int m_LineWidth = 1;
    bool operator==(const cNativeTraceEntry&) const = default;
};

struct cNativeTailSettings {
    static constexpr int kNumEntries = 128;
    static constexpr int kMaxMatrixSide = 100;

    cNativeTailSettings();   // the values of missing fields (default trace names and colours)

    // Fields 1-9 (version 22 on).
    std::string m_Comment;
    std::string m_History;
    int m_MatrixRows = 1, m_MatrixCols = 1, m_MatrixFillOrder = 0, m_MatrixStartCell = 0, m_MatrixBlankCorners = 0;
    std::vector<int> m_MatrixCells;     // rows x columns trace indices, -1 empty
    bool m_MatrixRead = false;          // the layout came from the file (else the caller fills the cells)

    // Fields 10-12.
    double m_DisplayStart = 0.0;
    double m_DisplayEnd = -1.0;
    int m_Episodic = 0;

    // Field 13.
    std::array<cNativeTraceEntry, kNumEntries> m_Entries;

    // Fields 14-35.
    int m_DotSize = 1;
    int m_ShowGaps = 1;
    std::optional<int> m_ExpandContractFocus;      // loaded from 29; storing writes the value (0 when unset)
    std::optional<int> m_ChannelDisplayMeasure;    // versions 29 to 31 only
    int m_ShowEvents = 1, m_ShowEventChanLabels = 1, m_ShowEventLabels = 1, m_ShowMarkers = 1;
    int m_ShowScaleBars = 1, m_ShowTraceAnnotations = 1, m_ShowTraceLabels = 1, m_ShowTraceIDs = 1;
    int m_ScrollPercent = 20, m_ShowGrid = 1, m_ShowAxes = 1, m_ShowSlider = 1;
    float m_DataAreaFraction = 1.0f;
    int m_TimeUnits = 0, m_TimebaseMetric = 0, m_Reserved = 0, m_VertAxisSigFig = 3, m_ClipWithAxesGap = 1;

    // Default trace name "Ax %d" (one-based) and colour of entry i.
    static std::string DefaultTraceName(int i);
    static COLORREF DefaultTraceColour(int i);
    // Entries that a file of n traces does not use come back as defaults: axis hidden, limits 1000 and
    // -1000, own axis, empty label, line mode 1 (their other fields keep what was read).
    void ResetUnusedEntries(int numTraces);
    // Cell list of a layout that the file does not hold: traces 0, 1, ... in cell order, -1 after.
    static std::vector<int> DefaultMatrixCells(int rows, int cols, int numTraces);

    // Fields 1-9: "start FltTail" (read and not checked), comment, history (38), matrix layout (39).
    void SerializeOpening(CArchive& ar, int version);
    // Fields 10-12: display start, display end (18), episodic flag (17).
    void SerializeDisplay(CArchive& ar, int version);
    // Field 13: 128 entries (16 before version 30); the trace label is stored from labelFrom on.
    void SerializeEntries(CArchive& ar, int version, int labelFrom);
    // Fields 14-35: dot size, show gaps ... clip with axes gap.
    void SerializeViewFields(CArchive& ar, int version);
    // Fields 1-35 of a file of version 22 or later.
    void SerializeTailBlock(CArchive& ar, int version);
    // Fields 10-35 (the older layout reads them right after the header).
    void SerializeSettings(CArchive& ar, int version);
    void StoreTailBlock(CArchive& ar, int version) const { const_cast<cNativeTailSettings*>(this)->SerializeTailBlock(ar, version); }

    bool operator==(const cNativeTailSettings&) const = default;
};
