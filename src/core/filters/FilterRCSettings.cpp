/*
 * Keeps the time constant and cut-off of the RC filter in step, and stores and describes its
 * settings. The two setters assign one value and derive the other through Reciprocal, and loading
 * goes through SetTimeConstant for the same reason.
 */
#include "filters/FilterRCSettings.h"

#include <cmath>
#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CFilterRCSettings::CFilterRCSettings()
{
    m_BatchName = "RC";
}

float CFilterRCSettings::Reciprocal(float x)
{
    return 1000.0f / (2.0f * float(M_PI) * x);
}

// Writing m_TimeConstant directly would leave the old cut-off in place.
void CFilterRCSettings::SetTimeConstant(float ms)
{
    m_TimeConstant = ms;
    m_CutOff = Reciprocal(ms);
}

void CFilterRCSettings::SetCutOff(float hz)
{
    m_CutOff = hz;
    m_TimeConstant = Reciprocal(hz);
}

void CFilterRCSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_TimeConstant << std::int32_t(m_LowPass) << std::int32_t(m_Bidirectional);
        return;
    }
    // Nothing of this level is read after a mismatch, so the members keep their values.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    SetTimeConstant(ar.Get<float>());
    m_LowPass = ar.Get<std::int32_t>();
    m_Bidirectional = ar.Get<std::int32_t>();
}

std::string CFilterRCSettings::ParamLines() const
{
    return std::string(m_LowPass ? "Low-pass: " : "High-pass: ") +
           StrFormat("time constant = %f, cutoff = %f\r\n", double(m_TimeConstant), double(m_CutOff)) +
           (m_Bidirectional ? "Bidirectional\r\n" : "Unidirectional\r\n");
}

std::string CFilterRCSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "RC-type filter transform parameters\r\n" + GetTransformLogText() +
           ParamLines() + GetTraceLogText() + "\r\n";
}

void CFilterRCSettings::AppendParamText()
{
    m_Description += "\r\nRC-type filter transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += ParamLines() + "\r\n";
}

bool CFilterRCSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
