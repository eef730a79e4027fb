#pragma once
// CWaveletDenoiseSettings: wavelet de-noising ("CWaveletDenoise", batch name "Wavelet de-noise"):
// the block's discrete wavelet coefficients thresholded (hard, soft or SCAD) with a threshold from a
// quantile of their magnitudes or the universal rule (the user's noise s.d. or one estimated from
// the finest details). Settings-file level after the single-trace level: int32 1, int32 quantile,
// f32 noise s.d., int32 method, int32 origin, int32 wavelet type.
#include "transforms/TransformTraceSettings.h"

class CWaveletDenoiseSettings : public CTransformTraceSettings {
public:
    enum EMethod { kHard = 0, kSoft = 1, kScad = 2 };
    enum EOrigin { kQuantile = 0, kUniversal = 1, kUniversalInternal = 2 };

    CWaveletDenoiseSettings();

    std::string GetRuntimeClassName() const override { return "CWaveletDenoise"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The name the dialog's list shows for the wavelet ("Daub-6").
    static std::string GetWaveletName(int type);

    int m_Quantile = 20;            // keep percent, 1..99
    float m_NoiseSigma = 0.0f;      // external noise s.d.
    int m_ThresholdMethod = kSoft;
    int m_ThresholdOrigin = kQuantile;
    int m_WaveletType = 1;

private:
    std::string MethodAndOriginLines() const;
};
