/*
 * Keeps the parameters of the wavelet de-noising, stores them after the base level's data and
 * words them for the log and the description. Both texts share MethodAndOriginLines, so they word
 * the threshold alike, but each gets the wavelet's name its own way: the log header from
 * WaveletNames, the description through GetWaveletName.
 */
#include "filters/WaveletDenoiseSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"
#include "frequency/WaveletTransform.h"

CWaveletDenoiseSettings::CWaveletDenoiseSettings()
{
    m_BatchName = "Wavelet de-noise";
}

void CWaveletDenoiseSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Quantile) << m_NoiseSigma << std::int32_t(m_ThresholdMethod)
           << std::int32_t(m_ThresholdOrigin) << std::int32_t(m_WaveletType);
        return;
    }
    // A mismatch in the base level ends loading here, with this level's members unchanged.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    // Same sequence as the writes above; the values carry no tags, so a swapped pair would load
    // into the wrong members. Nothing is range-checked here, which is why the text routines test
    // their indices.
    m_Quantile = ar.Get<std::int32_t>();
    m_NoiseSigma = ar.Get<float>();
    m_ThresholdMethod = ar.Get<std::int32_t>();
    m_ThresholdOrigin = ar.Get<std::int32_t>();
    m_WaveletType = ar.Get<std::int32_t>();
}

std::string CWaveletDenoiseSettings::GetWaveletName(int type)
{
    return WaveletDisplayName(type);
}

std::string CWaveletDenoiseSettings::MethodAndOriginLines() const
{
    static const char* const methods[] = {"hard\r\n", "soft\r\n", "SCAD\r\n"};
    std::string s = "Threshold method: ";
    // A method outside 0..2, possible from a settings file, ends the line without a name instead
    // of indexing past the table.
    s += m_ThresholdMethod >= 0 && m_ThresholdMethod <= 2 ? methods[m_ThresholdMethod] : "\r\n";
    s += "Threshold origin: ";
    // Only the value the chosen origin uses is printed: the percentage or the noise estimate. Any
    // origin other than these two gets the internal estimate's line.
    if (m_ThresholdOrigin == kQuantile)
        s += StrFormat("quantile = %d %%\r\n", m_Quantile);
    else if (m_ThresholdOrigin == kUniversal)
        s += StrFormat("universal, noise estimate = %f\r\n", double(m_NoiseSigma));
    else
        s += "universal (internal noise s.d. estimate)\r\n";
    return s;
}

std::string CWaveletDenoiseSettings::GetLogHeader() const
{
    // The range test guards the table lookup; an unknown type logs an empty name.
    const char* wavelet = m_WaveletType >= 0 && m_WaveletType < kWaveletTypes ? WaveletNames[m_WaveletType] : "";
    return CBatchBaseSettings::GetLogHeader() + "De-noise with DWT transform parameters:\r\n" + GetTransformLogText() +
           StrFormat("Wavelet type: %s\r\n", wavelet) + MethodAndOriginLines() + GetTraceLogText();
}

void CWaveletDenoiseSettings::AppendParamText()
{
    m_Description += "\r\nDe-noise with DWT transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += StrFormat("Wavelet type: %s\r\n", GetWaveletName(m_WaveletType).c_str());
    m_Description += MethodAndOriginLines() + "\r\n";
}

bool CWaveletDenoiseSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
