/*
 * Saves, loads and logs the settings of a trace subtraction; each method lets a base class do its
 * part first or as a fallback.
 */
#include "transforms/SubtractTraceSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CSubtractTraceSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_SourceTrace);
        ar.WriteString(m_TraceList);
        return;
    }
    // On a mismatch nothing more is read, so both members keep the values they had.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_SourceTrace = ar.Get<std::int32_t>();
    m_TraceList = ar.ReadString();
}

std::string CSubtractTraceSettings::GetLogHeader() const
{
    // A stored index of 0 is logged as trace 1.
    return CBatchBaseSettings::GetLogHeader() + StrFormat("Source trace: %d\r\n", m_SourceTrace + 1) +
           "Trace list: " + m_TraceList + "\r\n" + GetTransformLogText() + "\r\n";
}

bool CSubtractTraceSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
