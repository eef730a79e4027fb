#pragma once
// CUnitaryTransformSettings: the unitary transform ("CUnitaryTransform", batch name "Unitary
// transform"): add an offset, multiply by a scale and rectify, each at the step its order gives
// (1..3; 0 leaves it out). Settings-file level after the single-trace level: int32 1, int32 offset
// order, int32 rectify order, int32 scale order, f32 scale, f32 offset, int32 rectify type.
#include <array>

#include "transforms/TransformTraceSettings.h"

class CUnitaryTransformSettings : public CTransformTraceSettings {
public:
    enum EStep { kNone = 0, kOffset = 1, kScale = 2, kRectify = 3 };

    CUnitaryTransformSettings();

    std::string GetRuntimeClassName() const override { return "CUnitaryTransform"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The step codes by step number; false (with a message) when two operations share an order.
    bool BuildStepList(std::array<int, 3>& steps) const;
    // x through the steps in list order.
    float Apply(float x, const std::array<int, 3>& steps) const;

    int m_OffsetOrder = 0;
    int m_RectifyOrder = 0;
    int m_ScaleOrder = 0;
    float m_Scale = 1.0f;
    float m_Offset = 0.0f;
    int m_RectifyType = 0;   // 0 full wave, 1 half wave

private:
    std::string StepLines() const;
};
