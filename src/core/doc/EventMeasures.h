#pragma once
// Event parameters: the table of the 52 event-measure codes with their names, and the measures of
// one event taken on a trace inside the event (its samples start .. end - 1). A trace of -1 means
// the channel's parent trace; when there is none, the measures give 0 ("Average", "P2P amp",
// "P2P dur", the sums and everything built on them) and the peak and trough finders -1.
// Sums are taken in double precision and returned as floats unless said otherwise.
#include <string>
#include <vector>

class CEventChan;
class ISampleReader;

// Event-measure codes used by name in code (the whole table is EvParamNames).
enum EEvParam : int {
    kEvParamNone = 1,
    kEvParamVariable = 12,
    kEvParamP2PAmp = 13,
    kEvParamP2PDur = 14,
    kEvParamMaximum = 16,
    kEvParamMinimum = 17,
    kEvParamAverage = 18,
    kEvParamSD = 19,
    kEvParamMedian = 20,
    kEvParamRobustSD = 22,
    kEvParamArea = 23,
    kEvParamAreaReBase = 24,
    kEvParamSlope = 25,
    kEvParamRMS = 26,
    kEvParamEnergy = 27,
    kEvParamAutoRhythmIdx = 50,
    kEvParamAutoRhythmPeriod = 51,
    kEvParamCount = 52,
};

// The names of codes 0 to 51 (code 0 has an empty name).
extern const char* const EvParamNames[kEvParamCount];
// The name of a code; empty outside 0 to 51.
std::string GetEvParamName(int code);

// ---- Measures of one event (chan's event idx) on trace (-1: the channel's parent trace) ----
// Mean of the samples (NaN for an event of no samples).
float GetEventMean(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// Maximum minus minimum, both started from the first sample.
float GetEventP2PAmp(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// |index of the first maximum - index of the first minimum| x sample interval (ms).
float GetEventP2PDur(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// Position of the first maximum (minimum) and its value; -1 (value untouched) for an empty event or
// without a trace.
int FindEventPeak(ISampleReader& doc, const CEventChan& chan, int idx, float* value, int trace = -1);
int FindEventTrough(ISampleReader& doc, const CEventChan& chan, int idx, float* value, int trace = -1);
// Extreme over positions start .. end - 1 (mode 0 the maximum, otherwise the minimum), the first of
// equal values winning; -1 when no sample compared.
int FindExtremeInRange(ISampleReader& doc, int start, int end, int trace, int mode, float* value);
double GetEventSum(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
double GetEventSumSquares(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
double GetEventSumAbs(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// Sum x sample interval.
float GetEventArea(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// Area above the chord from the first to the last sample (0 for fewer than 3 samples).
float GetEventAreaReBase(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// The same on a run of samples v with sample interval dt.
float GetAreaReBase(const std::vector<float>& v, double dt);
// Least-squares slope of v against its index, x 1000 / dt (32-bit sums).
float GetSlopeOf(const std::vector<float>& y, double dt);
// Least-squares slope of the samples against their index, per second.
float GetEventSlope(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// Root mean square.
float GetEventRMS(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);
// Sum of squares x sample interval.
float GetEventEnergy(ISampleReader& doc, const CEventChan& chan, int idx, int trace = -1);

// The value of measure code for one event: the stored value (12) or one of the trace measures
// (13, 14, 16-20, 22-27, 50, 51) or a principal-component weight (39-41; 0 without weights). False
// for a code it does not compute.
bool GetEventMeasure(ISampleReader& doc, const CEventChan& chan, int idx, int code, int trace, float& value);
