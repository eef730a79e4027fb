#pragma once
// CNormalizeSettings: normalisation ("CNormalize", batch name "Normalize: " and the range's name):
// onto 0..1, onto -1..1, by the maximum, or delta F/F0 with F0 from the average of the whole block,
// the average over a time span, a value typed in, a moving percentile or the lowest window, less
// a camera baseline, plus an offset. The whole trace is one block unless the sections (episodes,
// runs between gaps) are to be treated independently. Settings-file level after the single-trace
// level: int32 version 2, int32 range choice, int32 treat sections, int32 F0 source, f32 start
// time, f32 duration, f32 user F0, f32 F0 used, f32 half-window time, int32 percentile, f32 camera
// baseline, f32 F0 offset (the last four absent in version 1).
#include "transforms/TransformTraceSettings.h"

class CNormalizeSettings : public CTransformTraceSettings {
public:
    enum { kZeroOne = 0, kMinusOneOne = 1, kByMax = 2, kDeltaF = 3 };
    enum { kWholeAverage = 0, kTimeAverage = 1, kUserValue = 2, kPercentileFilter = 3, kLowestAverage = 4 };

    CNormalizeSettings();

    std::string GetRuntimeClassName() const override { return "CNormalize"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;
    bool HonoursSegments() const override { return m_TreatSections != 0; }

    // "min : max -> 0 : 1", "min : max -> -1 : 1", "0 : max -> 0 : 1" or "delta F/F0".
    static const char* RangeName(int choice);

    int m_RangeChoice = kZeroOne;
    int m_TreatSections = 0;
    int m_F0Source = kWholeAverage;
    float m_StartTime = 0.0f;        // ms
    float m_Duration = 100.0f;       // ms
    float m_UserF0 = 1.0f;
    float m_F0Used = 0.0f;           // the F0 of the last block (sources 0 to 2)
    float m_HalfWindowTime = 5.0f;   // ms; the dialog sets 50 sample intervals
    int m_Percentile = 20;
    float m_CameraBaseline = 0.0f;
    float m_F0Offset = 0.0f;
};
