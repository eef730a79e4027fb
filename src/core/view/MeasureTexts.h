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
