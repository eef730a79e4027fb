#pragma once
// ISweepSource: what the density plot and the two-dimensional raster read of the event-triggered
// sweeps they show: the sweeps of each trace, their length and timing, their trigger events, and
// the vertical range the main view shows for a trace. The scope view implements it.
#include <utility>

class CDataDoc;
class CSkelmora;

class ISweepSource {
public:
    virtual ~ISweepSource() = default;
    // Whether there is anything to show: a main view and collected sweeps.
    virtual bool HasSweeps() const = 0;
    // The main view the sweeps come from, or null.
    virtual CSkelmora* SweepMainView() const = 0;
    virtual CDataDoc* SweepDocument() const = 0;
    virtual int NumSweeps() const = 0;
    virtual int SamplesPerSweep() const = 0;
    // Whether trace (numbered as in the file) is among the sweeps' traces.
    virtual bool HasSweepTrace(int trace) const = 0;
    // Samples of one sweep of trace (SamplesPerSweep values), or null.
    virtual const float* SweepSamples(int sweep, int trace) const = 0;
    virtual float SweepDurationMs() const = 0;
    // Start of each sweep relative to its trigger event (ms).
    virtual float SweepOffsetMs() const = 0;
    // The one-based id of the trigger event of a sweep, and the trigger channel.
    virtual int SweepEventId(int sweep) const = 0;
    virtual int TriggerChan() const = 0;
    // The vertical range (maximum, minimum) the main view shows for trace.
    virtual std::pair<double, double> TraceAxisRange(int trace) const = 0;
};
