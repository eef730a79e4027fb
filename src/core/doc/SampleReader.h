#pragma once
// ISampleReader: what the event channels and the trace searches need of a document's samples.
// The data document implements it over its sample cache; tests implement it over plain arrays.
#include <cmath>

#include "numerics/Rounding.h"

class ISampleReader {
public:
    virtual ~ISampleReader() = default;

    // Sample interval in ms (positive).
    virtual double GetSampleInterval() const = 0;
    virtual int GetNumTraces() const = 0;
    // Samples of a trace, gaps included; trace 0's count is the length of the recording.
    virtual int GetNumSamples(int trace) const = 0;
    // count samples of trace from start into out; positions outside the recording give NaN.
    virtual void ReadSamples(int trace, int start, int count, float* out) = 0;

    // One sample (NaN outside the recording).
    float ReadSample(int trace, int index)
    {
        float v;
        ReadSamples(trace, index, 1, &v);
        return v;
    }
    // ms to the nearest sample index, halves away from zero.
    int TimeToSample(double ms) const { return numerics::RoundToInt(ms / GetSampleInterval()); }
    double SampleToTime(int index) const { return index * GetSampleInterval(); }
};
