#pragma once
// CInterpolateSettings: increase sample rate ("CInterpolate", batch name "Increase frequency"): M
// output samples for every valid source sample, by linear interpolation or by zero-filling and a
// low-pass FIR filter. Settings-file level after the transform level: int32 1, int32 multiplier,
// int32 type. The save-intermediate choice is not stored.
#include "transforms/TransformSettings.h"

class CInterpolateSettings : public CTransformSettings {
public:
    enum EType { kFilter = 0, kLinear = 1 };
    static constexpr int kMinMultiplier = 2;
    static constexpr int kMaxMultiplier = 100000;

    CInterpolateSettings() { m_BatchName = "Increase frequency"; }

    std::string GetRuntimeClassName() const override { return "CInterpolate"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_Multiplier = 2;
    int m_SaveIntermediate = 0;
    int m_Type = kFilter;
    // Where the zero-filled intermediate file is copied when m_SaveIntermediate is set (asked by the
    // dialog); empty: not copied.
    std::string m_IntermediatePath;
};

// The order of the filter type's low-pass filter: 200, or 20 x M at factors above 10 so that the
// filter still spans about 20 source samples.
int InterpolationFilterOrder(int multiplier);
