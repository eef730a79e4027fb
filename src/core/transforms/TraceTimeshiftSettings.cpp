/*
 * Saves, loads and logs a time shift and converts it to whole samples. Only the time is stored at
 * this level, so the sample count is worked out afresh at each use from the current interval.
 */
#include "transforms/TraceTimeshiftSettings.h"

#include <cstdint>

#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CTraceTimeshiftSettings::CTraceTimeshiftSettings()
{
    m_BatchName = "Trace timeshift";
}

void CTraceTimeshiftSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_ShiftTime;
        return;
    }
    // After a mismatch the shift time keeps its earlier value.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_ShiftTime = ar.Get<float>();
}

int CTraceTimeshiftSettings::GetShiftSamples() const
{
    // Both values are in ms, and the interval must be set and nonzero before this call. A shift of
    // -1.25 at an interval of 0.5 is -2.5, which rounds to -3 samples.
    return numerics::RoundFloatToInt(m_ShiftTime / m_SampleInterval);
}

std::string CTraceTimeshiftSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Trace timeshift transform parameters:\r\n" + GetTransformLogText() +
           StrFormat("Shift: time %f, samples %d\r\n", double(m_ShiftTime), GetShiftSamples()) + GetTraceLogText();
}

void CTraceTimeshiftSettings::AppendParamText()
{
    m_Description += "\r\nTrace timeshift transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += StrFormat("Shift: time %f, samples %d\r\n", double(m_ShiftTime), GetShiftSamples());
    m_Description += "\r\n";
}

bool CTraceTimeshiftSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
