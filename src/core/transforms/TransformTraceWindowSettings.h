#pragma once
// CTransformTraceWindowSettings: the settings of a single-trace transform over a sliding window
// (the dialog base "CTransformTraceWindowDlg"): the half-window time and the iterations. The
// half-window in samples always follows from the time and the document's sample interval. Its
// settings-file level: int32 1, f32 half-window time (ms), int32 iterations.
#include <cstdint>

#include "transforms/TransformTraceSettings.h"

class CTransformTraceWindowSettings : public CTransformTraceSettings {
public:
    CTransformTraceWindowSettings();

    std::string GetRuntimeClassName() const override { return "CTransformTraceWindowDlg"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    // "Half window time %f\r\n" and "Iterations %d\r\n".
    std::string GetWindowLogText() const;
    // Appends "Half window: samples %d, time %f\r\n" and, when the dialog offers iterations,
    // "Iterations %d\r\n" to the description.
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // round(half-window time / interval) with the float quotient, halves away from zero; beyond the
    // int range the nearest int (the 64-bit count below keeps the true size).
    static int HalfWindowSamples(float halfWindowTime, float sampleInterval);
    // The same as a 64-bit count (numerics::RoundToCount): what a routine checks against its data.
    static std::int64_t HalfWindowCount(float halfWindowTime, float sampleInterval);
    std::int64_t GetHalfWindowCount() const;
    // 2 x HalfWindowSamples(time, the document's interval as a float) + 1 (the dialog's own interval
    // without a document).
    int GetFullWindowSamples() const;
    int GetHalfWindowSamples() const;

    float m_HalfWindowTime = 1.0f;     // ms
    // The dialogs allow 1 to 10 (0 where smoothing can be off); a file's value outside 0 .. 10 is refused.
    static constexpr int kMaxIterations = 10;
    int m_Iterations = 1;
    float m_SampleInterval = 0.0001f;  // the document's, taken when the dialog opens
    bool m_HasIterations = true;       // the dialog shows the iterations edit
};
