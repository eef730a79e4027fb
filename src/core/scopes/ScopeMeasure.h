#pragma once
// The scope view's measurement report: every sweep (or every colour group's average) measured at two
// times of the display, each value optionally averaged over a short time after it, with the means
// and standard deviations; and the one-line records of the node nearest to the mouse.
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;
class CScopeSweeps;

struct SScopeMeasureRequest {
    double startReTrigMs = 0.0;   // display start relative to the trigger event
    double t1Ms = 0.0;            // from the display start
    double t2Ms = 0.0;
    double timeToAvgMs = 0.0;   // 0: single samples
    bool average = false;       // report the colour groups' averages instead of the sweeps
    std::vector<int> traces;    // the traces reported, in order
};

// The averages the report reads in average mode: per group and trace ([group x traces + trace]) the
// mean and s.d. of every sample, and the sweeps averaged per group.
struct SScopeMeasureAverages {
    int traces = 0;
    const std::vector<std::vector<float>>* mean = nullptr;
    const std::vector<std::vector<float>>* sd = nullptr;
    std::vector<int> groupCounts;
};

struct SScopeMeasureResult {
    std::string text;
    bool shortened = false;     // the averaging time ran past the sweep's end and was cut
    double timeToAvgMs = 0.0;   // the averaging time used (the shortened one when cut)
};

// The report of a measurement on sweeps of doc's event channel chan. Every sample read lies within
// the sweep: T1 and T2 are held inside it and the averaging count is at least one sample.
SScopeMeasureResult ScopeMeasureReport(const CDataDoc& doc, int chan, const CScopeSweeps& sweeps,
                                       const SScopeMeasureRequest& request, const SScopeMeasureAverages& averages);

// The header and one line of the node table ("%f" fields, tab-separated, "\r\n" ended).
std::string ScopeNodeHeader(bool average);
std::string ScopeNodeLine(bool average, double timeReScope, double absTime, double value, double sd, int traceId,
                          int eventId);

// The file time (ms) of sample j of the sweep of event `event` of channel chan, the sweep starting
// offset samples (ScopeSweepOffset) from the event's start: the one time of that sample that the
// Measure window and the 3-D view give.
double ScopeSweepSampleTime(const CDataDoc& doc, int chan, int event, int offset, int j);

// The 3-D view's points of one trace's sweeps: per listed sweep and sample j, x = j sample intervals
// (time in the sweep), y = the gathered sample (0 where the sweep runs past the recording) and z =
// the sample's own file time (the trigger event's start plus the display offset plus j samples).
// Every sweep takes its colour but its last point, which takes the background: black, or white
// (and the background turns white) when a sweep colour is black.
struct SScope3DPoints {
    std::vector<float> x, y, z;
    std::vector<COLORREF> colour;
    COLORREF background = 0;
    int perSweep = 0;
};
SScope3DPoints Scope3DPoints(const CDataDoc& doc, int chan, const CScopeSweeps& sweeps, int trace, int offset,
                             const std::vector<int>& which, const std::vector<COLORREF>& colours);
