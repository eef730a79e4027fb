// CDataDoc: construction, destruction, trace settings, run lists, time conversion, event-channel
// forwarding and the owned markers, annotations and scale bars.
#include "doc/DataDoc.h"

#include <algorithm>
#include <climits>

#include "app/FileTypes.h"
#include "app/FileUtils.h"
#include "doc/TraceView.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

// Trace colours of traces 0 to 4; the others are black.
constexpr COLORREF kTraceColours[5] = {0x000080, 0x008000, 0x800000, 0x008080, 0x808000};

// String 874.
constexpr const char* kFileTooLongText = "This file is too long to be handled by Skelmora. Please contact the author.";

std::int64_t SumRuns(const CSegmentList& runs, bool validOnly)
{
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < runs.size(); i += validOnly ? 2 : 1) sum += runs[i];
    return sum;
}

int ClampToInt(std::int64_t n) { return int(std::clamp<std::int64_t>(n, INT_MIN, INT_MAX)); }

} // namespace

CDataDoc::CDataDoc()
{
    for (int t = 0; t < kMaxTraces; ++t) {
        m_DisplayMax[t] = 1000.0;
        m_DisplayMin[t] = -1000.0;
        m_TraceShown[t] = 0;
        m_AxisLabels[t] = StrFormat("Ax %d", t + 1);
        m_TraceNumbers[t] = t;
        m_LineModes[t] = 1;
        m_Colours[t] = t < 5 ? kTraceColours[t] : 0;
        m_Gains[t] = 1.0;
        m_ClipFlags[t] = 0;
        m_LineWidths[t] = 1;
    }
    m_EventChans.SetDocument(this);
    for (int c = 0; c < 16; ++c) m_EventChans.GetEventChan(c).SetColour(m_Colours[c]);
    LayoutEventChannels();
}

int CDataDoc::GetFileType() const
{
    return kFileTypeDataDoc;
}

CDataDoc::~CDataDoc()
{
    if (m_DataFile.IsOpen()) m_DataFile.Abort();
    // The marks and the event channels free their records as members.
}

double CDataDoc::GetDuration() const { return (GetNumSamples(0) - 1) * m_SampleInterval; }

// ---------------------------------------------------------------------------------------------------
// Traces

int CDataDoc::GetCommonLineWidth() const
{
    for (int t = 1; t < m_NumTraces; ++t)
        if (m_LineWidths[t] != m_LineWidths[0]) return -1;
    return m_LineWidths[0];
}

void CDataDoc::SetAllLineWidths(int w) { m_LineWidths.fill(w); }

void CDataDoc::ShiftTraceSettingsUp(int t)
{
    for (int i = kMaxTraces - 2; i >= t; --i) {
        m_DisplayMax[i + 1] = m_DisplayMax[i];
        m_DisplayMin[i + 1] = m_DisplayMin[i];
        m_TraceShown[i + 1] = m_TraceShown[i];
        m_AxisLabels[i + 1] = m_AxisLabels[i];
        m_LineModes[i + 1] = m_LineModes[i];
        m_Colours[i + 1] = m_Colours[i];
        m_TraceLabels[i + 1] = m_TraceLabels[i];
        m_InfoTexts[i + 1] = m_InfoTexts[i];
        m_Gains[i + 1] = m_Gains[i];
        m_TraceNumbers[i + 1] = m_TraceNumbers[i] + 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// Time

int CDataDoc::TimeToSample(double ms) const { return numerics::RoundToInt(ms / m_SampleInterval); }

int CDataDoc::TimeToSampleTrunc(double ms) const
{
    const double x = std::trunc(ms / m_SampleInterval);
    if (!(x >= double(INT_MIN) && x <= double(INT_MAX))) return INT_MIN;   // NaN or out of range
    return int(x);
}

double CDataDoc::SampleToElapsedTime(int i) const
{
    if (!m_Episodic) return i * m_SampleInterval;
    const CEventChan& a = m_EventChans.GetEventChan(0);
    int k = 0;
    while (k < a.GetNumEvents() && a.GetEventStart(k) <= i) ++k;
    // A sample before the first episode start (episodic data should have none) counts from 0.
    if (k == 0) return i * m_SampleInterval;
    const CEventSK* ev = a.GetEvent(k - 1);
    return i * m_SampleInterval - ev->GetStart() * m_SampleInterval + ev->GetValue();
}

// ---------------------------------------------------------------------------------------------------
// Flags and texts

void CDataDoc::SetEpisodic(int on)
{
    m_Episodic = on;
    m_EventChans.GetEventChan(0).SetLocked(on != 0);
}

void CDataDoc::SetFileComment(const std::string& text)
{
    if (text != m_FileComment) SetModifiedFlag(true);
    m_FileComment = text;
}

void CDataDoc::SetMatrixLayout(int rows, int cols, int fillOrder, int startCell, int blankCorners,
                               std::vector<int> cells)
{
    m_MatrixRows = rows;
    m_MatrixCols = cols;
    m_MatrixFillOrder = fillOrder;
    m_MatrixStartCell = startCell;
    m_MatrixBlankCorners = blankCorners;
    m_MatrixCells = std::move(cells);
}

// ---------------------------------------------------------------------------------------------------
// Run lists

int CDataDoc::GetNumSamples(int t) const
{
    return t == 0 ? m_NumSamples : ClampToInt(SumRuns(m_Segments[t], false));
}

int CDataDoc::GetNumValidSamples(int t) const { return ClampToInt(SumRuns(m_Segments[t], true)); }

void CDataDoc::RecountSamples()
{
    m_NumSamples = ClampToInt(std::max<std::int64_t>(0, SumRuns(m_Segments[0], false)));
    InvalidateCache();
}

void CDataDoc::SetTraceSegments(int t, const CSegmentList& runs)
{
    if (&runs != &m_Segments[t]) m_Segments[t] = runs;
    RecountSamples();
}

int CDataDoc::AddTraceSegment(int t, int length)
{
    m_Segments[t].push_back(length);
    RecountSamples();
    return int(m_Segments[t].size()) - 1;
}

void CDataDoc::SetSegmentLength(int t, int run, int length)
{
    m_Segments[t].at(std::size_t(run)) = length;
    RecountSamples();
}

bool CDataDoc::GetSegmentBounds(int t, int run, int& start, int& end) const
{
    const CSegmentList& runs = m_Segments[t];
    if (run < 0 || run >= int(runs.size())) return false;
    std::int64_t s = 0;
    for (int i = 0; i < run; ++i) s += runs[std::size_t(i)];
    start = ClampToInt(s);
    end = ClampToInt(s + runs[std::size_t(run)]);
    return run % 2 == 0;
}

int CDataDoc::CountValidSamplesInRange(int t, int from, int to) const
{
    const CSegmentList& runs = m_Segments[t];
    if (runs.size() == 1) return to - from;
    // Whole runs at a time: the count of valid positions in [from, to) (to <= from counts to the end).
    const std::int64_t stop = to > from ? std::int64_t(to) : std::numeric_limits<std::int64_t>::max();
    std::int64_t runStart = 0, count = 0;
    bool started = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::int64_t runEnd = runStart + runs[i];
        if (runEnd > from) started = true;
        if (started && i % 2 == 0) {
            const std::int64_t lo = std::max<std::int64_t>(runStart, from), hi = std::min(runEnd, stop);
            if (hi > lo) count += hi - lo;
        }
        if (runEnd >= stop) break;
        runStart = runEnd;
    }
    return ClampToInt(count);
}

int CDataDoc::GetShortestRun(int t) const
{
    if (m_HasGaps) {
        int shortest = INT_MAX;
        const CSegmentList& runs = m_Segments[t];
        for (std::size_t i = 0; i < runs.size(); i += 2)
            if (runs[i] != 0) shortest = std::min(shortest, runs[i]);
        return shortest;
    }
    if (m_Episodic) {
        const CEventChan& a = m_EventChans.GetEventChan(0);
        const int n = a.GetNumEvents();
        // Without episode starts the whole recording is one episode.
        if (n == 0) return GetNumSamples(0);
        std::int64_t shortest = std::int64_t(GetNumSamples(0)) - a.GetEventStart(n - 1);
        for (int i = 1; i < n; ++i)
            shortest = std::min<std::int64_t>(shortest, std::int64_t(a.GetEventStart(i)) - a.GetEventStart(i - 1));
        return ClampToInt(shortest);
    }
    return GetNumSamples(0);
}

void CDataDoc::SetNumSamples(std::int64_t n)
{
    if (n > kMaxSamplesPerTrace) {
        Host().MessageBox(kFileTooLongText, MB_OK | MB_ICONSTOP);
        n = kMaxSamplesPerTrace;
    }
    if (n < 0) n = 0;
    for (int t = 0; t < m_NumTraces; ++t) m_Segments[t].assign(1, int(n));
    RecountSamples();
}

// ---------------------------------------------------------------------------------------------------
// Event channels

CEventSK* CDataDoc::SetEventColour(int chan, int idx, COLORREF c)
{
    CEventSK* ev = GetEvent(chan, idx);
    ev->SetColour(c);
    return ev;
}

void CDataDoc::SetEventChanParent(int chan, int trace)
{
    m_EventChans.SetEventChanParent(chan, trace);
    SetModifiedFlag(true);
    UpdateAllViews();
}

void CDataDoc::SetAllEventChanNumericDisplay(int measure)
{
    for (int c = 0; c < kMaxEventChans; ++c) m_EventChans.GetEventChan(c).SetNumericDisplay(measure);
}

void CDataDoc::LayoutEventChannels()
{
    m_EventChans.LayoutEventChannels();
    UpdateAllViews();
}

void CDataDoc::OnEventChansChanged()
{
    SetModifiedFlag(true);
    if (auto* view = dynamic_cast<ITraceView*>(GetFirstView())) view->UpdateEventWindows();
    UpdateAllViews();
}

std::vector<std::string> CDataDoc::GetFilesToProcess(int batchMode) const
{
    if (!batchMode) return {GetPathName()};
    return SelectFilesToProcess({});
}

// ---------------------------------------------------------------------------------------------------
// Annotations and scale bars

int CDataDoc::GetTotalAnnotations() const
{
    int total = 0;
    for (int t = 0; t < std::min(m_NumTraces, kMaxTraces); ++t) total += GetNumTraceAnnotations(t);
    return total;
}

void CDataDoc::DeleteTraceAnnotation(int t, int idx)
{
    m_Marks.DeleteTraceAnnotation(t, idx);
    SetModifiedFlag(true);
}

void CDataDoc::DeleteTraceAnnotations(int t)
{
    for (int i = GetNumTraceAnnotations(t) - 1; i >= 0; --i) m_Marks.DeleteTraceAnnotation(t, i);
    SetModifiedFlag(true);
}

void CDataDoc::DeleteAllAnnotations()
{
    for (int t = 0; t < kMaxTraces; ++t) DeleteTraceAnnotations(t);
}

void CDataDoc::ShiftTraceAnnotationsUp(int t)
{
    // Trace 127's annotations leave the document; each list below moves up one trace.
    for (int i = kMaxTraces - 1; i > t; --i) {
        for (int j = GetNumTraceAnnotations(i) - 1; j >= 0; --j) m_Marks.DeleteTraceAnnotation(i, j);
        for (int j = 0; j < GetNumTraceAnnotations(i - 1); ++j)
            m_Marks.AddTraceAnnotation(i, std::make_unique<CAnnotation>(*GetTraceAnnotation(i - 1, j)));
    }
    for (int j = GetNumTraceAnnotations(t) - 1; j >= 0; --j) m_Marks.DeleteTraceAnnotation(t, j);
}

void CDataDoc::DeleteAllScaleBars()
{
    for (int set = 0; set < 2; ++set) {
        m_Marks.SetHorzScaleBar(nullptr, set);
        m_Marks.DeleteAllVertScaleBars(set);
    }
}
