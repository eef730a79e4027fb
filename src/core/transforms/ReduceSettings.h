#pragma once
// CReduceSettings: reduce sample rate ("CReduce", batch name "Reduce frequency"): each group of
// factor samples becomes one sample (the average of its valid samples, its first sample, or per two
// groups their maximum and minimum). Settings-file level after the transform level: int32 1, int32
// factor, int32 mode.
#include "transforms/TransformSettings.h"

class CReduceSettings : public CTransformSettings {
public:
    enum EMode { kAverage = 0, kDecimate = 1, kMaxMin = 2 };
    static constexpr int kMinFactor = 2;
    static constexpr int kMaxFactor = 100000;

    CReduceSettings() { m_BatchName = "Reduce frequency"; }

    std::string GetRuntimeClassName() const override { return "CReduce"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_Factor = 2;
    int m_Mode = kAverage;
};
