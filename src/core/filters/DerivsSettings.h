#pragma once
// CDerivsSettings: the derivative transform ("CDerivs", batch name "Trace derivative"): the first
// derivative as the difference to the preceding or following sample, or the first, second or third
// derivative by fourth-order stencils or Savitzky-Golay (its half window is the window base's).
// Settings-file level after the window level: int32 2, int32 type, int32 method, int32 degree.
#include "transforms/TransformTraceWindowSettings.h"

class CDerivsSettings : public CTransformTraceWindowSettings {
public:
    enum EType { kAdjacentPre = 0, kAdjacentPost = 1, kFirst = 2, kSecond = 3, kThird = 4 };
    enum EMethod { kFiniteDifference = 0, kSavitzkyGolay = 1 };

    CDerivsSettings();

    std::string GetRuntimeClassName() const override { return "CDerivs"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_Type = kFirst;
    int m_Method = kFiniteDifference;
    int m_PolyDegree = 6;   // 2 to 8
};
