#pragma once
// CChangeTimebaseSettings: change timebase ("CChangeTimebase", batch name "Change timebase"): the
// file is rewritten with a new nominal sample interval, its samples unchanged. Settings-file level
// after the transform level: int32 1, f64 sample interval (ms); the frequency follows as 1 / interval.
#include "transforms/TransformSettings.h"

class CChangeTimebaseSettings : public CTransformSettings {
public:
    static constexpr double kMinValue = 1e-8;
    static constexpr double kMaxValue = 9999999999999.0;

    CChangeTimebaseSettings() { m_BatchName = "Change timebase"; }

    std::string GetRuntimeClassName() const override { return "CChangeTimebase"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    double m_SampleFrequency = 1.0;   // kHz
    double m_SampleInterval = 1.0;    // ms
};
