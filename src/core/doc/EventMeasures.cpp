#include "doc/EventMeasures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "doc/EventChan.h"
#include "doc/EventFunctions.h"
#include "doc/SampleReader.h"

const char* const EvParamNames[kEvParamCount] = {
    "",                   "None",               "ID",                 "On time",            "Time",
    "Time (elap)",        "On Dur",             "Gap Dur",            "Freq (inst)",        "Freq in time bin",
    "Interval",           "Duty Cycle",         "Variable",           "P2P amp",            "P2P dur",
    "MaxT - MinT",        "Maximum",            "Minimum",            "Average",            "S.D.",
    "Median",             "MAD",                "Robust S.D.",        "Area",               "Area re Base",
    "Slope",              "RMS",                "Energy (rel)",       "Phase 1 in 2",       "Phase 1 near 2",
    "PSTH 1 from 2",      "Lat 1 from prev 2",  "Lat 1 from near 2",  "Lat 1 from pair 2",  "Interval 2 pair 1",
    "Count 2 in 1",       "Count 2 from 1",     "Count in time bin",  "Distrib count",      "PC1 wt",
    "PC2 wt",             "PC3 wt",             "Val at time A",      "Val at time B",      "Val at time C",
    "DWT A",              "DWT B",              "DWT C",              "AutoCorr",           "CrossCorr 2->1",
    "Auto Rhythm idx",    "Auto Rhythm period",
};

std::string GetEvParamName(int code)
{
    return code >= 0 && code < kEvParamCount ? EvParamNames[code] : std::string();
}

namespace {

// The trace a measure reads: -1 means the channel's parent; -1 again (or a trace the document lacks)
// means none.
int MeasureTrace(const ISampleReader& doc, const CEventChan& chan, int trace)
{
    if (trace == -1) trace = chan.GetParentTrace();
    return trace >= 0 && trace < doc.GetNumTraces() ? trace : -1;
}

// The event's samples on the measured trace; false without a trace or an event.
bool MeasureSamples(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::vector<float>& out)
{
    out.clear();
    trace = MeasureTrace(doc, chan, trace);
    const CEventSK* e = chan.GetEvent(idx);
    if (trace < 0 || !e) return false;
    out.resize(std::size_t(std::max(e->GetDuration(), 0)));
    doc.ReadSamples(trace, e->GetStart(), int(out.size()), out.data());
    return true;
}

}  // namespace

float GetEventMean(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!MeasureSamples(doc, chan, idx, trace, v)) return 0.0f;
    double sum = 0.0;
    for (float x : v) sum += x;
    return float(sum / double(v.size()));
}

float GetEventP2PAmp(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!MeasureSamples(doc, chan, idx, trace, v) || v.empty()) return 0.0f;
    float hi = v[0], lo = v[0];
    for (float x : v) {
        if (x > hi) hi = x;
        if (x < lo) lo = x;
    }
    return hi - lo;
}

float GetEventP2PDur(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!MeasureSamples(doc, chan, idx, trace, v) || v.empty()) return 0.0f;
    std::size_t iMax = 0, iMin = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] > v[iMax]) iMax = i;
        if (v[i] < v[iMin]) iMin = i;
    }
    const double d = iMax > iMin ? double(iMax - iMin) : double(iMin - iMax);
    return float(d * doc.GetSampleInterval());
}

int FindExtremeInRange(ISampleReader& doc, int start, int end, int trace, int mode, float* value)
{
    if (trace < 0 || end <= start) return -1;
    std::vector<float> v(std::size_t(end - start));
    doc.ReadSamples(trace, start, int(v.size()), v.data());
    float best = mode == 0 ? -FLT_MAX : FLT_MAX;
    int at = -1;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (mode == 0 ? v[i] > best : v[i] < best) {
            best = v[i];
            at = start + int(i);
        }
    }
    if (at >= 0 && value) *value = best;
    return at;
}

namespace {

int FindEventExtreme(ISampleReader& doc, const CEventChan& chan, int idx, float* value, int trace, int mode)
{
    trace = MeasureTrace(doc, chan, trace);
    const CEventSK* e = chan.GetEvent(idx);
    if (trace < 0 || !e) return -1;
    return FindExtremeInRange(doc, e->GetStart(), e->GetEnd(), trace, mode, value);
}

template <typename F> double SumOver(ISampleReader& doc, const CEventChan& chan, int idx, int trace, F term)
{
    std::vector<float> v;
    if (!MeasureSamples(doc, chan, idx, trace, v)) return 0.0;
    double s = 0.0;
    for (float x : v) s += term(double(x));
    return s;
}

}  // namespace

int FindEventPeak(ISampleReader& doc, const CEventChan& chan, int idx, float* value, int trace)
{
    return FindEventExtreme(doc, chan, idx, value, trace, 0);
}

int FindEventTrough(ISampleReader& doc, const CEventChan& chan, int idx, float* value, int trace)
{
    return FindEventExtreme(doc, chan, idx, value, trace, 1);
}

double GetEventSum(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return SumOver(doc, chan, idx, trace, [](double x) { return x; });
}

double GetEventSumSquares(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return SumOver(doc, chan, idx, trace, [](double x) { return x * x; });
}

double GetEventSumAbs(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return SumOver(doc, chan, idx, trace, [](double x) { return std::fabs(x); });
}

float GetEventArea(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return float(GetEventSum(doc, chan, idx, trace) * doc.GetSampleInterval());
}

float GetEventEnergy(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return float(GetEventSumSquares(doc, chan, idx, trace) * doc.GetSampleInterval());
}

float GetEventRMS(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!MeasureSamples(doc, chan, idx, trace, v)) return 0.0f;
    double s = 0.0;
    for (float x : v) s += double(x) * x;
    return float(std::sqrt(s / double(v.size())));
}

float GetAreaReBase(const std::vector<float>& v, double dt)
{
    if (v.size() < 3) return 0.0f;
    const std::size_t n = v.size();
    const float step = (v[n - 1] - v[0]) / float(n - 1);
    float base = v[0], acc = 0.0f;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        base += step;
        acc += v[i] - base;
    }
    return float(dt * acc);
}

float GetEventAreaReBase(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!MeasureSamples(doc, chan, idx, trace, v)) return 0.0f;
    return GetAreaReBase(v, doc.GetSampleInterval());
}

float GetSlopeOf(const std::vector<float>& y, double dt)
{
    const float n = float(y.size());
    float sx = 0.0f, sy = 0.0f;
    for (std::size_t i = 0; i < y.size(); ++i) {
        sx += float(i);
        sy += y[i];
    }
    const float mx = sx / n, my = sy / n;
    float sxy = 0.0f, sxx = 0.0f;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const float dx = float(i) - mx;
        sxy += dx * (y[i] - my);
        sxx += dx * dx;
    }
    return float(double(sxy / sxx) * 1000.0 / dt);
}

float GetEventSlope(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> y;
    if (!MeasureSamples(doc, chan, idx, trace, y)) return 0.0f;
    return GetSlopeOf(y, doc.GetSampleInterval());
}

bool GetEventMeasure(ISampleReader& doc, const CEventChan& chan, int idx, int code, int trace, float& value)
{
    if (code == kEvParamVariable) {
        const CEventSK* e = chan.GetEvent(idx);
        if (!e) return false;
        value = e->GetValue();
        return true;
    }
    float v = 0.0f;
    switch (code) {
    case kEvParamP2PAmp: value = GetEventP2PAmp(doc, chan, idx, trace); return true;
    case kEvParamP2PDur: value = GetEventP2PDur(doc, chan, idx, trace); return true;
    case kEvParamMaximum: FindEventPeak(doc, chan, idx, &v, trace); value = v; return true;
    case kEvParamMinimum: FindEventTrough(doc, chan, idx, &v, trace); value = v; return true;
    case kEvParamAverage: value = GetEventMean(doc, chan, idx, trace); return true;
    case kEvParamSD: value = float(GetEventTraceSD(doc, chan, idx, trace)); return true;
    case kEvParamMedian: value = float(GetEventTraceMedian(doc, chan, idx, trace)); return true;
    case kEvParamRobustSD: value = float(GetEventTraceRobustSD(doc, chan, idx, trace)); return true;
    case kEvParamArea: value = GetEventArea(doc, chan, idx, trace); return true;
    case kEvParamAreaReBase: value = GetEventAreaReBase(doc, chan, idx, trace); return true;
    case kEvParamSlope: value = GetEventSlope(doc, chan, idx, trace); return true;
    case kEvParamRMS: value = GetEventRMS(doc, chan, idx, trace); return true;
    case kEvParamEnergy: value = GetEventEnergy(doc, chan, idx, trace); return true;
    case 39:
    case 40:
    case 41: value = chan.HasExtraValues() ? chan.GetExtraValue(idx, code - 39) : 0.0f; return true;
    case kEvParamAutoRhythmIdx: value = GetEventAutoRhythmIdx(doc, chan, idx, trace, 0); return true;
    case kEvParamAutoRhythmPeriod: value = float(GetEventAutoRhythmPeriod(doc, chan, idx, trace, 0)); return true;
    default: return false;
    }
}
