#pragma once
// CTraceTimeshiftSettings: trace timeshift ("CTraceTimeshift", batch name "Trace timeshift"): the
// listed traces move later (positive shift) or earlier by a whole number of samples inside each
// stretch of contiguous data; vacated samples become 0. Settings-file level after the single-trace
// level: int32 1, f32 shift time (ms). The shift in samples follows from the time and the sample
// interval taken when the dialog opened.
#include "transforms/TransformTraceSettings.h"

class CTraceTimeshiftSettings : public CTransformTraceSettings {
public:
    CTraceTimeshiftSettings();

    std::string GetRuntimeClassName() const override { return "CTraceTimeshift"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // RoundFloatToInt(shift time / sample interval), halves away from zero.
    int GetShiftSamples() const;

    float m_ShiftTime = 1.0f;          // ms
    float m_SampleInterval = 0.0001f;  // ms; the document's, taken when the dialog opens
};
