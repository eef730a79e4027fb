#pragma once
// The tab-separated texts of the trace view's measurements: every shown trace at every vertical
// cursor (optionally averaged over samples either side), the measure box, and the listed values of
// chosen traces. Columns are separated by tabs, lines end with "\r\n"; times are ms.
#include <string>
#include <vector>

class CDataDoc;

// The table of traces at cursors: n samples either side of the sample nearest each cursor time (the
// window slides back to end at the last sample, and never starts before sample 0); shownTraces in
// index order.
std::string MeasureTracesAtCursorsText(CDataDoc& doc, const std::vector<double>& cursorTimes, int n,
                                       const std::vector<int>& shownTraces);
// "Sample count, time to average per cursor: %d, %.2lf ms".
std::string MeasureTracesAtCursorsLabel(int n, double sampleInterval);

// One shown axis of the measure box: its one-based position, label and the values at the box's top
// and bottom rows.
struct SMeasureBoxAxis {
    int position = 0;
    std::string label;
    double top = 0.0;
    double bottom = 0.0;
};
// The measure box from time left to time right (each taken to its nearest sample): the times, the
// axes, and per trace of the document the values at both edges, max, min, mean, s.d. and count.
std::string MeasureBoxText(CDataDoc& doc, double leftTime, double rightTime, const std::vector<SMeasureBoxAxis>& axes);

// count rows from the sample nearest startTime: "%.3f\t" time, "%.5f\t" per listed trace (zero-based,
// index order), after the header "time\t" and "Trace(%d)\t" per trace.
std::string ListValuesText(CDataDoc& doc, double startTime, int count, const std::vector<int>& traces);

// ---- The Measure window (Measure re cursors/times, Integrate) ----------------------------------

// What to measure, with what, on which trace.
struct SMeasureSettings {
    enum { kValues = 0, kAverage = 1, kMaxMin = 2, kDiffs = 3, kIntegral = 4 };
    enum { kUseCursors = 0, kUseTimes = 1, kUseScreen = 2 };
    int m_What = kValues;
    int m_Using = kUseCursors;
    int m_CursorA = 1;         // one-based vertical cursor ids
    int m_CursorB = 2;
    float m_TimeA = 0.0f;      // ms
    float m_TimeB = 10.0f;
    double m_AvgTime = 0.0;    // ms averaged after each point (values only)
    bool m_OneRow = false;
    bool m_ShowSequence = true;
    int m_Trace = 0;           // zero-based
    int m_BaselineMode = 0;    // integral: 0 horizontal cursor, 1 typed value
    int m_BaselineCursor = 1;  // one-based horizontal cursor id
    float m_BaselineValue = 0.0f;
};

// What one press reads of the active view (doc null: no active view or document).
struct SMeasureView {
    CDataDoc* doc = nullptr;
    std::string docName;                 // the file's base name (no folder, no extension)
    std::vector<bool> traceShown;        // per trace: its axis is shown
    std::vector<double> vertCursorTimes; // ms, in cursor order
    std::vector<double> horzCursorValues;// on the chosen trace's axis, in cursor order
    double startTime = 0.0;              // the displayed window
    double endTime = 0.0;
};

// The log's header memory: one press gives the text appended to the log.
class CMeasureLog {
public:
    std::string Measure(const SMeasureSettings& s, const SMeasureView& v);
    // The next press writes its column header again.
    void ResetHeader() { m_LastHeader = -1; }
    void ResetSequence() { m_Sequence = 0; }
    // Clear: sequence 0, no document and no header remembered.
    void Clear()
    {
        m_Sequence = 0;
        m_LastHeader = -1;
        m_pLastDoc = nullptr;
    }
    int GetSequence() const { return m_Sequence; }

private:
    int m_Sequence = 0;
    int m_LastHeader = -1;
    const CDataDoc* m_pLastDoc = nullptr;
};

// Sum of (sample - baseline) x dt over trunc((end - start) / dt) samples from the sample nearest start.
double IntegralBetween(CDataDoc& doc, double start, double end, int trace, double baseline);

// ---- Click-and-list --------------------------------------------------------------------------------

// The full path, then "\r\nTime\t", "Trace %d\t\t" per shown trace, "\r\n", "\tval\ts.d." per shown
// trace, "\r\n".
std::string ClickListHeader(const std::string& path, const std::vector<int>& shownTraces);
// The line of a click at time: mean and s.d. (two-pass) of the 2n + 1 samples around the nearest
// sample of every shown trace. nearStart is set when the window had to start at sample 0.
std::string ClickListLine(CDataDoc& doc, double time, int n, const std::vector<int>& shownTraces, bool& nearStart);
