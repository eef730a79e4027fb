#pragma once
// CFilterRCSettings: the RC-type filter ("CFilterRCDlg", batch name "RC"): a single-pole high-pass
// or low-pass with time constant tau (ms), once or forward and backward. The cut-off follows from
// tau: 1000 / (2 pi tau) Hz. Settings-file level after the single-trace level: int32 1, f32 tau,
// int32 low-pass flag, int32 bidirectional flag (the cut-off is recomputed on loading).
#include "transforms/TransformTraceSettings.h"

class CFilterRCSettings : public CTransformTraceSettings {
public:
    CFilterRCSettings();

    std::string GetRuntimeClassName() const override { return "CFilterRCDlg"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // 1000 / (2 pi x) in single precision: the cut-off of a time constant and the reverse.
    static float Reciprocal(float x);
    void SetTimeConstant(float ms);
    void SetCutOff(float hz);

    float m_CutOff = 50.0f;        // Hz, -3 dB
    float m_TimeConstant = 10.0f;  // ms
    int m_LowPass = 0;
    int m_Bidirectional = 0;

private:
    std::string ParamLines() const;
};
