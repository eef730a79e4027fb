/*
 * Stores, checks and describes the settings of the six smoothing types. Serialize handles two
 * layouts of its level, told apart by the leading version number, and passes the loaded degree
 * through SetPolynomialDegree so that a file meets the same limits as other callers of that
 * method.
 */
#include "filters/GenSmoothSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CGenSmoothSettings::CGenSmoothSettings()
{
    m_BatchName = "Smooth";
}

void CGenSmoothSettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(2) << std::int32_t(m_SmoothType) << m_CutOff << std::int32_t(m_PolyDegree)
           << m_OutlierThreshold << std::int32_t(m_Percentile);
        return;
    }
    if (m_LoadMismatch) return;
    const std::int32_t version = ar.Get<std::int32_t>();
    m_SmoothType = ar.Get<std::int32_t>();
    m_CutOff = ar.Get<float>();
    // The result is not used: a refused degree shows the message, m_PolyDegree keeps its value,
    // and loading goes on with the next field.
    SetPolynomialDegree(ar.Get<std::int32_t>());
    m_OutlierThreshold = ar.Get<double>();
    // A version 1 level ends before this value. Reading it regardless would take bytes that belong
    // to whatever follows, so the percentile keeps its current value instead.
    if (version > 1) m_Percentile = ar.Get<std::int32_t>();
}

bool CGenSmoothSettings::SetPolynomialDegree(int degree)
{
    if (degree < kMinDegree || degree > kMaxDegree) {
        Host().MessageBox(StrFormat("Please enter an integer between %d and %d.", kMinDegree, kMaxDegree), MB_ICONEXCLAMATION);
        return false;
    }
    m_PolyDegree = degree;
    return true;
}

std::string CGenSmoothSettings::GetLogHeader() const
{
    std::string text = CBatchBaseSettings::GetLogHeader() + "Smoothing transform parameters:\r\n" +
                       GetTransformLogText() + GetTraceLogText() + "Type: ";
    // These lines are prepared once because several types share them; each case then picks those
    // that apply to it.
    const std::string halfWindow = StrFormat("Half window time %f\r\n", double(m_HalfWindowTime));
    const std::string iterations = StrFormat("Iterations %d\r\n", m_Iterations);
    const std::string degree = StrFormat("Polynomial degree: %d\r\n", m_PolyDegree);
    switch (m_SmoothType) {
    case kMovingAverage: text += "moving average\r\n" + halfWindow + iterations; break;
    case kMovingMedian: text += "moving median\r\n" + halfWindow + iterations; break;
    case kMovingPercentile:
        text += "moving percentile\r\n" + halfWindow + StrFormat("Percentile %d\r\n", m_Percentile) + iterations;
        break;
    case kGaussian: text += StrFormat("Gaussian\r\n-3 dB cutoff = %f\r\n", double(m_CutOff)); break;
    case kLowess:
        text += "robust LOWESS\r\n" + halfWindow + iterations + degree +
                StrFormat("Outlier threshold: %lf\r\n", m_OutlierThreshold);
        break;
    // Also taken for a type code outside the enum, since the type is loaded without a range check.
    // No iteration count is printed here.
    default: text += "Savitzky-Golay\r\n" + halfWindow + degree; break;
    }
    return text + "\r\n";
}

bool CGenSmoothSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
