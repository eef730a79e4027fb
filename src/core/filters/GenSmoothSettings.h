#pragma once
// CGenSmoothSettings: the smoothing transform ("CGenSmooth", batch name "Smooth"): the listed traces
// smoothed in place by one of six types (moving average, moving median, moving percentile,
// Gaussian, robust LOWESS, Savitzky-Golay) over the window of the base. Settings-file level after
// the window level: int32 version 2, int32 type, f32 cut-off (Hz), int32 polynomial degree, f64
// outlier threshold, int32 percentile (absent in version 1). The Explicit flag is not stored.
#include "transforms/TransformTraceWindowSettings.h"

class CGenSmoothSettings : public CTransformTraceWindowSettings {
public:
    enum ESmoothType { kMovingAverage = 0, kMovingMedian, kMovingPercentile, kGaussian, kLowess, kSavitzkyGolay };

    CGenSmoothSettings();

    std::string GetRuntimeClassName() const override { return "CGenSmooth"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // Stores a degree of 0 to 6; anything else is refused with "Please enter an integer between 0
    // and 6." and false.
    bool SetPolynomialDegree(int degree);

    static constexpr int kMinDegree = 0, kMaxDegree = 6;

    int m_SmoothType = kMovingAverage;
    float m_CutOff = 100.0f;            // Hz, -3 dB point of the Gaussian
    int m_PolyDegree = 2;               // LOWESS and Savitzky-Golay
    double m_OutlierThreshold = 6.0;    // LOWESS, multiples of the median absolute residual
    int m_Percentile = 50;
    int m_Explicit = 0;                 // percentile by selection in a mirrored window
};
