#pragma once
// The parent-trace values of events at fixed points of their sweeps, for classifying events by
// shape: a sweep of an event begins at max(start + round(t0 / dt), 0) and lasts round(dur / dt) + 1
// samples; a cursor at fraction f of the sweep lies on sample round((L - 1) f).
#include <vector>

#include "numerics/GaussMixtureModel.h"

class CDataDoc;

struct SValAtTimeSweep {
    double m_StartMs = -1.0;     // sweep start relative to the event ("Start (re trig)")
    double m_DurationMs = 3.0;   // "Sweep dur"
};

int ValAtTimeSweepStart(int eventStart, double startMs, double dt);
int ValAtTimeSweepLength(double durationMs, double dt);
int ValAtTimeCursorSample(double fraction, int length);
// The trace value at sweep sample k of event ev of chan (0 when the sweep length is 0).
double ValueAtSweepSample(CDataDoc& doc, int chan, int trace, int ev, const SValAtTimeSweep& sweep, int k);
// One row per event of chan, one column per cursor sample: the matrix the clustering dialog takes.
CDoubleMatrix ValAtTimeTable(CDataDoc& doc, int chan, int trace, const SValAtTimeSweep& sweep,
                             const std::vector<int>& cursorSamples);
// The events to show: from first (0-based), count of them (-1: to the last), stopping at the last.
std::vector<int> ValAtTimeShownEvents(int first, int count, int numEvents);
