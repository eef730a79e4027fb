#pragma once
// CNarrowBandSettings: the narrow-band filter ("CNarrowBandDlg", batch name "Narrow band"): a
// two-pole band stop (notch) or band pass at one centre frequency, 0.0003 of the sample rate wide.
// Settings-file level after the single-trace level: int32 1, f32 centre frequency (Hz), int32 band
// type (0 band pass, 1 band stop).
#include "transforms/TransformTraceSettings.h"

class CNarrowBandSettings : public CTransformTraceSettings {
public:
    CNarrowBandSettings();

    std::string GetRuntimeClassName() const override { return "CNarrowBandDlg"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    float m_CentreFrequency = 50.0f;   // Hz
    int m_BandType = 1;                // 0 band pass, 1 band stop

private:
    std::string ParamLines() const;
};
