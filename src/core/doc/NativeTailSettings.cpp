#include "doc/NativeTailSettings.h"

#include "doc/NativeFileHeader.h"   // DamagedFileText
#include "platform/Host.h"          // StrFormat

namespace {

// Loads or stores one field.
template <typename T> void Xfer(CArchive& ar, T& v)
{
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

void XferInt(CArchive& ar, int& v)
{
    std::int32_t x = v;
    Xfer(ar, x);
    v = x;
}

const char* const kOpeningString = "start FltTail";

}  // namespace

cNativeTailSettings::cNativeTailSettings()
{
    for (int i = 0; i < kNumEntries; ++i) {
        auto& e = m_Entries[std::size_t(i)];
        e.m_TraceAxis = i;
        e.m_Name = DefaultTraceName(i);
        e.m_Colour = DefaultTraceColour(i);
    }
    m_MatrixCells = {0};
}

std::string cNativeTailSettings::DefaultTraceName(int i)
{
    return StrFormat("Ax %d", i + 1);
}

COLORREF cNativeTailSettings::DefaultTraceColour(int i)
{
    static constexpr COLORREF kColours[5] = {0x000080, 0x008000, 0x800000, 0x008080, 0x808000};
    return i >= 0 && i < 5 ? kColours[i] : 0;
}

void cNativeTailSettings::ResetUnusedEntries(int numTraces)
{
    for (int i = std::max(numTraces, 0); i < kNumEntries; ++i) {
        auto& e = m_Entries[std::size_t(i)];
        e.m_AxisVisible = 0;
        e.m_AxisMax = 1000.0;
        e.m_AxisMin = -1000.0;
        e.m_TraceAxis = i;
        e.m_Label.clear();
        e.m_LineMode = 1;
    }
}

std::vector<int> cNativeTailSettings::DefaultMatrixCells(int rows, int cols, int numTraces)
{
    const int n = std::max(rows, 0) * std::max(cols, 0);
    std::vector<int> cells(std::size_t(n), -1);
    for (int i = 0; i < n && i < numTraces; ++i)
        cells[std::size_t(i)] = i;
    return cells;
}

void cNativeTailSettings::SerializeOpening(CArchive& ar, int v)
{
    if (ar.IsStoring())
        ar.WriteString(kOpeningString);
    else
        (void)ar.ReadString();
    Xfer(ar, m_Comment);
    if (v >= 38)
        Xfer(ar, m_History);
    if (v < 39) {
        if (ar.IsLoading())
            m_MatrixRead = false;
        return;
    }
    XferInt(ar, m_MatrixRows);
    XferInt(ar, m_MatrixCols);
    XferInt(ar, m_MatrixFillOrder);
    XferInt(ar, m_MatrixStartCell);
    XferInt(ar, m_MatrixBlankCorners);
    if (ar.IsLoading()) {
        if (m_MatrixRows < 1 || m_MatrixRows > kMaxMatrixSide || m_MatrixCols < 1 || m_MatrixCols > kMaxMatrixSide)
            throw CArchiveException(CArchiveException::badCount,
                DamagedFileText(ar.GetFile().GetFilePath()) +
                StrFormat("its trace matrix has %d x %d cells; rows and columns must lie between 1 and %d.",
                          m_MatrixRows, m_MatrixCols, kMaxMatrixSide));
        const std::size_t n = std::size_t(m_MatrixRows) * std::size_t(m_MatrixCols);
        ar.CheckAvailable(n, 4);
        m_MatrixCells.assign(n, -1);
        m_MatrixRead = true;
    }
    // Storing writes rows x columns cells, -1 for any the list lacks.
    const std::size_t n = std::size_t(std::max(m_MatrixRows, 0)) * std::size_t(std::max(m_MatrixCols, 0));
    for (std::size_t i = 0; i < n; ++i) {
        if (ar.IsStoring())
            ar << std::int32_t(i < m_MatrixCells.size() ? m_MatrixCells[i] : -1);
        else
            XferInt(ar, m_MatrixCells[i]);
    }
}

void cNativeTailSettings::SerializeDisplay(CArchive& ar, int v)
{
    if (v >= 1)
        Xfer(ar, m_DisplayStart);
    if (v >= 18)
        Xfer(ar, m_DisplayEnd);
    if (v >= 17)
        XferInt(ar, m_Episodic);
}

void cNativeTailSettings::SerializeEntries(CArchive& ar, int v, int labelFrom)
{
    if (v < 1)
        return;
    const int count = v >= 30 ? kNumEntries : 16;
    for (int i = 0; i < count; ++i) {
        auto& e = m_Entries[std::size_t(i)];
        XferInt(ar, e.m_AxisVisible);
        Xfer(ar, e.m_AxisMax);
        Xfer(ar, e.m_AxisMin);
        if (v >= 2)
            XferInt(ar, e.m_TraceAxis);
        if (v >= labelFrom)
            Xfer(ar, e.m_Label);
        if (v >= 39)
            Xfer(ar, e.m_Info);
        if (v >= 11)
            Xfer(ar, e.m_Name);
        if (v >= 13)
            Xfer(ar, e.m_Colour);
        if (v >= 25)
            XferInt(ar, e.m_LineMode);
        if (v >= 48) {
            XferInt(ar, e.m_Clip);
            XferInt(ar, e.m_LineWidth);
        }
    }
}

void cNativeTailSettings::SerializeViewFields(CArchive& ar, int v)
{
    if (v >= 25) {
        XferInt(ar, m_DotSize);
        XferInt(ar, m_ShowGaps);
    }
    if (v < 29)
        return;
    int focus = m_ExpandContractFocus.value_or(0);
    XferInt(ar, focus);
    m_ExpandContractFocus = focus;
    if (v <= 31) {
        int measure = m_ChannelDisplayMeasure.value_or(0);
        XferInt(ar, measure);
        m_ChannelDisplayMeasure = measure;
    }
    XferInt(ar, m_ShowEvents);
    XferInt(ar, m_ShowEventChanLabels);
    if (v >= 46)
        XferInt(ar, m_ShowEventLabels);
    XferInt(ar, m_ShowMarkers);
    XferInt(ar, m_ShowScaleBars);
    XferInt(ar, m_ShowTraceAnnotations);
    XferInt(ar, m_ShowTraceLabels);
    if (v >= 43)
        XferInt(ar, m_ShowTraceIDs);
    XferInt(ar, m_ScrollPercent);
    XferInt(ar, m_ShowGrid);
    XferInt(ar, m_ShowAxes);
    XferInt(ar, m_ShowSlider);
    Xfer(ar, m_DataAreaFraction);
    if (v >= 36)
        XferInt(ar, m_TimeUnits);
    if (v >= 43)
        XferInt(ar, m_TimebaseMetric);
    if (v >= 44)
        XferInt(ar, m_Reserved);
    if (v >= 48) {
        XferInt(ar, m_VertAxisSigFig);
        XferInt(ar, m_ClipWithAxesGap);
    }
}

void cNativeTailSettings::SerializeSettings(CArchive& ar, int v)
{
    SerializeDisplay(ar, v);
    SerializeEntries(ar, v, 4);
    SerializeViewFields(ar, v);
}

void cNativeTailSettings::SerializeTailBlock(CArchive& ar, int v)
{
    SerializeOpening(ar, v);
    SerializeSettings(ar, v);
}
