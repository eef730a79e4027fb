#pragma once
// Integration of trace values around events: windows of a trace cut at a run of consecutive events
// of a channel (from a start relative to each event's start, for a duration), averaged sample by
// sample, and the average integrated between two times relative to a baseline level.
#include <vector>

class CDataDoc;

struct cIntegrateSweeps {
    std::vector<std::vector<float>> sweeps;   // one row per averaged event, one value per window sample
    std::vector<float> average;               // the window's samples averaged over the rows
    int beforeStart = 0;                      // windows that began before the file (read from sample 0)
    bool longerThanData = false;              // refused: the window holds more samples than the trace
};

// count events from first (0-based; reduced to the events left) of chan; each window startMs from the
// event's start (may be negative) and durMs long, samples past the end of the data NaN. No sweeps
// when the channel holds no events, the window is shorter than two samples or longer than the trace.
cIntegrateSweeps ReadIntegrateSweeps(CDataDoc& doc, int chan, int trace, int first, int count, double startMs,
                                     double durMs);

struct cIntegral {
    bool ok = false;      // false: the region holds no sample of the average
    int i0 = 0, i1 = 0;   // samples i0 .. i1 - 1 of the average
    float sum = 0.0f;     // of (average - baseline), single precision
};

// The integral over the samples from integStartMs (relative to the window's start) for integDurMs; the
// end is limited to the average's last sample.
cIntegral IntegrateAverage(const CDataDoc& doc, const std::vector<float>& average, double integStartMs,
                           double integDurMs, float baseline);
