#pragma once
// CIntegrateSettings: integrate ("CIntegrate", batch name "Trace integrate"): the cumulative sum
// (never reset, reset after a time, reset past a value) or the sum of consecutive bins, scaled by
// nothing, the sample interval in ms or in s. Settings-file level after the single-trace level:
// int32 1, f64 bin width (ms), int32 reset type, int32 mode, f64 reset time (ms), f64 reset value,
// int32 scaling.
#include "transforms/TransformTraceSettings.h"

class CIntegrateSettings : public CTransformTraceSettings {
public:
    enum { kCumulative = 0, kBinned = 1 };
    enum { kNeverReset = 0, kResetAfterTime = 1, kResetAfterValue = 2 };

    CIntegrateSettings();

    std::string GetRuntimeClassName() const override { return "CIntegrate"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    double m_BinWidth = 100.0;     // ms
    int m_ResetType = kNeverReset;
    int m_Mode = kCumulative;
    double m_ResetTime = 100.0;    // ms
    double m_ResetValue = 100.0;
    int m_Scaling = 0;             // 0 none, 1 amplitude x ms, 2 amplitude x s

private:
    std::string ModeText(const char* neverReset) const;
    std::string ScalingText() const;
};
