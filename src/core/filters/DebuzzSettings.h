#pragma once
// CDebuzzSettings: removal of periodic interference of a known period ("CDebuzz", batch name
// "Debuzz"): one trace, the interference period, the cycles averaged into the template, and the
// optional exclusion of cycles whose peak-to-peak range exceeds the distance between two limit
// levels. Settings-file level after the trace level: int32 1, int32 maximum cycles, int32 cycles in
// average, int32 cycles per average, f64 period (ms), int32 limit flag, int32 trace, f32 upper and
// f32 lower cursor fraction. The limit values themselves are not stored.
#include <climits>
#include <limits>

#include "transforms/TransformTraceSettings.h"

class CDataDoc;

class CDebuzzSettings : public CTransformTraceSettings {
public:
    CDebuzzSettings();

    std::string GetRuntimeClassName() const override { return "CDebuzz"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // "Trace: %d", "Noise interval: %lf", "Number of cycles in average: %d" and, with the limit
    // flag, "Outlier limits: upper %f, lower %f", each ending "\r\n".
    std::string GetParamLines() const;
    // Maximum cycles = whole periods in the shortest run of the trace; the two cycle counts are
    // lowered to fit (the average to the maximum less 5).
    void UpdateMaxCycles(const CDataDoc& doc);
    // Whether the block routines can apply the exclusion: the flag is set and the limit values were
    // worked out by the graph.
    bool UsesLimits() const { return m_UseLimitCursors != 0 && m_UpperLimit == m_UpperLimit && m_LowerLimit == m_LowerLimit; }

    int m_MaxCycles = INT_MAX;          // whole cycles in the shortest run of the trace
    int m_CyclesInAverage = 50;         // N: cycles averaged into the template
    int m_CyclesPerAverage = 100;       // shown and stored; the block routines do not use it
    double m_NoiseInterval = 20.0;      // P: the interference period, ms
    int m_UseLimitCursors = 0;          // exclude cycles by the limit levels
    float m_UpperLimit = std::numeric_limits<float>::quiet_NaN();   // set by the graph
    float m_LowerLimit = std::numeric_limits<float>::quiet_NaN();
    int m_Trace = 1;                    // one-based trace to process
    float m_UpperFraction = 0.05f;      // limit levels as fractions of the graph height from its top
    float m_LowerFraction = 0.95f;
};
