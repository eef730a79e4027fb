#pragma once
// The data of the phase plane (a trace's time derivative against its value) and of trace versus
// trace (one trace against another, sample by sample), each point coloured by its relative time
// through the program-wide colour table.
#include <valarray>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;

// The most points either plot takes; more are refused with the messages below.
constexpr int kPhasePlaneMaxPoints = 1000000;
constexpr int kTraceVsTraceMaxPoints = 10000000;
extern const char* const kPhasePlaneTooManyOpen;    // "... Reduce duration of data in main view."
extern const char* const kPhasePlaneTooManyCmd;     // "... Ignoring command."
extern const char* const kTraceVsTraceTooMany;      // "You cannot plot this many samples ..."

struct SPhasePlanePoints {
    std::valarray<float> values, slopes;   // V and dV/dt (per ms)
    std::valarray<COLORREF> colours;
    std::valarray<float> z;                // time of each point (ms), for the 3-D view
};

// Visible data: n samples of trace from startSample.
void FillPhasePlaneVisible(CDataDoc& doc, int trace, int startSample, int n, SPhasePlanePoints& out);
// Sweeps of L samples starting offset samples after the start of each event (events of chan, in
// the order given): averaged (one sweep of L points) or superimposed (K x L points, coloured by
// their time across the whole set, each sweep's derivative its own).
void FillPhasePlaneSweeps(CDataDoc& doc, int trace, int chan, const std::vector<int>& events, int offset, int L,
                          bool average, SPhasePlanePoints& out);

// The time (ms) of n consecutive samples from startSample, for the 3-D views' z axis.
void FillSampleTimes(std::valarray<float>& z, int startSample, std::size_t n, float dt);

// Trace versus trace over samples [start, end): x from traceX, y from traceY. False (out emptied)
// when end - start exceeds kTraceVsTraceMaxPoints.
bool FillTraceVsTrace(CDataDoc& doc, int traceX, int traceY, int start, int end, std::valarray<float>& x,
                      std::valarray<float>& y, std::valarray<COLORREF>& colours);
