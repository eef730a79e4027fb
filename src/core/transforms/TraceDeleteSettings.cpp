/*
 * Saves, loads and logs the list of traces to delete, after the base class has handled its own
 * level.
 */
#include "transforms/TraceDeleteSettings.h"

#include <cstdint>

#include "platform/Archive.h"

void CTraceDeleteSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_TraceList);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    // The int32 before the text is read only to move past it; its value is not checked.
    m_TraceList = ar.ReadString();
}

std::string CTraceDeleteSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Trace list: " + m_TraceList + "\r\n" + GetTransformLogText() + "\r\n";
}

bool CTraceDeleteSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
